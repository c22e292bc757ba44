#include "process/ProcessMatcher.h"

#include "process/AsciiText.h"

namespace sluicer {

namespace {

constexpr std::string_view ExeSuffix = ".exe";
constexpr std::uint32_t LastSystemPid = 4;

bool isNameSeparator(char c)
{
    return c == '-' || c == ' ' || c == '.' || c == '_';
}

} // namespace

ProcessMatcher::System ProcessMatcher::realSystem()
{
    System system;
    system.snapshot = [] { return platform::snapshotProcesses(); };
    system.process = [](std::uint32_t pid) { return platform::readProcess(pid); };
    system.loadOwners = [](platform::PortProtocol protocol, const std::vector<std::uint32_t>& pids) {
        return platform::loadPortOwners(protocol, pids);
    };
    return system;
}

ProcessMatcher::ProcessMatcher(Selectors selectors, const Clock& clock, System system)
    : m_selectors(std::move(selectors))
    , m_clock(clock)
    , m_system(std::move(system))
{
}

std::string ProcessMatcher::normalizeExeName(std::string_view name)
{
    std::string normalized = asciiLower(name);
    if (normalized.size() > ExeSuffix.size() && normalized.ends_with(ExeSuffix))
        normalized.resize(normalized.size() - ExeSuffix.size());
    return normalized;
}

bool ProcessMatcher::nameMatches(const std::vector<std::string>& selectors, std::string_view name)
{
    for (const std::string& selector : selectors) {
        if (name == selector)
            return true;
        if (selector.size() < name.size() && name.starts_with(selector) && isNameSeparator(name[selector.size()]))
            return true;
    }
    return false;
}

std::string ProcessMatcher::imagePathText(std::uint32_t pid, const std::optional<platform::ProcessEntry>& entry)
{
    if (pid <= LastSystemPid || !entry)
        return {};
    std::string path = asciiLower(entry->imagePath);
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

bool ProcessMatcher::pathInFolders(const std::vector<std::string>& folders, std::string_view imagePath)
{
    if (imagePath.empty())
        return false;
    for (const std::string& folder : folders) {
        if (folder.size() < imagePath.size() && imagePath.starts_with(folder))
            return true;
    }
    return false;
}

bool ProcessMatcher::processNameMatches(std::string_view normalizedName) const
{
    return nameMatches(m_selectors.names, normalizedName);
}

bool ProcessMatcher::isInProcessDirs(std::uint32_t pid) const
{
    if (m_selectors.folders.empty())
        return false;
    return pathInFolders(m_selectors.folders, imagePathText(pid, m_system.process(pid)));
}

void ProcessMatcher::refreshGameProcesses()
{
    if (m_selectors.names.empty() && m_selectors.folders.empty())
        return;
    std::set<std::uint32_t> found;
    for (const platform::ProcessEntry& entry : m_system.snapshot()) {
        if (!isUsersProcess(entry))
            continue;
        // The snapshot already read the image path: no second look at /proc.
        if (processNameMatches(normalizeExeName(entry.exeName))
            || (!m_selectors.folders.empty()
                && pathInFolders(m_selectors.folders, imagePathText(entry.pid, entry))))
            found.insert(entry.pid);
    }
    {
        const std::lock_guard guard(m_gameLock);
        const bool any = !found.empty();
        m_gamePids = std::move(found);
        m_state.store(any ? State::On : (m_selectors.strict ? State::Waiting : State::Fallback));
    }
    const std::lock_guard guard(m_ownerLock);
    m_udpOwners = {};
    m_tcpOwners = {};
}

// The whole answer for both capture engines and both protocols. Another
// account's socket is never the player's to capture, whatever the state and
// the flags: a route authorisation is the player's, and the capture selects
// by port alone. Nor is a flow with no local socket (one forwarded from a
// container or a virtual machine). Fallback means "any of the player's own
// sockets", never "anything on these ports".
bool ProcessMatcher::portBelongsToGame(std::uint16_t port, platform::PortProtocol protocol, bool knownOnly,
    bool forceRefresh)
{
    const bool fallback = !knownOnly && !m_selectors.strict;
    const bool checksAccount = m_selectors.user.has_value();
    if (!checksAccount && m_state.load() != State::On)
        return fallback;
    const std::optional<platform::PortOwner> owner = portOwner(port, protocol, forceRefresh);
    if (checksAccount && !(owner && isUsersSocket(*owner)))
        return false;
    if (m_state.load() != State::On || !owner)
        return fallback;
    return isGameProcess(owner->pid);
}

// The owner is looked up under the port-owner lock alone; the table is read
// again outside both locks, with the game's pids copied first.
//
// A forced question, asked for a new flow or connection, always reads the
// table again: ports are reused, and a table read before the flow's socket
// was made may give its port to whoever held it a moment ago, another
// account's new socket the game's answer included.
std::optional<platform::PortOwner> ProcessMatcher::portOwner(std::uint16_t port, platform::PortProtocol protocol,
    bool forceRefresh)
{
    OwnerTable& table = protocol == platform::PortProtocol::Udp ? m_udpOwners : m_tcpOwners;
    std::optional<platform::PortOwner> owner;
    bool stale = false;
    const std::int64_t now = m_clock.steadyMillis();
    if (!forceRefresh) {
        const std::lock_guard guard(m_ownerLock);
        if (const auto found = table.owners.find(port); found != table.owners.end())
            owner = found->second;
        stale = now - table.loadedAtMillis > OwnerReloadMillis;
    }
    if (owner || !(forceRefresh || stale))
        return owner;
    const std::vector<std::uint32_t> pids = [this] {
        const std::lock_guard guard(m_gameLock);
        return std::vector<std::uint32_t>(m_gamePids.begin(), m_gamePids.end());
    }();
    std::optional<platform::PortOwnerMap> loaded = m_system.loadOwners(protocol, pids);
    const std::lock_guard guard(m_ownerLock);
    table.owners = loaded ? std::move(*loaded) : platform::PortOwnerMap{};
    table.loadedAtMillis = now;
    if (const auto found = table.owners.find(port); found != table.owners.end())
        owner = found->second;
    return owner;
}

bool ProcessMatcher::isUsersSocket(const platform::PortOwner& owner) const
{
    return !owner.sharedByAccounts && owner.uid == m_selectors.user;
}

bool ProcessMatcher::isUsersProcess(const platform::ProcessEntry& entry) const
{
    return !m_selectors.user || entry.realUid == m_selectors.user;
}

bool ProcessMatcher::isGameProcess(std::uint32_t owner) const
{
    const std::lock_guard guard(m_gameLock);
    return owner != platform::OtherOwner && m_gamePids.contains(owner);
}

std::string_view ProcessMatcher::stateText(State state)
{
    switch (state) {
    case State::Off:
        return "off";
    case State::On:
        return "on";
    case State::Waiting:
        return "waiting";
    case State::Fallback:
        break;
    }
    return "fallback";
}

std::set<std::uint32_t> ProcessMatcher::gamePids() const
{
    const std::lock_guard guard(m_gameLock);
    return m_gamePids;
}

} // namespace sluicer
