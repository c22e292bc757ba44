/*
 * A recursive-descent parser that builds a JsonValue tree from one text. parseValue picks a method
 * by the first character, and objects and arrays call it again one level deeper. The methods share
 * m_pos and on success leave it just past what they read; the first false ends the whole parse.
 * current() does not check bounds, so atEnd() has to be tested before it.
 */
#include "pipe/JsonReader.h"

#include "pipe/KeyText.h"

#include <cstdlib>
#include <string>

namespace sluicer {

namespace {

bool isNumberCharacter(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

// Four hex digits reach at most 0xFFFF, so three bytes are enough: 0xE9 becomes C3 A9 and 0x20AC
// becomes E2 82 AC.
void appendUtf8(std::string& out, unsigned codeUnit)
{
    if (codeUnit < 0x80) {
        out += static_cast<char>(codeUnit);
    } else if (codeUnit < 0x800) {
        out += static_cast<char>(0xC0 | (codeUnit >> 6));
        out += static_cast<char>(0x80 | (codeUnit & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (codeUnit >> 12));
        out += static_cast<char>(0x80 | ((codeUnit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codeUnit & 0x3F));
    }
}

} // namespace

bool JsonReader::parseDocument(std::string_view text, JsonValue& out)
{
    out.setNull();
    JsonReader reader(text);
    if (!reader.parseValue(out, 0))
        return false;
    // parseValue stops at the end of its value, so this is where "1 2" is refused: the 2 is left
    // over.
    reader.skipWhitespace();
    return reader.atEnd();
}

void JsonReader::skipWhitespace()
{
    while (!atEnd() && (current() == ' ' || current() == '\t' || current() == '\r' || current() == '\n'))
        ++m_pos;
}

bool JsonReader::parseValue(JsonValue& out, int depth)
{
    // Checked before anything is read, which bounds the recursion and with it the stack that
    // nested input can use.
    if (depth > MaxDepth)
        return false;
    skipWhitespace();
    if (atEnd())
        return false;
    const char c = current();
    if (c == '{')
        return parseObject(out, depth);
    if (c == '[')
        return parseArray(out, depth);
    if (c == '"')
        return parseString(out.makeString());
    if (c == '-' || (c >= '0' && c <= '9'))
        return parseNumber(out);
    return parseLiteral(out);
}

bool JsonReader::parseObject(JsonValue& out, int depth)
{
    std::vector<JsonValue::Member>& members = out.makeObject();
    ++m_pos;
    skipWhitespace();
    // The empty object is handled here because the loop demands a name each time round; that is
    // also why {"a":1,} fails after its comma.
    if (!atEnd() && current() == '}') {
        ++m_pos;
        return true;
    }
    for (;;) {
        skipWhitespace();
        JsonValue::Member member;
        if (!parseString(member.first))
            return false;
        skipWhitespace();
        if (atEnd() || current() != ':')
            return false;
        ++m_pos;
        if (!parseValue(member.second, depth + 1))
            return false;
        // Names are not compared: a repeated one is appended as a further member, in text order.
        members.push_back(std::move(member));
        skipWhitespace();
        if (atEnd())
            return false;
        // Takes the separator and steps past it at once, so the next round starts behind the
        // comma.
        const char next = m_text[m_pos++];
        if (next == '}')
            return true;
        if (next != ',')
            return false;
    }
}

bool JsonReader::parseArray(JsonValue& out, int depth)
{
    std::vector<JsonValue>& elements = out.makeArray();
    ++m_pos;
    skipWhitespace();
    if (!atEnd() && current() == ']') {
        ++m_pos;
        return true;
    }
    for (;;) {
        JsonValue element;
        // In [1,] this call meets the closing bracket, which parseLiteral refuses.
        if (!parseValue(element, depth + 1))
            return false;
        elements.push_back(std::move(element));
        skipWhitespace();
        if (atEnd())
            return false;
        const char next = m_text[m_pos++];
        if (next == ']')
            return true;
        if (next != ',')
            return false;
    }
}

// Appends to out without clearing it, so the caller supplies an empty string, as parseObject does
// with a new member.
bool JsonReader::parseString(std::string& out)
{
    if (atEnd() || current() != '"')
        return false;
    ++m_pos;
    while (!atEnd()) {
        const char c = m_text[m_pos++];
        if (c == '"')
            return true;
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
        // characters without the cast.
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
        if (c == '\\') {
            if (!parseEscape(out))
                return false;
        } else {
            out += c;
        }
    }
    return false;
}

// The position is just past the backslash.
bool JsonReader::parseEscape(std::string& out)
{
    if (atEnd())
        return false;
    const char c = m_text[m_pos++];
    switch (c) {
    case '"':
    case '\\':
    case '/': out += c; return true;
    case 'b': out += '\b'; return true;
    case 'f': out += '\f'; return true;
    case 'n': out += '\n'; return true;
    case 'r': out += '\r'; return true;
    case 't': out += '\t'; return true;
    case 'u': break;
    default: return false;
    }
    // m_pos never exceeds the size here, so the subtraction cannot wrap.
    if (m_text.size() - m_pos < 4)
        return false;
    unsigned codeUnit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = KeyText::hexDigitValue(m_text[m_pos++]);
        if (digit < 0)
            return false;
        codeUnit = codeUnit * 16 + static_cast<unsigned>(digit);
    }
    appendUtf8(out, codeUnit);
    return true;
}

// The number's text is every following digit, '.', 'e', 'E', '+' and '-'; it
// must convert as a whole. The position moves past it either way.
bool JsonReader::parseNumber(JsonValue& out)
{
    const std::size_t begin = m_pos;
    while (!atEnd() && isNumberCharacter(current()))
        ++m_pos;
    // strtod needs a terminated string, and the view goes on after the number, so the text is
    // copied.
    const std::string text(m_text.substr(begin, m_pos - begin));
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // "1-2" stops at the second sign and a lone "-" converts nothing; both leave end short of the
    // text's end.
    if (end != text.c_str() + text.size())
        return false;
    out.setNumber(value);
    return true;
}

// "true", "false" and "null" are taken as a prefix: what follows is the caller's to judge.
bool JsonReader::parseLiteral(JsonValue& out)
{
    // From "trueish" only "true" is taken; parseDocument then refuses the rest, as the separator
    // checks do inside an object or array.
    const std::string_view rest = m_text.substr(m_pos);
    if (rest.starts_with("true")) {
        out.setBoolean(true);
        m_pos += 4;
    } else if (rest.starts_with("false")) {
        out.setBoolean(false);
        m_pos += 5;
    } else if (rest.starts_with("null")) {
        out.setNull();
        m_pos += 4;
    } else {
        return false;
    }
    return true;
}

} // namespace sluicer
