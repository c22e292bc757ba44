/*
 * Checks which JSON texts a reader accepts and what values it builds from them. A table covers
 * acceptance through reads(), which keeps nothing but the verdict; the other tests go mainly
 * through read() and inspect the JsonValue it returns. They also fix where the reader departs from
 * strict JSON, as with numbers, and how a value behaves when reused after a failure.
 */
#include "pipe/JsonReader.h"

#include <gtest/gtest.h>

#include <string>

using namespace sluicer;

namespace {

bool reads(const std::string& text)
{
    JsonValue value;
    return JsonReader::parseDocument(text, value);
}

JsonValue read(const std::string& text)
{
    JsonValue value;
    // Not fatal, because a fatal assertion cannot stand in a function that returns a value; after
    // a failed parse the caller goes on with whatever value holds.
    EXPECT_TRUE(JsonReader::parseDocument(text, value)) << text;
    return value;
}

std::string nested(int arrays, const std::string& inner)
{
    return std::string(static_cast<std::size_t>(arrays), '[') + inner + std::string(static_cast<std::size_t>(arrays), ']');
}

struct DocumentCase {
    const char* name;
    std::string text;
    bool accepted;
};

class JsonDocumentTest : public testing::TestWithParam<DocumentCase> {};

TEST_P(JsonDocumentTest, AcceptsOrRefuses)
{
    EXPECT_EQ(reads(GetParam().text), GetParam().accepted) << GetParam().text;
}

// The depth limit counts the arrays around a value, not the brackets in the text. In nested(16,
// "1") the number lies inside 16 arrays and passes; in nested(17, "1") it lies inside 17 and
// fails. With nothing inside, the innermost array is the deepest value, so nested(17, "") has 16
// around it and passes, while nested(18, "") has 17 and fails.
INSTANTIATE_TEST_SUITE_P(Table, JsonDocumentTest,
    testing::Values(DocumentCase{"EmptyObject", "{}", true}, DocumentCase{"EmptyObjectSpaced", "{ \t\r\n }", true},
        DocumentCase{"EmptyArray", "[]", true}, DocumentCase{"EmptyArraySpaced", "[ ]", true},
        DocumentCase{"ObjectWithOnlyComma", "{,}", false}, DocumentCase{"ArrayTrailingComma", "[1,]", false},
        DocumentCase{"ObjectTrailingComma", "{\"a\":1,}", false}, DocumentCase{"KeyNotString", "{a:1}", false},
        DocumentCase{"MissingColon", "{\"a\" 1}", false}, DocumentCase{"Unclosed", "{\"a\":1", false},
        DocumentCase{"TrailingBlanksAndLineEnd", "{\"a\":1}  \r\n", true},
        DocumentCase{"TrailingOther", "{\"a\":1} x", false}, DocumentCase{"TwoValues", "1 2", false},
        DocumentCase{"Empty", "", false}, DocumentCase{"OnlyBlanks", "  ", false},
        DocumentCase{"SixteenNested", nested(16, "1"), true},
        DocumentCase{"SeventeenNested", nested(17, "1"), false},
        DocumentCase{"SeventeenNestedEmpty", nested(17, ""), true},
        DocumentCase{"EighteenNestedEmpty", nested(18, ""), false}, DocumentCase{"Number007", "007", true},
        DocumentCase{"Dotted", "1.2.3", false}, DocumentCase{"LoneMinus", "-", false},
        DocumentCase{"DanglingExponent", "1e", false}, DocumentCase{"PlusSign", "+1", false},
        DocumentCase{"LeadingDot", ".5", false}, DocumentCase{"Truex", "truex", false},
        DocumentCase{"TruexInArray", "[truex]", false}, DocumentCase{"TrueInArray", "[true]", true},
        DocumentCase{"NullFalse", "[null,false]", true}, DocumentCase{"Nul", "nul", false},
        DocumentCase{"RawTab", "\"a\tb\"", false}, DocumentCase{"EscapedTab", "\"a\\tb\"", true},
        DocumentCase{"UnknownEscape", "\"\\x\"", false}, DocumentCase{"ShortUnicode", "\"\\u12\"", false},
        DocumentCase{"BadUnicodeDigit", "\"\\u12g4\"", false}, DocumentCase{"Unterminated", "\"abc", false},
        DocumentCase{"BackslashAtEnd", "\"abc\\", false}),
    [](const testing::TestParamInfo<DocumentCase>& row) { return row.param.name; });

TEST(JsonReaderTest, NumbersAreLenientInForm)
{
    EXPECT_EQ(read("007").number(), 7.0);
    EXPECT_EQ(read("1e3").number(), 1000.0);
    // The dot may directly follow a minus sign, though the table above refuses .5 without one.
    EXPECT_EQ(read("-.5").number(), -0.5);
    EXPECT_EQ(read("[-0.25e+2]").elements().at(0).number(), -25.0);
}

TEST(JsonReaderTest, EscapesBecomeUtf8)
{
    EXPECT_EQ(read("\"\\u00E9\"").text(), "\xC3\xA9");
    // One, two and three bytes: U+07FF is the last code point that fits in two, U+FFFF the last in
    // three.
    EXPECT_EQ(read("\"\\u0041\\u07ff\\uFFFF\"").text(), "A\xDF\xBF\xEF\xBF\xBF");
    // Each half gets three bytes of its own, D83C as ED A0 BC and DFAE as ED BE AE, instead of the
    // pair becoming the four bytes F0 9F 8E AE.
    EXPECT_EQ(read("\"\\ud83c\\udfae\"").text(), "\xED\xA0\xBC\xED\xBE\xAE") << "surrogates stay apart";
    // The length 3 is needed because a string built from the bare literal would end at the NUL.
    EXPECT_EQ(read("\"a\\u0000b\"").text(), std::string("a\0b", 3));
    EXPECT_EQ(read("\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"").text(), "\"\\/\b\f\n\r\t");
    EXPECT_EQ(read("\"caf\xC3\xA9 \xFF\"").text(), "caf\xC3\xA9 \xFF") << "bytes pass unchecked";
}

TEST(JsonReaderTest, ObjectsKeepOrderAndDuplicates)
{
    const JsonValue value = read(R"({"b":1,"a":"x","b":2,"n":null,"t":true})");
    ASSERT_EQ(value.kind(), JsonValue::Kind::Object);
    ASSERT_EQ(value.members().size(), 5U);
    EXPECT_EQ(value.members()[0].first, "b");
    EXPECT_EQ(value.members()[2].second.number(), 2.0);
    EXPECT_EQ(value.numberMember("b"), 1.0) << "readers find the first";
    EXPECT_EQ(value.stringMember("a"), "x");
    EXPECT_FALSE(value.numberMember("a")) << "another kind counts as absent";
    EXPECT_FALSE(value.stringMember("missing"));
    EXPECT_EQ(value.member("n")->kind(), JsonValue::Kind::Null);
    EXPECT_TRUE(value.member("t")->boolean());
}

TEST(JsonReaderTest, AFailedReadResetsWhatItIsGiven)
{
    JsonValue value = read(R"({"sessionKey":"00ff"})");
    // The 1 is complete before the text breaks off, so an element left over from this attempt
    // would show in the next read, which must give an empty array.
    EXPECT_FALSE(JsonReader::parseDocument("[1,", value));
    EXPECT_TRUE(JsonReader::parseDocument("[]", value));
    EXPECT_EQ(value.kind(), JsonValue::Kind::Array);
    EXPECT_TRUE(value.elements().empty());
}

} // namespace
