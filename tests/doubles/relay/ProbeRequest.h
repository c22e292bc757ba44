#pragma once

#include "RelayCrypto.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The head of one HTTP/1.x request to a relay's probe port, as far as the
// probe needs it: method, path, query and the ticket header.
class ProbeRequest {
public:
    // nullopt unless the head (up to, without, the blank line) is a request
    // line of HTTP/1.0 or 1.1 followed by well-formed header lines.
    static std::optional<ProbeRequest> parse(std::string_view head);

    const std::string& method() const { return m_method; }
    const std::string& path() const { return m_path; }
    // As sent, without the "?".
    const std::string& query() const { return m_query; }
    // The raw X-ZQ-Ticket value; nullopt when the header was not sent.
    const std::optional<std::string>& ticketHeader() const { return m_ticket; }

    // The first value of that query item, percent-decoded; nullopt when the
    // item is missing or its escapes are broken.
    std::optional<std::string> parameter(std::string_view name) const;
    // The ticket header as standard base64 with padding; nullopt on any
    // character outside the alphabet or a length that is no whole group.
    std::optional<RelayCrypto::Bytes> ticketBlob() const;

private:
    std::string m_method;
    std::string m_path;
    std::string m_query;
    std::optional<std::string> m_ticket;
};
