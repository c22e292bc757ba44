#include "processes/LoopbackPeer.h"

#include "base/ProcFiles_linux.h"
#include "processes/SocketDiag_linux.h"

#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <sstream>
#include <sys/socket.h>

namespace platform {

namespace {

constexpr std::size_t StatusLimit = 16384;

struct SocketRecord {
    std::uint64_t inode = 0;
    std::uint32_t uid = 0;
    int state = 0;
};

// The states in which the table lists a whole socket with its owner; request
// and time-wait entries are stand-ins that report uid 0 for anyone.
bool isFullSocketState(int state)
{
    switch (state) {
    case TCP_ESTABLISHED:
    case TCP_FIN_WAIT1:
    case TCP_FIN_WAIT2:
    case TCP_CLOSE_WAIT:
    case TCP_LAST_ACK:
    case TCP_CLOSING:
        return true;
    default:
        return false;
    }
}

// A socket a process holds has an inode. One without is either waiting in
// an accept queue (still established) or orphaned by its owner's close,
// whose remains the kernel may list under uid 0 with a closing state.
bool isHeldOrPending(const SocketRecord& socket)
{
    return isFullSocketState(socket.state) && (socket.inode != 0 || socket.state == TCP_ESTABLISHED);
}

// The peer's socket sees the connection from its side: its source is our peer.
// ENOENT (nothing listed) or another errno.
int findPeerSocket(const TcpConnectionEnds& ends, std::optional<SocketRecord>& found)
{
    inet_diag_sockid id{};
    id.idiag_sport = htons(ends.peerPort);
    id.idiag_dport = htons(ends.localPort);
    id.idiag_src[0] = ends.peerAddress;
    id.idiag_dst[0] = ends.localAddress;
    id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    socketdiag::Request request;
    request.family = AF_INET;
    request.protocol = IPPROTO_TCP;
    request.socket = id;
    found.reset();
    const int error = socketdiag::forEachSocket(request, [&found](const inet_diag_msg& socket) {
        if (!found)
            found = SocketRecord{socket.idiag_inode, socket.idiag_uid, socket.idiag_state};
    });
    return error == 0 && !found ? ENOENT : error;
}

std::optional<SocketRecord> peerSocket(const TcpConnectionEnds& ends)
{
    std::optional<SocketRecord> found;
    return findPeerSocket(ends, found) == 0 ? found : std::nullopt;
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
    return socketdiag::socketOwners({pid}, procRoot).contains(inode);
}

} // namespace

bool isPeerOfProcess(const TcpConnectionEnds& ends, std::uint32_t pid, const std::string& procRoot)
{
    if (pid == 0)
        return false;
    const auto socket = peerSocket(ends);
    if (!socket || socket->inode == 0)
        return false;
    const auto uid = effectiveUid(pid, procRoot);
    return uid && *uid == socket->uid && holdsSocket(pid, socket->inode, procRoot);
}

// A lookup by four addresses falls back on a listener of the far end's
// address and port when no connection has them: that, too, says no connected
// socket is there.
PeerSocket peerSocketOf(const TcpConnectionEnds& ends)
{
    std::optional<SocketRecord> socket;
    const int error = findPeerSocket(ends, socket);
    if (error == ENOENT || (error == 0 && socket->state == TCP_LISTEN))
        return {PeerSocket::Kind::Absent, 0};
    if (error != 0 || !isHeldOrPending(*socket))
        return {};
    return {PeerSocket::Kind::Held, socket->uid};
}

std::optional<std::uint32_t> peerSocketOwner(const TcpConnectionEnds& ends)
{
    const PeerSocket peer = peerSocketOf(ends);
    if (peer.kind != PeerSocket::Kind::Held)
        return std::nullopt;
    return peer.uid;
}

} // namespace platform
