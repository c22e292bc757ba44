/*
 * Adds an inbound firewall rule for the helper's executable unless one of the expected name is
 * found.
 */
#include "tcp/FirewallRule.h"

#include <cstdint>

namespace sluicer {

std::string firewallRuleName(const std::string& executablePath)
{
    return "Quorvel tunel TCP - " + executablePath;
}

void ensureFirewallRule(platform::FirewallRules& rules, const std::string& executablePath, HelperOutput& output)
{
    if (executablePath.empty())
        return;
    // The path is part of the name, so an executable that has moved fails the lookup and gets a
    // rule for its new place.
    const std::string name = firewallRuleName(executablePath);
    if (rules.showRule(name) == 0)
        return;
    rules.deleteInboundRules(executablePath);
    const int created = rules.addInboundRule(name, executablePath);
    // Unsigned, as the tool's exit codes are: a run that failed shows 4294967295.
    output.errorLine("firewall: regra de entrada do helper rc=" + std::to_string(static_cast<std::uint32_t>(created)));
}

} // namespace sluicer
