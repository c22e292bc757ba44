/*
 * Reduces per-flow figures to one server text and one round trip, with no state kept between
 * calls. pickTopServer adds up the flows of each endpoint in a map ordered by tieKey, then scans
 * the totals; chooseGameRtt keeps the best offer in a single pass.
 */
#include "report/TopServer.h"

#include "packet/Ipv4Text.h"

#include <map>

namespace sluicer {

namespace {

constexpr std::uint64_t EligiblePackets = 100;

// Address octets from the fourth down to the first, then the port's low and
// high byte, as a 48-bit number.
std::uint64_t tieKey(std::uint32_t address, std::uint16_t port)
{
    const auto* octets = reinterpret_cast<const unsigned char*>(&address);
    std::uint64_t key = 0;
    for (int i = 3; i >= 0; --i)
        key = (key << 8) | octets[i];
    return (key << 16) | (std::uint64_t{static_cast<std::uint8_t>(port & 0xFF)} << 8) | (port >> 8);
}

} // namespace

std::string pickTopServer(const std::vector<ServerTraffic>& flows)
{
    struct Total {
        std::uint32_t address;
        std::uint16_t port;
        std::uint64_t packets = 0;
        bool voice = false;
    };
    std::map<std::uint64_t, Total> totals;
    for (const ServerTraffic& flow : flows) {
        // The key holds the whole endpoint, so different endpoints never share a total. Two flows
        // of 60 packets to one endpoint reach 120 and qualify together.
        Total& total = totals.try_emplace(tieKey(flow.address, flow.port), Total{flow.address, flow.port}).first->second;
        total.packets += flow.packets;
        total.voice = total.voice || flow.voice;
    }
    const Total* best = nullptr;
    for (const auto& [key, total] : totals) { // ascending keys: the first of equals wins
        // The voice flag only lifts the threshold; after that, packets alone decide.
        if (total.packets < EligiblePackets && !total.voice)
            continue;
        if (!best || total.packets > best->packets)
            best = &total;
    }
    if (!best)
        return "-";
    return ipv4Text(best->address) + ":" + std::to_string(best->port);
}

GameRttOffer chooseGameRtt(const std::vector<GameRttOffer>& offers)
{
    GameRttOffer best;
    for (const GameRttOffer& offer : offers) {
        if (offer.ms < 0)
            continue;
        // Offers of 40 ms without echo, then 55 and 50 ms with echo, end at 50: echo replaces 40,
        // then the smaller echo wins. Equal offers keep the earlier one.
        const bool better = best.ms < 0 || (offer.echo && !best.echo)
            || (offer.echo == best.echo && offer.ms < best.ms);
        if (better)
            best = offer;
    }
    return best;
}

} // namespace sluicer
