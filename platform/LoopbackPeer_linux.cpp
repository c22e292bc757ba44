/*
 * Decides whether the far end of a TCP connection belongs to a given process. isPeerOfProcess asks
 * the kernel over netlink for the peer socket's inode and uid, compares that uid with the
 * process's effective uid from /proc, and last looks for the inode among the process's open
 * descriptors. A step that fails or finds nothing gives false.
 */
#include "LoopbackPeer.h"

#include "ProcFiles_linux.h"
#include "UniqueFd.h"

#include <array>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <optional>
#include <sstream>
#include <sys/socket.h>

namespace platform {

namespace {

constexpr std::size_t StatusLimit = 16384;

struct SocketRecord {
    std::uint64_t inode = 0;
    std::uint32_t uid = 0;
};

// The peer's socket sees the connection from its side: its source is our peer.
bool requestPeerSocket(int fd, const TcpConnectionEnds& ends)
{
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    // Without NLM_F_DUMP this asks for the one socket with exactly these ends, so readPeerSocket
    // needs a single recv.
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = 0xFFFFFFFFU;
    // Ports arrive in host order and are swapped here; the addresses are copied as they are, so
    // they must already be in network order.
    message.request.id.idiag_sport = htons(ends.peerPort);
    message.request.id.idiag_dport = htons(ends.localPort);
    message.request.id.idiag_src[0] = ends.peerAddress;
    message.request.id.idiag_dst[0] = ends.localAddress;
    // With both halves set to this value the kernel skips its cookie comparison; zeros would be
    // compared and refused as stale.
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    return ::sendto(fd, &message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel)
        == static_cast<ssize_t>(sizeof message);
}

std::optional<SocketRecord> readPeerSocket(int fd)
{
    std::array<unsigned char, 4096> buffer{};
    const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
    // The cast keeps the comparison signed: a recv result of -1 would otherwise turn into a huge
    // size and pass.
    if (got < static_cast<ssize_t>(NLMSG_ALIGN(sizeof(nlmsghdr)) + sizeof(inet_diag_msg)))
        return std::nullopt;
    nlmsghdr header{};
    std::memcpy(&header, buffer.data(), sizeof header);
    // An error reply, as for a socket that does not exist, carries another type; a length above
    // what was received means a truncated message.
    if (header.nlmsg_type != SOCK_DIAG_BY_FAMILY || header.nlmsg_len > static_cast<std::size_t>(got))
        return std::nullopt;
    inet_diag_msg diag{};
    std::memcpy(&diag, buffer.data() + NLMSG_ALIGN(sizeof(nlmsghdr)), sizeof diag);
    return SocketRecord{diag.idiag_inode, diag.idiag_uid};
}

std::optional<SocketRecord> peerSocket(const TcpConnectionEnds& ends)
{
    const UniqueFd fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (!fd.isValid() || !requestPeerSocket(fd.get(), ends))
        return std::nullopt;
    return readPeerSocket(fd.get());
}

// The effective uid from the "Uid:" line of /proc/<pid>/status.
std::optional<std::uint32_t> effectiveUid(std::uint32_t pid, const std::string& procRoot)
{
    const auto status = procfiles::readText(procfiles::entryPath(procRoot, pid, "status"), StatusLimit);
    if (!status)
        return std::nullopt;
    std::istringstream lines(*status);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.starts_with("Uid:"))
            continue;
        // The fields are real, effective, saved and filesystem uid: "Uid: 1000 0 0 0" gives 0.
        std::istringstream fields(line.substr(4));
        std::uint32_t real = 0;
        std::uint32_t effective = 0;
        if (fields >> real >> effective)
            return effective;
        return std::nullopt;
    }
    return std::nullopt;
}

bool holdsSocket(std::uint32_t pid, std::uint64_t inode, const std::string& procRoot)
{
    const std::string folder = procfiles::entryPath(procRoot, pid, "fd");
    // The closing bracket makes the match exact, so inode 12 does not match "socket:[123]".
    const std::string wanted = "socket:[" + std::to_string(inode) + "]";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.' && procfiles::linkTarget(folder + "/" + entry->d_name) == wanted) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

bool isPeerOfProcess(const TcpConnectionEnds& ends, std::uint32_t pid, const std::string& procRoot)
{
    if (pid == 0)
        return false;
    const auto socket = peerSocket(ends);
    // The kernel reports inode 0 for a socket no longer tied to an open file, such as one in
    // TIME_WAIT.
    if (!socket || socket->inode == 0)
        return false;
    const auto uid = effectiveUid(pid, procRoot);
    // The uid test comes first and spares the descriptor walk when it fails.
    return uid && *uid == socket->uid && holdsSocket(pid, socket->inode, procRoot);
}

} // namespace platform
