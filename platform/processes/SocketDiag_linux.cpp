#include "processes/SocketDiag_linux.h"

#include "base/ProcFiles_linux.h"
#include "base/UniqueFd.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <string_view>
#include <sys/socket.h>

namespace platform::socketdiag {

namespace {

constexpr std::size_t ReceiveBufferSize = 32768;
constexpr std::size_t HeaderSpace = NLMSG_ALIGN(sizeof(nlmsghdr));
constexpr std::string_view SocketLinkPrefix = "socket:[";

// One request: a netlink header, then the request's body.
template <typename Body>
int sendRequestBody(int fd, std::uint16_t type, std::uint16_t flags, const Body& body)
{
    struct {
        nlmsghdr header;
        Body body;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = type;
    message.header.nlmsg_flags = static_cast<std::uint16_t>(NLM_F_REQUEST | flags);
    message.body = body;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    const ssize_t sent
        = ::sendto(fd, &message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel);
    if (sent < 0)
        return errno;
    return sent == static_cast<ssize_t>(sizeof message) ? 0 : EPROTO;
}

int sendRequest(int fd, std::uint16_t type, std::uint16_t flags, const Request& request)
{
    inet_diag_req_v2 body{};
    body.sdiag_family = request.family;
    body.sdiag_protocol = request.protocol;
    body.idiag_states = request.states;
    if (request.socket)
        body.id = *request.socket;
    return sendRequestBody(fd, type, flags, body);
}

// The older form names no family, and the kernel dumps both.
int sendBothFamiliesDump(int fd, const Request& request)
{
    inet_diag_req body{};
    body.idiag_states = request.states;
    return sendRequestBody(fd, TCPDIAG_GETSOCK, NLM_F_DUMP, body);
}

// What one reply message means for the exchange: nullopt to read on, else its
// outcome. The kernel ends a dump with NLMSG_DONE (carrying the dump's own
// error), refuses with NLMSG_ERROR, acknowledges with an NLMSG_ERROR of 0, and
// answers a request for one socket with a single message that is not marked
// as part of a series.
std::optional<int> takeMessage(const nlmsghdr& header, const unsigned char* payload, const SocketVisitor& visit)
{
    const std::size_t size = header.nlmsg_len - HeaderSpace;
    if (header.nlmsg_type == NLMSG_DONE) {
        int error = 0;
        if (size >= sizeof error)
            std::memcpy(&error, payload, sizeof error);
        return error < 0 ? -error : 0;
    }
    if (header.nlmsg_type == NLMSG_ERROR) {
        nlmsgerr refusal{};
        if (size < sizeof refusal.error)
            return EPROTO;
        std::memcpy(&refusal.error, payload, sizeof refusal.error);
        return refusal.error < 0 ? -refusal.error : 0;
    }
    const bool isSocket = header.nlmsg_type == SOCK_DIAG_BY_FAMILY || header.nlmsg_type == TCPDIAG_GETSOCK;
    if (isSocket && size >= sizeof(inet_diag_msg) && visit) {
        inet_diag_msg socket{};
        std::memcpy(&socket, payload, sizeof socket);
        visit(socket);
    }
    if ((header.nlmsg_flags & NLM_F_MULTI) == 0)
        return 0;
    return std::nullopt;
}

int receiveReplies(int fd, const SocketVisitor& visit)
{
    std::array<unsigned char, ReceiveBufferSize> buffer{};
    for (;;) {
        const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return EPROTO;
        const auto size = static_cast<std::size_t>(got);
        std::size_t offset = 0;
        while (size - offset >= sizeof(nlmsghdr)) {
            nlmsghdr header{};
            std::memcpy(&header, buffer.data() + offset, sizeof header);
            if (header.nlmsg_len < HeaderSpace || header.nlmsg_len > size - offset)
                return EPROTO;
            if (const auto outcome = takeMessage(header, buffer.data() + offset + HeaderSpace, visit))
                return *outcome;
            // The last message of a read may lack its padding: never step
            // past what arrived, or the loop would read the last reply's rest.
            const std::size_t step = NLMSG_ALIGN(header.nlmsg_len);
            if (step >= size - offset)
                break;
            offset += step;
        }
    }
}

int exchange(std::uint16_t type, std::uint16_t flags, const Request& request, const SocketVisitor& visit)
{
    const UniqueFd fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (!fd.isValid())
        return errno;
    const bool bothFamilies = request.family == AF_UNSPEC;
    if (const int error = bothFamilies ? sendBothFamiliesDump(fd.get(), request) : sendRequest(fd.get(), type, flags, request))
        return error;
    return receiveReplies(fd.get(), visit);
}

void addSocketsOf(std::uint32_t pid, const std::string& procRoot, InodeOwners& owners)
{
    const std::string folder = procfiles::entryPath(procRoot, pid, "fd");
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string target = procfiles::linkTarget(folder + "/" + entry->d_name);
        if (!target.starts_with(SocketLinkPrefix) || !target.ends_with(']'))
            continue;
        std::uint64_t inode = 0;
        const char* first = target.data() + SocketLinkPrefix.size();
        const char* last = target.data() + target.size() - 1;
        if (std::from_chars(first, last, inode).ptr == last)
            owners.try_emplace(inode, pid);
    }
    ::closedir(dir);
}

} // namespace

int forEachSocket(const Request& request, const SocketVisitor& visit)
{
    if (request.family == AF_UNSPEC && (request.protocol != IPPROTO_TCP || request.socket))
        return EINVAL;
    const std::uint16_t flags = request.socket ? 0 : NLM_F_DUMP;
    return exchange(SOCK_DIAG_BY_FAMILY, flags, request, visit);
}

int destroySocket(const Request& request)
{
    if (!request.socket || request.family == AF_UNSPEC)
        return EINVAL;
    return exchange(SOCK_DESTROY, NLM_F_ACK, request, {});
}

std::uint64_t cookieOf(const inet_diag_sockid& id)
{
    return static_cast<std::uint64_t>(id.idiag_cookie[1]) << 32 | id.idiag_cookie[0];
}

void setCookie(inet_diag_sockid& id, std::uint64_t cookie)
{
    id.idiag_cookie[0] = static_cast<std::uint32_t>(cookie);
    id.idiag_cookie[1] = static_cast<std::uint32_t>(cookie >> 32);
}

InodeOwners socketOwners(const std::vector<std::uint32_t>& pids, const std::string& procRoot)
{
    InodeOwners owners;
    for (const std::uint32_t pid : pids)
        addSocketsOf(pid, procRoot, owners);
    return owners;
}

} // namespace platform::socketdiag
