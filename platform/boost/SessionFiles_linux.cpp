#include "boost/SessionFiles.h"

#include "base/ProcFiles_linux.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char SocketTable[] = "/proc/net/unix";
constexpr std::size_t SocketTableLimit = 64 * 1024 * 1024;
// "Num RefCount Protocol Flags Type St Inode", then the path when bound to one.
constexpr int FieldsBeforePath = 7;
// A pid with the blanks and line end around it, as lock files write it.
constexpr std::size_t PidTextLimit = 32;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The path of one line of the table; empty for an unbound or abstract socket.
std::string_view pathOf(std::string_view line)
{
    std::size_t at = 0;
    for (int field = 0; field < FieldsBeforePath; ++field) {
        while (at < line.size() && isBlank(line[at]))
            ++at;
        while (at < line.size() && !isBlank(line[at]))
            ++at;
    }
    while (at < line.size() && isBlank(line[at]))
        ++at;
    const std::string_view path = line.substr(at);
    return path.starts_with('/') ? path : std::string_view();
}

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() > end.size() && text.ends_with(end);
}

} // namespace

SessionFiles SessionFiles::current()
{
    const auto table = procfiles::readText(SocketTable, SocketTableLimit);
    return table ? fromTable(*table) : SessionFiles();
}

SessionFiles SessionFiles::fromTable(std::string_view table)
{
    SessionFiles files;
    while (!table.empty()) {
        const std::size_t end = std::min(table.find('\n'), table.size());
        if (const std::string_view path = pathOf(table.substr(0, end)); !path.empty())
            files.m_bound.emplace(path);
        table.remove_prefix(std::min(end + 1, table.size()));
    }
    return files;
}

bool SessionFiles::isLiveSocket(const std::string& path) const
{
    return m_bound.contains(path);
}

bool SessionFiles::isCredentialCache(std::string_view name)
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // An X server's authority as startx writes it, and a session manager's ICE authority.
    return lower.starts_with("krb5cc") || lower.find("xauth") != std::string::npos
        || lower.starts_with("serverauth.") || lower.starts_with(".xfsm-ice-");
}

bool SessionFiles::isLockOrPidName(std::string_view name)
{
    return endsWith(name, ".pid") || endsWith(name, ".lock") || endsWith(name, "-lock") || endsWith(name, ".lck");
}

bool SessionFiles::namesRunningProcess(int fd)
{
    char text[PidTextLimit];
    const ssize_t got = ::pread(fd, text, sizeof text, 0);
    if (got < 0)
        return true;
    std::string_view rest(text, static_cast<std::size_t>(got));
    while (!rest.empty() && isBlank(rest.front()))
        rest.remove_prefix(1);
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (error != std::errc() || pid <= 0 || (end != rest.data() + rest.size() && !isBlank(*end)))
        return false;
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace platform
