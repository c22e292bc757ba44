#pragma once

#include "pipe/RelayPlan.h"

#include <optional>
#include <string_view>

namespace sluicer {

// The first pipe line: {"type":"config","maxPaths":n,"relays":[RelayEntry…]}.
// Refused as a whole when any relay entry is invalid (server id below 1, port
// outside 1..65535, host not dotted IPv4 or 0.0.0.0, expiresInMs not above 0
// and at most 3600000, or key material that does not decode and match), when
// two entries have the role "exit", or when none has it.
//
// Entry paths are limited by the smaller of the exit ticket's extra-path
// allowance and maxPaths (when 0 to 6; otherwise 7); an entry with the exit's
// own address and port is passed over without counting.
std::optional<RelayPlan> parseConfigMessage(std::string_view line);

} // namespace sluicer
