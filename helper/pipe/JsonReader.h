#pragma once

#include "pipe/JsonValue.h"

#include <string_view>

namespace sluicer {

// sluicer's JSON reader for one pipe line: strict about what may follow the
// value, lenient about the form of numbers (007 and -.5 are read). At most 17
// levels of values (depth 0 to 16). Strings pass UTF-8 through unchecked; a
// \u escape is written as UTF-8 on its own, surrogates included.
class JsonReader {
public:
    static constexpr int MaxDepth = 16;

    // true when the whole text is one JSON value followed at most by blanks,
    // tabs, carriage returns and line feeds. out is reset first; on false it
    // holds a partial tree that the caller discards.
    static bool parseDocument(std::string_view text, JsonValue& out);

private:
    explicit JsonReader(std::string_view text)
        : m_text(text)
    {
    }

    bool parseValue(JsonValue& out, int depth);
    bool parseObject(JsonValue& out, int depth);
    bool parseArray(JsonValue& out, int depth);
    bool parseString(std::string& out);
    bool parseEscape(std::string& out);
    bool parseNumber(JsonValue& out);
    bool parseLiteral(JsonValue& out);
    void skipWhitespace();
    bool atEnd() const { return m_pos >= m_text.size(); }
    char current() const { return m_text[m_pos]; }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

} // namespace sluicer
