#include "updates/PackageFeed.h"

#include "desktop/InstallerFile.h"

#include <array>
#include <cerrno>
#include <sys/socket.h>

namespace {

constexpr std::size_t ChunkBytes = 65536;

// A socket, so that a write to an installer that has ended fails with EPIPE
// instead of raising SIGPIPE.
bool sendAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= std::size_t(sent);
    }
    return true;
}

} // namespace

bool PackageFeed::makeChannel(platform::UniqueFd& feedEnd, platform::UniqueFd& installerEnd)
{
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    feedEnd.reset(ends[0]);
    installerEnd.reset(ends[1]);
    // Only the installer reads, only this side writes.
    ::shutdown(ends[0], SHUT_RD);
    ::shutdown(ends[1], SHUT_WR);
    return true;
}

QByteArray PackageFeed::head(const QByteArray& manifestText, const QByteArray& signature)
{
    return QByteArrayLiteral("quorvel-update-request 1 ") + QByteArray::number(manifestText.size()) + ' '
        + QByteArray::number(signature.size()) + '\n' + manifestText + signature;
}

PackageFeed::PackageFeed(platform::UniqueFd feedEnd, QByteArray head, std::shared_ptr<platform::InstallerFile> file)
    : m_fd(std::move(feedEnd))
    , m_head(std::move(head))
    , m_file(std::move(file))
    , m_thread([this] { run(); })
{
}

PackageFeed::~PackageFeed()
{
    ::shutdown(m_fd.get(), SHUT_WR);
    m_thread.join();
}

void PackageFeed::run()
{
    if (sendAll(m_fd.get(), m_head.constData(), std::size_t(m_head.size()))) {
        std::array<char, ChunkBytes> buffer{};
        ssize_t got = 0;
        while ((got = m_file->read(buffer.data(), buffer.size())) > 0) {
            if (!sendAll(m_fd.get(), buffer.data(), std::size_t(got)))
                break;
        }
    }
    // The end of the stream is the end of the package.
    ::shutdown(m_fd.get(), SHUT_WR);
}
