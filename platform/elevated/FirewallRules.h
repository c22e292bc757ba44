#pragma once

#include <string>
#include <vector>

namespace platform {

// The system firewall's inbound program rules, as its command-line tool
// manages them. Linux needs no inbound rule for sluicer's local listener, so
// this is a stand-in: it runs nothing, records each call in order, and keeps
// the rules added through this object, answering as the tool would (0 for
// success, 1 for "no such rule").
class FirewallRules {
public:
    struct Call {
        std::string operation; // "show", "delete" or "add"
        std::string name;      // the rule name; empty for "delete"
        std::string program;   // the program path; empty for "show"
    };

    int showRule(const std::string& name);
    // Removes every inbound rule of any name for that program.
    int deleteInboundRules(const std::string& program);
    // An inbound rule that allows TCP for the program, enabled, in every profile.
    int addInboundRule(const std::string& name, const std::string& program);

    const std::vector<Call>& calls() const { return m_calls; }

private:
    struct Rule {
        std::string name;
        std::string program;
    };

    std::vector<Rule> m_rules;
    std::vector<Call> m_calls;
};

} // namespace platform
