#pragma once

#include "elevated/FirewallRules.h"
#include "report/HelperOutput.h"

#include <string>

namespace sluicer {

// Makes sure the firewall lets TCP in to sluicer's own executable before its
// TCP forwarder listens. The outcome is only reported, never acted on:
//   the rule exists -> nothing more;
//   otherwise remove every inbound rule for the executable, add ours, and
//   write "firewall: regra de entrada do helper rc=<creation's code>".
// Nothing happens without an executable path.
void ensureFirewallRule(platform::FirewallRules& rules, const std::string& executablePath, HelperOutput& output);

// "Quorvel tunel TCP - " followed by the executable path.
std::string firewallRuleName(const std::string& executablePath);

} // namespace sluicer
