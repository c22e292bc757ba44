#pragma once

#include "common/Clock.h"
#include "processes/PortOwners.h"
#include "processes/ProcessSnapshot.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sluicer {

// Tells whether a captured packet's local port belongs to the game: the
// capture filters select by port alone. Only a port that the invoking user's
// sockets alone hold may be the game's, in every state; when the application
// named the game's executables (--process) or folders (--process-dir), only
// the game's own sockets among them, and another program of the user's on
// the same port goes direct.
//
// refreshGameProcesses() runs on the main thread once and then on the stats
// thread; portBelongsToGame() on the capture threads. The game-process lock
// and the port-owner lock are never held together; the state is read without
// either.
//
//   off --(refresh with selectors)--> on | waiting (strict) | fallback
class ProcessMatcher {
public:
    enum class State { Off, On, Waiting, Fallback };

    // The port-owner table is read again at most this often per protocol,
    // unless the caller forces it.
    static constexpr std::int64_t OwnerReloadMillis = 100;

    struct Selectors {
        std::vector<std::string> names;   // lower-case, no final ".exe"
        std::vector<std::string> folders; // lower-case, "\" separated, ending in "\"
        bool strict = false;
        // The account whose processes may be the game (by their real user)
        // and whose sockets alone may be captured: another account's program
        // named like the game is a stranger, and another account's socket or
        // a flow with no local socket goes direct. A run always names it;
        // none (any account, any socket or none) is for tests of other parts.
        std::optional<std::uint32_t> user = std::nullopt;
    };

    // The system, replaceable in tests.
    struct System {
        std::function<std::vector<platform::ProcessEntry>()> snapshot;
        std::function<std::optional<platform::ProcessEntry>(std::uint32_t)> process;
        std::function<std::optional<platform::PortOwnerMap>(platform::PortProtocol, const std::vector<std::uint32_t>&)>
            loadOwners;
    };
    static System realSystem();

    // The reload interval is measured on the clock's steady time.
    ProcessMatcher(Selectors selectors, const Clock& clock, System system = realSystem());

    // Lower-cased (ASCII letters, as the selectors are), a final ".exe" removed
    // when the name is longer than four characters.
    static std::string normalizeExeName(std::string_view name);
    static bool nameMatches(const std::vector<std::string>& selectors, std::string_view normalizedName);
    // The image path lower-cased with "\" separators, as folders are compared;
    // empty when unknown (and for ids 0 to 4).
    static std::string imagePathText(std::uint32_t pid, const std::optional<platform::ProcessEntry>& entry);
    static bool pathInFolders(const std::vector<std::string>& folders, std::string_view imagePath);

    bool processNameMatches(std::string_view normalizedName) const;
    bool isInProcessDirs(std::uint32_t pid) const;

    void refreshGameProcesses();
    bool portBelongsToGame(std::uint16_t port, platform::PortProtocol protocol, bool knownOnly, bool forceRefresh);

    State state() const { return m_state.load(); }
    // The StatLine's proc value.
    static std::string_view stateText(State state);
    std::set<std::uint32_t> gamePids() const;

private:
    std::optional<platform::PortOwner> portOwner(std::uint16_t port, platform::PortProtocol protocol,
        bool forceRefresh);
    bool isGameProcess(std::uint32_t owner) const;
    bool isUsersProcess(const platform::ProcessEntry& entry) const;
    bool isUsersSocket(const platform::PortOwner& owner) const;

    struct OwnerTable {
        platform::PortOwnerMap owners;
        std::int64_t loadedAtMillis = 0; // steady ms
    };

    Selectors m_selectors;
    const Clock& m_clock;
    System m_system;
    std::atomic<State> m_state{State::Off};

    mutable std::mutex m_gameLock; // guards m_gamePids
    std::set<std::uint32_t> m_gamePids;

    std::mutex m_ownerLock; // guards m_udpOwners, m_tcpOwners
    OwnerTable m_udpOwners;
    OwnerTable m_tcpOwners;
};

} // namespace sluicer
