#include "RecordingOutput.h"
#include "tcp/FirewallRule.h"

#include <gtest/gtest.h>

using namespace sluicer;
using Call = platform::FirewallRules::Call;

namespace {

const std::string Program = "/opt/Quorvel Games/bin/sluicer";

// Used inside EXPECT_TRUE because EXPECT_EQ, expanding in gtest's namespace, would not find an
// operator declared here.
bool operator==(const Call& a, const Call& b)
{
    return a.operation == b.operation && a.name == b.name && a.program == b.program;
}

TEST(FirewallRuleTest, AnAbsentRuleIsReplacedAndReported)
{
    platform::FirewallRules rules;
    RecordingOutput output;
    ensureFirewallRule(rules, Program, output);
    const std::string name = "Quorvel tunel TCP - /opt/Quorvel Games/bin/sluicer";
    ASSERT_EQ(rules.calls().size(), 3U);
    EXPECT_TRUE((rules.calls()[0] == Call{"show", name, {}}));
    EXPECT_TRUE((rules.calls()[1] == Call{"delete", {}, Program})) << "the whole path, blanks included";
    EXPECT_TRUE((rules.calls()[2] == Call{"add", name, Program}));
    EXPECT_EQ(output.errors(), std::vector<std::string>{"firewall: regra de entrada do helper rc=0"});
}

TEST(FirewallRuleTest, APresentRuleIsOnlyQueried)
{
    platform::FirewallRules rules;
    RecordingOutput output;
    ensureFirewallRule(rules, Program, output);
    ensureFirewallRule(rules, Program, output);
    // Three calls for the first run and one more for the second, which finds the rule.
    EXPECT_EQ(rules.calls().size(), 4U);
    EXPECT_EQ(rules.calls().back().operation, "show");
    EXPECT_EQ(output.errors().size(), 1U);
}

TEST(FirewallRuleTest, NothingWithoutAnExecutablePath)
{
    platform::FirewallRules rules;
    RecordingOutput output;
    ensureFirewallRule(rules, "", output);
    EXPECT_TRUE(rules.calls().empty());
    EXPECT_TRUE(output.errors().empty());
}

} // namespace
