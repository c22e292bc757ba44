/*
 * Turns a config line into a RelayPlan or refuses it as a whole. planFrom is handed to
 * RelayEntryFields::readMessage; it reads each relay with readRelayEntry and sets the one exit
 * apart from the entries. buildPlan then puts the exit first in the paths and adds entries in
 * message order until the allowance from entryAllowance is used up.
 */
#include "pipe/ConfigMessage.h"

#include "packet/Ipv4Text.h"
#include "pipe/RelayEntryFields.h"

#include <algorithm>

namespace sluicer {

namespace {

constexpr std::int64_t HighestPort = 65535;
constexpr std::int64_t LargestCountedMaxPaths = 6;
constexpr std::size_t DefaultEntryAllowance = 7;

// A relay's address: dotted IPv4 and not 0.0.0.0.
std::optional<std::uint32_t> relayAddress(std::string_view host)
{
    const std::optional<std::uint32_t> address = parseIpv4(host);
    if (!address || *address == 0)
        return std::nullopt;
    return address;
}

std::optional<RelayPathConfig> readRelayEntry(const JsonValue& entry)
{
    const std::int64_t serverId = RelayEntryFields::wholeNumberOrMinusOne(entry, "serverId");
    const std::int64_t port = RelayEntryFields::wholeNumberOrMinusOne(entry, "port");
    const std::optional<std::int64_t> lifetime = RelayEntryFields::lifetimeMs(entry);
    const std::optional<std::uint32_t> address = relayAddress(entry.stringMember("host").value_or(""));
    // The -1 of an unreadable number falls below both lower bounds, so it needs no check of its
    // own.
    if (serverId < 1 || port < 1 || port > HighestPort || !address || !lifetime)
        return std::nullopt;
    std::optional<SessionMaterial> session = RelayEntryFields::session(entry);
    if (!session)
        return std::nullopt;
    // Any role other than "exit", or none, makes the relay an entry.
    return RelayPathConfig{static_cast<std::int32_t>(serverId), entry.stringMember("role").value_or("") == "exit",
        *address, static_cast<std::uint16_t>(port), std::move(*session), *lifetime};
}

std::size_t entryAllowance(const RelayPathConfig& exit, std::int64_t maxPaths)
{
    // With a ticket allowance of 4, maxPaths 2 gives 2, while 9 or -1 counts as 7 and gives 4.
    // maxPaths 0 leaves the exit alone.
    const std::size_t asked = (maxPaths >= 0 && maxPaths <= LargestCountedMaxPaths) ? static_cast<std::size_t>(maxPaths)
                                                                                      : DefaultEntryAllowance;
    return std::min<std::size_t>(exit.session.ticket().extraPathAllowance(), asked);
}

RelayPlan buildPlan(RelayPathConfig exit, std::vector<RelayPathConfig> entries, std::size_t allowance)
{
    RelayPlan plan;
    // Copied before exit is moved into the paths; the loop below compares against these copies.
    plan.exitAddress = exit.address;
    plan.exitPort = exit.port;
    plan.excludedAddresses.push_back(exit.address);
    plan.paths.push_back(std::move(exit));
    std::size_t used = 0;
    for (RelayPathConfig& entry : entries) {
        if (used >= allowance)
            break;
        // Only the same address and port together are skipped. An entry on the exit's address with
        // another port counts, and its address is then listed twice in excludedAddresses.
        if (entry.address == plan.exitAddress && entry.port == plan.exitPort)
            continue;
        plan.excludedAddresses.push_back(entry.address);
        plan.paths.push_back(std::move(entry));
        ++used;
    }
    plan.convergent = plan.paths.size() > 1;
    return plan;
}

std::optional<RelayPlan> planFrom(const JsonValue& document)
{
    const JsonValue* relays = document.member("relays");
    if (!relays || relays->kind() != JsonValue::Kind::Array)
        return std::nullopt;
    const std::int64_t maxPaths = RelayEntryFields::wholeNumberOrMinusOne(document, "maxPaths");
    std::optional<RelayPathConfig> exit;
    std::vector<RelayPathConfig> entries;
    for (const JsonValue& element : relays->elements()) {
        std::optional<RelayPathConfig> path = readRelayEntry(element);
        // An invalid relay refuses the message even if the allowance would have dropped it later.
        if (!path || (path->isExit && exit))
            return std::nullopt;
        if (path->isExit)
            exit = std::move(path);
        else
            entries.push_back(std::move(*path));
    }
    if (!exit)
        return std::nullopt;
    // Worked out before the call, because it reads the exit's ticket and the call moves the exit
    // away.
    const std::size_t allowance = entryAllowance(*exit, maxPaths);
    return buildPlan(std::move(*exit), std::move(entries), allowance);
}

} // namespace

std::optional<RelayPlan> parseConfigMessage(std::string_view line)
{
    return RelayEntryFields::readMessage<std::optional<RelayPlan>>(line, "config", planFrom);
}

} // namespace sluicer
