#pragma once

#include "pipe/SessionMaterial.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sluicer {

// One relay hop as the ConfigMessage names it.
struct RelayPathConfig {
    std::int32_t serverId = 0;
    bool isExit = false;
    std::uint32_t address = 0; // IPv4, network order
    std::uint16_t port = 0;    // host order
    SessionMaterial session;
    std::int64_t lifetimeMs = 0;
};

// What the accepted ConfigMessage fixes for the whole run.
struct RelayPlan {
    std::vector<RelayPathConfig> paths; // the exit path first, then the entry paths in use
    std::uint32_t exitAddress = 0;      // network order
    std::uint16_t exitPort = 0;
    // Never captured: the exit relay, then every entry relay in use (an
    // address may occur twice).
    std::vector<std::uint32_t> excludedAddresses;
    bool convergent = false; // more than one path
};

} // namespace sluicer
