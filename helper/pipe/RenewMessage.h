#pragma once

#include "pipe/SessionMaterial.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace sluicer {

// A renewed ticket for every path of one relay server.
struct SessionRenewal {
    std::int32_t serverId = 0;
    SessionMaterial session;
    std::int64_t lifetimeMs = 0;
};

// Every later pipe line: {"type":"renew","relays":[…]}. Only the ticket keys
// are read. A line that is not such an object gives nothing; an element
// without a validity above 0 and at most 3600000, or whose key material does
// not decode and match, is left out.
std::vector<SessionRenewal> parseRenewMessage(std::string_view line);

} // namespace sluicer
