/*
 * Pins down how sluicer's arguments become HelperOptions and which text comes back when they are
 * refused. Whole lines go through CommandLine::parse, which returns either options or an error
 * line; the tests further down feed the value readers for ports, processes and numbers directly.
 * Names and folders are normalised while they are read, so the expected values differ from what
 * was typed. Tables hold the refused lines and the port lists.
 */
#include "capture/PortRange.h"
#include "common/DecimalText.h"
#include "process/ProcessSelectors.h"
#include "run/CommandLine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace sluicer;

namespace {

const std::string Pipe = "\\\\.\\pipe\\quorvel-0123456789abcdef0123456789abcdef";

// Puts a program path in front, since parse takes the arguments with argv[0] first; the refusal
// test builds its usage text from the same path.
std::vector<std::string> line(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "/opt/quorvel/sluicer");
    return arguments;
}

// ---- option reader ---------------------------------------------------------

TEST(CommandLineTest, ReadsEveryOptionTheApplicationPasses)
{
    const auto parsed = CommandLine::parse(line({"--pipe", Pipe, "--ranges", "27015-27030", "--process",
        "Game.exe", "--process-dir", "C:/Games/X", "--process-strict", "--tcp-ranges", "443", "--tcp-proxy-port",
        "40000", "--tcp-query-port", "40001", "--tcp-reset-existing", "--status-file", "/r/a.status",
        "--stats-file", "/r/a.stats", "--parent-pid", "4242"}));
    ASSERT_TRUE(parsed.options) << parsed.errorLine;
    const HelperOptions& o = *parsed.options;
    EXPECT_EQ(o.pipeName, Pipe);
    EXPECT_EQ(o.udpRangesText, "27015-27030");
    // Names lose a final .exe and are lowercased; folders get backslashes, lowercase and a closing
    // backslash. C:/Games/X becomes c:\games\x\, so a prefix comparison cannot take c:\games\xy
    // for it.
    EXPECT_EQ(o.processNames, std::vector<std::string>{"game"});
    EXPECT_EQ(o.processFolders, std::vector<std::string>{"c:\\games\\x\\"});
    EXPECT_TRUE(o.processStrict);
    EXPECT_EQ(o.tcpRanges, (std::vector<PortRange>{{443, 443}}));
    EXPECT_EQ(o.tcpProxyPort, 40000);
    EXPECT_EQ(o.tcpQueryPort, 40001);
    EXPECT_TRUE(o.tcpResetExisting);
    EXPECT_EQ(o.statusFile, "/r/a.status");
    EXPECT_EQ(o.statsFile, "/r/a.stats");
    EXPECT_EQ(o.parentPid, 4242);
    EXPECT_EQ(o.engine, "auto");
}

TEST(CommandLineTest, DefaultsAndRepeats)
{
    // Repeats differ by option: the second --pipe overwrites the first, while --process and
    // --tcp-ranges add to what is there. --verbose passes without an error.
    const auto parsed = CommandLine::parse(line({"--pipe", "first", "--verbose", "--pipe", Pipe, "--process", "a",
        "--process", "b", "--tcp-ranges", "80", "--tcp-ranges", "443", "--parent-pid", "7", "--engine"}));
    ASSERT_TRUE(parsed.options) << parsed.errorLine;
    const HelperOptions& o = *parsed.options;
    EXPECT_EQ(o.pipeName, Pipe) << "a repeated --pipe keeps the last value";
    EXPECT_EQ(o.processNames, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(o.tcpRanges, (std::vector<PortRange>{{80, 80}, {443, 443}}));
    EXPECT_EQ(o.engine, "auto") << "--engine standing last is skipped";
    EXPECT_FALSE(o.udpRangesText);
    EXPECT_EQ(o.tcpProxyPort, HelperOptions::DefaultTcpProxyPort);
    EXPECT_EQ(o.tcpQueryPort, HelperOptions::DefaultTcpQueryPort);
}

TEST(CommandLineTest, AValueOptionTakesTheNextArgumentWhateverItIs)
{
    // --status-file swallows the first --parent-pid as its path, so the second one is read as the
    // option and takes 9.
    const auto parsed = CommandLine::parse(line({"--pipe", Pipe, "--status-file", "--parent-pid", "--parent-pid", "9"}));
    ASSERT_TRUE(parsed.options) << parsed.errorLine;
    EXPECT_EQ(parsed.options->statusFile, "--parent-pid");
    EXPECT_EQ(parsed.options->parentPid, 9);
}

struct RefusedLine {
    const char* name;
    std::vector<std::string> arguments;
    std::string errorLine; // empty: the usage text
};

class CommandLineRefusalTest : public testing::TestWithParam<RefusedLine> {};

TEST_P(CommandLineRefusalTest, EndsWithItsLine)
{
    const auto parsed = CommandLine::parse(line(GetParam().arguments));
    EXPECT_FALSE(parsed.options);
    const std::string expected
        = GetParam().errorLine.empty() ? CommandLine::usage("/opt/quorvel/sluicer") : GetParam().errorLine;
    EXPECT_EQ(parsed.errorLine, expected);
}

// A missing --pipe or --parent-pid gives the usage text, a bad value its own line. The bad value
// wins when both apply: 70000 for --tcp-ranges is reported although no --pipe was given.
// --parent-pid is judged by its last occurrence, so 5 followed by x is refused.
INSTANTIATE_TEST_SUITE_P(Table, CommandLineRefusalTest,
    testing::Values(RefusedLine{"NoArguments", {}, ""},
        RefusedLine{"NoPipe", {"--ranges", "1-2", "--parent-pid", "5"}, ""},
        RefusedLine{"PipeWithoutValue", {"--parent-pid", "5", "--pipe"}, ""},
        RefusedLine{"NoParentPid", {"--pipe", Pipe, "--ranges", "1-2"}, ""},
        RefusedLine{"ParentPidZero", {"--pipe", Pipe, "--parent-pid", "0"}, "parent-pid invalido"},
        RefusedLine{"ParentPidGarbage", {"--pipe", Pipe, "--parent-pid", "12ab"}, "parent-pid invalido"},
        RefusedLine{"ParentPidSigned", {"--pipe", Pipe, "--parent-pid", "+12"}, "parent-pid invalido"},
        RefusedLine{"ParentPidOverflow", {"--pipe", Pipe, "--parent-pid", "99999999999999999999999"},
            "parent-pid invalido"},
        RefusedLine{"LastParentPidCounts", {"--pipe", Pipe, "--parent-pid", "5", "--parent-pid", "x"},
            "parent-pid invalido"},
        RefusedLine{"BadProcess", {"--process", "\xff", "--pipe", Pipe, "--parent-pid", "5"}, "process invalido"},
        RefusedLine{"EmptyProcess", {"--pipe", Pipe, "--process", ",,", "--parent-pid", "5"}, "process invalido"},
        RefusedLine{"BadProcessDir", {"--pipe", Pipe, "--process-dir", "ab|c", "--parent-pid", "5"},
            "process-dir invalido"},
        RefusedLine{"BadTcpRanges", {"--pipe", Pipe, "--tcp-ranges", "0-10", "--parent-pid", "5"},
            "tcp-ranges invalidos"},
        RefusedLine{"BadTcpRangesBeforeMissingPipe", {"--tcp-ranges", "70000"}, "tcp-ranges invalidos"},
        RefusedLine{"BadProxyPort", {"--pipe", Pipe, "--parent-pid", "5", "--tcp-proxy-port", "65536"},
            "tcp-proxy-port invalido"},
        RefusedLine{"BadQueryPort", {"--pipe", Pipe, "--parent-pid", "5", "--tcp-query-port", "0"},
            "tcp-query-port invalido"}),
    [](const testing::TestParamInfo<RefusedLine>& row) { return row.param.name; });

// A run needs the parent and at least one run file (the run folder is the one
// that holds it): neither may read as optional.
TEST(CommandLineTest, UsageNamesTheProgramTheRequiredParentAndARunFile)
{
    EXPECT_EQ(CommandLine::usage("/x/sluicer"),
        "uso: /x/sluicer --pipe \\\\.\\pipe\\quorvel-<hex> (--ranges A-B,C-D | --tcp-ranges P,Q) "
        "[--process a.exe,b.exe] (--status-file PATH | --stats-file PATH) --parent-pid PID");
}

// ---- value grammars --------------------------------------------------------

struct RangesCase {
    const char* text;
    std::optional<std::vector<PortRange>> expected;
};

class PortRangesTest : public testing::TestWithParam<RangesCase> {};

TEST_P(PortRangesTest, Reads)
{
    EXPECT_EQ(parsePortRanges(GetParam().text), GetParam().expected) << GetParam().text;
}

// Reading is lenient inside an item and strict about its bounds. Text after a number is ignored,
// so 5x-6y is 5 to 6 and 1-2-3 is 1 to 2; one trailing comma is accepted, an empty item before
// another comma is not. Ports run from 1 to 65535 and the first may not exceed the second. The
// last two rows overflow a 64-bit integer and must be refused, not wrap into a valid port.
INSTANTIATE_TEST_SUITE_P(Table, PortRangesTest,
    testing::Values(RangesCase{"1-52,54-442,444-65535", std::vector<PortRange>{{1, 52}, {54, 442}, {444, 65535}}},
        RangesCase{"53,", std::vector<PortRange>{{53, 53}}}, RangesCase{"53", std::vector<PortRange>{{53, 53}}},
        RangesCase{" 7- 9", std::vector<PortRange>{{7, 9}}}, RangesCase{"5x-6y", std::vector<PortRange>{{5, 6}}},
        RangesCase{"0-10", std::nullopt}, RangesCase{"10-5", std::nullopt}, RangesCase{"70000", std::nullopt},
        RangesCase{"1-65536", std::nullopt}, RangesCase{",5", std::nullopt}, RangesCase{"5,,6", std::nullopt},
        RangesCase{"5,,", std::nullopt}, RangesCase{"", std::nullopt}, RangesCase{"-5", std::nullopt},
        RangesCase{"5-", std::nullopt}, RangesCase{"1-2-3", std::vector<PortRange>{{1, 2}}},
        RangesCase{"99999999999999999999999-1", std::nullopt},
        RangesCase{"-99999999999999999999999", std::nullopt}));

TEST(ProcessSelectorsTest, Names)
{
    // Only one .exe is removed, and not when nothing would remain: a.exe.exe gives a.exe, and .exe
    // stays as it is. Empty items between commas are skipped.
    EXPECT_EQ(ProcessSelectors::parseNames("Game.EXE,,other"), (std::vector<std::string>{"game", "other"}));
    EXPECT_EQ(ProcessSelectors::parseNames(".exe"), std::vector<std::string>{".exe"});
    EXPECT_EQ(ProcessSelectors::parseNames("a.exe.exe"), std::vector<std::string>{"a.exe"});
    // Lowercasing covers ASCII letters alone: the two bytes c3 89 of the accented letter pass
    // unchanged between j and u.
    EXPECT_EQ(ProcessSelectors::parseNames("J\xc3\x89U.exe"), std::vector<std::string>{"j\xc3\x89u"});
    EXPECT_FALSE(ProcessSelectors::parseNames(""));
    // One name with broken UTF-8 refuses the whole list, the good name included.
    EXPECT_FALSE(ProcessSelectors::parseNames("ok,\xc3"));
}

TEST(ProcessSelectorsTest, Folders)
{
    // The separator is |. A piece that yields no folder, such as ab, is dropped next to a good
    // one, but a list that yields none is refused, as abc|x shows below.
    EXPECT_EQ(ProcessSelectors::parseFolders("C:/Games/X|ab"), std::vector<std::string>{"c:\\games\\x\\"});
    EXPECT_EQ(ProcessSelectors::parseFolders("/Opt/Game/|/srv/x"),
        (std::vector<std::string>{"\\opt\\game\\", "\\srv\\x\\"}));
    EXPECT_FALSE(ProcessSelectors::parseFolders("abc|x"));
    EXPECT_FALSE(ProcessSelectors::parseFolders("/opt/\xed\xa0\x80"));
}

TEST(ProcessSelectorsTest, Utf8)
{
    EXPECT_TRUE(ProcessSelectors::isValidUtf8("plain \xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae"));
    EXPECT_FALSE(ProcessSelectors::isValidUtf8("\xc0\xaf")) << "overlong";
    EXPECT_FALSE(ProcessSelectors::isValidUtf8("\xed\xa0\x80")) << "surrogate";
    EXPECT_FALSE(ProcessSelectors::isValidUtf8("\xf4\x90\x80\x80")) << "above U+10FFFF";
    EXPECT_FALSE(ProcessSelectors::isValidUtf8("\xe2\x82")) << "cut short";
}

TEST(DecimalTextTest, LeadingNumberSaturates)
{
    // Blanks in front are skipped and reading ends at the first character that is no digit; no
    // digits at all give 0, which a caller cannot tell from a written zero.
    EXPECT_EQ(DecimalText::leadingNumber("  42abc"), 42);
    EXPECT_EQ(DecimalText::leadingNumber("-7"), -7);
    EXPECT_EQ(DecimalText::leadingNumber("x1"), 0);
    EXPECT_EQ(DecimalText::leadingNumber("99999999999999999999"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(DecimalText::leadingNumber("-99999999999999999999"), std::numeric_limits<std::int64_t>::min());
    // The lowest value is one further from zero than the highest: 9223372036854775808 does not fit
    // a positive std::int64_t, so reading the digits first and negating afterwards would go wrong
    // at this number.
    EXPECT_EQ(DecimalText::leadingNumber("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
}

TEST(DecimalTextTest, WholeNumberIsDigitsOnly)
{
    EXPECT_EQ(DecimalText::wholeNumber("0042"), 42U);
    // Too many digits saturate here as well and do not give an empty result, so a caller has to
    // check the range itself; empty means the text was not made of digits.
    EXPECT_EQ(DecimalText::wholeNumber("99999999999999999999999"), std::numeric_limits<std::uint64_t>::max());
    EXPECT_FALSE(DecimalText::wholeNumber(""));
    EXPECT_FALSE(DecimalText::wholeNumber(" 1"));
    EXPECT_FALSE(DecimalText::wholeNumber("-1"));
    EXPECT_FALSE(DecimalText::wholeNumber("1 "));
}

} // namespace
