/*
 * Splits an HTTP request head into method, path, raw query and ticket text, and decodes the last
 * two only when asked. parse() checks the form of the lines but not the query's escapes or the
 * ticket's base64; parameter() and ticketBlob() find those faults later, so a successfully parsed
 * request can still give nullopt there.
 */
#include "ProbeRequest.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lower(std::string_view text)
{
    std::string result(text);
    // The lambda takes unsigned char because tolower is undefined for negative values other than
    // EOF.
    std::transform(result.begin(), result.end(), result.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecoded(std::string_view text)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            result += ' ';
        } else if (text[i] != '%') {
            result += text[i];
        } else {
            // Both hex digits must lie inside the text: in "%4" i + 2 equals the size, 2, and the
            // text is refused.
            if (i + 2 >= text.size())
                return std::nullopt;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            // "%2F" gives 2 * 16 + 15 = 47, the slash.
            result += static_cast<char>(high * 16 + low);
            i += 2;
        }
    }
    return result;
}

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::optional<ProbeRequest> ProbeRequest::parse(std::string_view head)
{
    // Without a CRLF this is npos, and the whole head counts as the request line.
    const std::size_t lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);
    const std::size_t firstSpace = requestLine.find(' ');
    const std::size_t lastSpace = requestLine.rfind(' ');
    // Equal positions mean a single space, so a part is missing. Further spaces fall into the
    // target: "GET /a b HTTP/1.1" has the target "/a b".
    if (firstSpace == std::string_view::npos || firstSpace == lastSpace)
        return std::nullopt;
    const std::string_view version = requestLine.substr(lastSpace + 1);
    const std::string_view target = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    if ((version != "HTTP/1.1" && version != "HTTP/1.0") || target.empty() || target.front() != '/')
        return std::nullopt;
    ProbeRequest request;
    request.m_method = requestLine.substr(0, firstSpace);
    const std::size_t question = target.find('?');
    request.m_path = target.substr(0, question);
    if (question != std::string_view::npos)
        request.m_query = target.substr(question + 1);
    std::string_view rest = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);
    while (!rest.empty()) {
        const std::size_t end = rest.find("\r\n");
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
        const std::size_t colon = line.find(':');
        // An empty line has no colon either, so a head that still carries its closing blank line
        // is refused; one trailing CRLF after the last header is accepted.
        if (colon == std::string_view::npos || colon == 0)
            return std::nullopt;
        // Header names match in any case, and a repeated ticket header replaces the earlier one.
        if (lower(line.substr(0, colon)) == "x-zq-ticket")
            request.m_ticket = std::string(trimmed(line.substr(colon + 1)));
    }
    return request;
}

std::optional<std::string> ProbeRequest::parameter(std::string_view name) const
{
    std::string_view rest = m_query;
    while (!rest.empty()) {
        const std::size_t end = rest.find('&');
        const std::string_view item = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::size_t equals = item.find('=');
        // Names are decoded before comparing, so "%61=1" answers to "a". A name with broken
        // escapes decodes to nullopt, matches nothing and is passed over.
        if (percentDecoded(item.substr(0, equals)) != std::string(name))
            continue;
        // An item without "=" gives an empty string. A broken escape in the value gives nullopt at
        // once, without trying later items of that name.
        return equals == std::string_view::npos ? std::string() : percentDecoded(item.substr(equals + 1));
    }
    return std::nullopt;
}

std::optional<RelayCrypto::Bytes> ProbeRequest::ticketBlob() const
{
    if (!m_ticket || m_ticket->empty() || m_ticket->size() % 4 != 0)
        return std::nullopt;
    const std::string& text = *m_ticket;
    // Only "=" at the very end is padding; one further forward reaches base64Value() and fails the
    // whole text.
    const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    RelayCrypto::Bytes bytes;
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool pad = i >= text.size() - padding;
        // Padding counts as zero bits, so the last group also fills 24 bits and yields three
        // bytes.
        const int value = pad ? 0 : base64Value(text[i]);
        if (value < 0)
            return std::nullopt;
        group = (group << 6) | static_cast<std::uint32_t>(value);
        if (i % 4 == 3) {
            bytes.push_back(static_cast<unsigned char>(group >> 16));
            bytes.push_back(static_cast<unsigned char>(group >> 8));
            bytes.push_back(static_cast<unsigned char>(group));
            group = 0;
        }
    }
    // Drops the bytes that came from padding: "TWE=" has the values 19, 22, 4, 0, which make 4D 61
    // 00, and cutting one leaves 4D 61.
    bytes.resize(bytes.size() - padding);
    return bytes;
}
