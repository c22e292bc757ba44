#pragma once

#include "PortRange.h"
#include "RelayPlan.h"

#include <string>
#include <vector>

namespace sluicer {

// The text of the UDP capture filter: the game's outbound UDP to the port
// ranges, never to a relay of the plan. It names the capture in the filter
// line on standard error and is what the divert layer turns into its rules.
std::string buildUdpFilter(const RelayPlan& plan, const std::vector<PortRange>& ranges);

} // namespace sluicer
