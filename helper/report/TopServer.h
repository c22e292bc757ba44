#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sluicer {

// One flow as the statistics thread sees it when it picks the game's server.
struct ServerTraffic {
    std::uint32_t address = 0; // network order
    std::uint16_t port = 0;    // host order
    std::uint64_t packets = 0;
    bool voice = false;
};

// The endpoint with the most packets among those with at least 100 packets or
// the voice flag, as "a.b.c.d:port"; "-" when none qualifies. Ties go to the
// smaller endpoint by the byte order the flows are stored in.
std::string pickTopServer(const std::vector<ServerTraffic>& flows);

// One flow's offer for the game round trip.
struct GameRttOffer {
    std::int32_t ms = -1;
    bool echo = false;
};

// Among the offers of the top server's flows: an echo beats a first
// response, then the smaller value; none gives -1.
GameRttOffer chooseGameRtt(const std::vector<GameRttOffer>& offers);

} // namespace sluicer
