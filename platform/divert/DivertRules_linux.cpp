#include "divert/DivertRules.h"

#include "elevated/CommandRunner.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <charconv>
#include <map>
#include <set>
#include <sstream>

namespace platform {

namespace {

constexpr std::string_view ChainPrefix = "sluicer-";
constexpr std::chrono::milliseconds ToolTimeout{10000};

std::string addressText(std::uint32_t address)
{
    std::array<char, INET_ADDRSTRLEN> text{};
    in_addr value{};
    value.s_addr = address;
    if (::inet_ntop(AF_INET, &value, text.data(), text.size()) == nullptr)
        return "0.0.0.0";
    return std::string(text.data()) + "/32";
}

const char* protocolName(DivertClause::Protocol protocol)
{
    return protocol == DivertClause::Protocol::Udp ? "udp" : "tcp";
}

std::string addressOption(const DivertClause::Address& address)
{
    return std::string(address.side == DivertClause::Side::Source ? " -s " : " -d ") + addressText(address.address);
}

// Clauses that differ only in their ports share one chain: its excluded
// addresses return once, then one queue rule per port range.
struct ClauseGroup {
    const DivertClause* first = nullptr;
    std::vector<const DivertClause*> members;
};

bool sameSelection(const DivertClause& a, const DivertClause& b)
{
    return a.protocol == b.protocol && a.loopback == b.loopback && a.required == b.required && a.excluded == b.excluded;
}

std::vector<ClauseGroup> groupsOf(const DivertFilter& filter)
{
    std::vector<ClauseGroup> groups;
    for (const DivertClause& clause : filter.clauses) {
        auto found = std::find_if(groups.begin(), groups.end(),
            [&](const ClauseGroup& group) { return sameSelection(*group.first, clause); });
        if (found == groups.end()) {
            groups.push_back({&clause, {}});
            found = groups.end() - 1;
        }
        found->members.push_back(&clause);
    }
    return groups;
}

std::string queueRule(const std::string& chain, const DivertClause& clause, std::uint16_t queue)
{
    std::string rule = "-A " + chain + " -p " + protocolName(clause.protocol);
    const bool allPorts = clause.firstPort == 0 && clause.lastPort == 65535;
    if (clause.hasPorts && !allPorts) {
        rule += std::string(" -m ") + protocolName(clause.protocol)
            + (clause.portSide == DivertClause::Side::Source ? " --sport " : " --dport ")
            + std::to_string(clause.firstPort);
        if (clause.lastPort != clause.firstPort)
            rule += ":" + std::to_string(clause.lastPort);
    }
    return rule + " -j NFQUEUE --queue-num " + std::to_string(queue) + " --queue-bypass\n";
}

DivertRules::Result restore(const std::string& text)
{
    const std::string tool = CommandRunner::systemTool("iptables-restore");
    if (tool.empty())
        return DivertRules::Result::ToolMissing;
    const CommandRunner::Piped run = CommandRunner::runPiped(tool, {"--noflush"}, text, ToolTimeout);
    if (run.exitCode == 0)
        return DivertRules::Result::Done;
    const std::string& said = run.output;
    if (said.find("Permission denied") != std::string::npos || said.find("must be root") != std::string::npos)
        return DivertRules::Result::Refused;
    if (said.find("NFQUEUE") != std::string::npos || said.find("No chain/target/match") != std::string::npos
        || said.find("not supported") != std::string::npos || said.find("does not exist") != std::string::npos)
        return DivertRules::Result::Unsupported;
    return DivertRules::Result::Failed;
}

std::optional<std::string> savedMangleTable()
{
    const std::string tool = CommandRunner::systemTool("iptables-save");
    if (tool.empty())
        return std::nullopt;
    CommandRunner::Piped run = CommandRunner::runPiped(tool, {"-t", "mangle"}, {}, ToolTimeout);
    if (run.exitCode != 0)
        return std::nullopt;
    return std::move(run.output);
}

} // namespace

std::string DivertRules::chainName(pid_t pid, unsigned handle)
{
    return std::string(ChainPrefix) + std::to_string(pid) + "-" + std::to_string(handle);
}

DivertRules::ChainOwner DivertRules::ownerOf(std::string_view chain)
{
    if (!chain.starts_with(ChainPrefix))
        return {};
    chain.remove_prefix(ChainPrefix.size());
    ChainOwner owner;
    const char* end = chain.data() + chain.size();
    auto [afterPid, pidError] = std::from_chars(chain.data(), end, owner.pid);
    if (pidError != std::errc() || owner.pid <= 0 || afterPid == end || *afterPid != '-')
        return {};
    auto [afterHandle, handleError] = std::from_chars(afterPid + 1, end, owner.handle);
    if (handleError != std::errc() || (afterHandle != end && *afterHandle != '-'))
        return {};
    return owner;
}

std::string DivertRules::installText(const DivertFilter& filter, const std::string& chain, std::uint16_t queue,
    std::uint32_t mark)
{
    const std::vector<ClauseGroup> groups = groupsOf(filter);
    std::ostringstream text;
    text << "*mangle\n:" << chain << " - [0:0]\n";
    for (std::size_t i = 0; i < groups.size(); ++i)
        text << ":" << chain << "-" << i + 1 << " - [0:0]\n";
    text << "-A " << chain << " -m mark --mark 0x" << std::hex << mark << std::dec << " -j RETURN\n";
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const DivertClause& selection = *groups[i].first;
        const std::string group = chain + "-" + std::to_string(i + 1);
        text << "-A " << chain << " -p " << protocolName(selection.protocol);
        if (selection.loopback)
            text << " -o lo";
        for (const DivertClause::Address& address : selection.required)
            text << addressOption(address);
        text << " -j " << group << "\n";
        for (const DivertClause::Address& address : selection.excluded)
            text << "-A " << group << addressOption(address) << " -j RETURN\n";
        for (const DivertClause* clause : groups[i].members)
            text << queueRule(group, *clause, queue);
    }
    text << "-I OUTPUT 1 -j " << chain << "\nCOMMIT\n";
    return text.str();
}

DivertRules::Result DivertRules::install(const DivertFilter& filter, const std::string& chain, std::uint16_t queue,
    std::uint32_t mark)
{
    return restore(installText(filter, chain, queue, mark));
}

std::string DivertRules::removalText(const std::string& savedTable, const std::function<bool(const ChainOwner&)>& matches)
{
    std::vector<std::string> chains;
    std::vector<std::string> jumps;
    std::istringstream lines(savedTable);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(":")) {
            const std::string name = line.substr(1, line.find(' ') - 1);
            const ChainOwner owner = ownerOf(name);
            if (owner.pid != 0 && matches(owner))
                chains.push_back(name);
        } else if (line.starts_with("-A OUTPUT ")) {
            jumps.push_back(line);
        }
    }
    if (chains.empty())
        return {};
    const std::set<std::string> ours(chains.begin(), chains.end());
    std::string text = "*mangle\n";
    for (const std::string& jump : jumps) {
        const std::size_t target = jump.rfind(" -j ");
        if (target != std::string::npos && ours.contains(jump.substr(target + 4)))
            text += "-D" + jump.substr(2) + "\n";
    }
    for (const std::string& chain : chains)
        text += "-F " + chain + "\n";
    for (const std::string& chain : chains)
        text += "-X " + chain + "\n";
    return text + "COMMIT\n";
}

DivertRules::Result DivertRules::remove(const std::string& chain)
{
    const ChainOwner target = ownerOf(chain);
    const std::optional<std::string> saved = savedMangleTable();
    if (!saved)
        return Result::Failed;
    const std::string text = removalText(*saved,
        [&](const ChainOwner& owner) { return owner.pid == target.pid && owner.handle == target.handle; });
    return text.empty() ? Result::Done : restore(text);
}

int DivertRules::sweep(const std::function<bool(pid_t)>& isStale)
{
    const std::optional<std::string> saved = savedMangleTable();
    if (!saved)
        return -1;
    std::map<pid_t, bool> verdicts;
    std::set<std::pair<pid_t, unsigned>> handles;
    const std::string text = removalText(*saved, [&](const ChainOwner& owner) {
        auto [known, added] = verdicts.try_emplace(owner.pid, false);
        if (added)
            known->second = isStale(owner.pid);
        if (known->second)
            handles.emplace(owner.pid, owner.handle);
        return known->second;
    });
    if (text.empty())
        return 0;
    return restore(text) == Result::Done ? static_cast<int>(handles.size()) : -1;
}

} // namespace platform
