#pragma once

#include "capture/PortRange.h"
#include "pipe/RelayPlan.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sluicer {

// The text of the UDP capture filter: the game's outbound UDP to the port
// ranges, never to a relay of the plan. It names the capture in the filter
// line on standard error and is what the divert layer turns into its rules.
std::string buildUdpFilter(const RelayPlan& plan, const std::vector<PortRange>& ranges);

// The text of the TCP capture filter: the game's outbound TCP to the TCP
// ranges (never loopback, never to the exit relay), and the local proxy's
// answers on the loopback device, which go back to the game rewritten.
std::string buildTcpFilter(std::uint32_t exitAddress, const std::vector<PortRange>& ranges, std::uint16_t proxyPort);

} // namespace sluicer
