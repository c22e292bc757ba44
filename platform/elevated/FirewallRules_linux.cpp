/*
 * Keeps the rules in a plain list in memory; each operation is logged before it is carried out, so
 * calls() also shows look-ups that found nothing.
 */
#include "elevated/FirewallRules.h"

#include <algorithm>

namespace platform {

namespace {

constexpr int Success = 0;
constexpr int NoSuchRule = 1;

} // namespace

int FirewallRules::showRule(const std::string& name)
{
    m_calls.push_back({"show", name, {}});
    const bool found = std::any_of(m_rules.begin(), m_rules.end(), [&](const Rule& rule) { return rule.name == name; });
    return found ? Success : NoSuchRule;
}

int FirewallRules::deleteInboundRules(const std::string& program)
{
    m_calls.push_back({"delete", {}, program});
    std::erase_if(m_rules, [&](const Rule& rule) { return rule.program == program; });
    return Success;
}

int FirewallRules::addInboundRule(const std::string& name, const std::string& program)
{
    m_calls.push_back({"add", name, program});
    // Duplicates are kept: adding the same rule twice stores two entries, and one delete for the
    // program removes both.
    m_rules.push_back({name, program});
    return Success;
}

} // namespace platform
