/*
 * Offers a Unix socket under a random name in the run folder, accepts one client, checks it and
 * sends it queued messages. listen() comes first: a message sent while no socket is open is wiped
 * and dropped, while one sent before the client connects waits in m_queue. A Qt notifier on the
 * listener drives onClientConnected, which then flushes the queue. Messages are wiped after the
 * write attempt or when dropped, and a failure while accepting, checking or writing closes
 * everything and emits broken().
 */
#include "sluicer/HelperPipe.h"

#include "common/HexText.h"
#include "common/RandomBytes.h"
#include "sluicer/AccountRunFolder.h"
#include "sluicer/PipePeerCheck.h"

#include "base/UniqueFd.h"
#include "elevated/RunFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace {

constexpr std::size_t NameBytes = 16;
// Goes only into m_name; the socket file itself is named SocketStem plus 32 hex digits.
constexpr QLatin1String PipePrefix("\\\\.\\pipe\\");
constexpr const char* SocketStem = "quorvel-";
constexpr mode_t SocketMode = 0600;

// explicit_bzero is not optimised away as a plain memset before a release could be. data()
// detaches a shared QByteArray, so the wipe reaches the real bytes only while message is their
// sole owner; that is why messages are moved, not copied.
void wipe(QByteArray& message)
{
    if (!message.isEmpty())
        ::explicit_bzero(message.data(), static_cast<std::size_t>(message.size()));
    message.clear();
}

bool bindTo(int fd, const std::string& address)
{
    sockaddr_un socketAddress{};
    socketAddress.sun_family = AF_UNIX;
    // Equality is refused too, because the zeroed structure must keep a terminating zero after the
    // path: with Linux's 108-byte sun_path, 107 bytes is the longest address.
    if (address.size() >= sizeof socketAddress.sun_path)
        return false;
    std::memcpy(socketAddress.sun_path, address.data(), address.size());
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress) == 0;
}

std::string canonicalPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    return QFile::encodeName(QFileInfo(path).canonicalFilePath()).toStdString();
}

} // namespace

struct HelperPipe::Sockets {
    std::optional<platform::RunFolder> folder;
    std::string socketName;
    platform::UniqueFd listener;
    platform::UniqueFd client;

    // The listening socket goes with its name, so nobody else can connect.
    void stopListening()
    {
        // Needs the folder's descriptor, so it runs before folder is reset. A second call finds
        // folder empty and unlinks nothing.
        if (listener.isValid() && folder)
            ::unlinkat(folder->fd(), socketName.c_str(), 0);
        listener.reset();
        folder.reset();
    }

    ~Sockets()
    {
        stopListening();
        // No flush: what was sent already waits in the client's queue, and a
        // client that stopped reading must not hold the application up.
        if (client.isValid())
            ::shutdown(client.get(), SHUT_RDWR);
    }
};

HelperPipe::HelperPipe(QObject* parent)
    : QObject(parent)
{
}

HelperPipe::~HelperPipe()
{
    close();
}

void HelperPipe::setExpectedClientPath(const QString& path)
{
    m_expectedClientPath = path;
}

void HelperPipe::setRunFolder(const QString& folder)
{
    m_runFolder = folder;
}

bool HelperPipe::listen()
{
    close();
    std::array<unsigned char, NameBytes> random{};
    if (!randomBytes(random.data(), random.size()))
        return false;
    const QString hex = toHexLower(QByteArrayView(random.data(), static_cast<qsizetype>(random.size())));
    std::optional<platform::RunFolder> folder = openAccountRunFolder(m_runFolder);
    if (!folder)
        return false;

    // Built locally and moved into m_sockets only when every step has worked, so an early return
    // releases it all and leaves the pipe closed.
    auto sockets = std::make_unique<Sockets>();
    sockets->socketName = SocketStem + hex.toStdString();
    sockets->listener.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!sockets->listener.isValid()
        || !bindTo(sockets->listener.get(), folder->entryAddress(sockets->socketName))) {
        return false;
    }
    // Set only after the bind succeeded: from here on a failure also unlinks the name, while a
    // failed bind has no file of its own to remove.
    sockets->folder = std::move(folder);
    // The folder is closed to others, so the moment before this is safe.
    if (::fchmodat(sockets->folder->fd(), sockets->socketName.c_str(), SocketMode, 0) != 0
        || ::listen(sockets->listener.get(), 1) != 0) {
        return false;
    }
    m_sockets = std::move(sockets);
    m_name = PipePrefix + QLatin1String(SocketStem) + hex;
    m_notifier = new QSocketNotifier(m_sockets->listener.get(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &HelperPipe::onClientConnected);
    return true;
}

void HelperPipe::onClientConnected()
{
    if (!m_sockets || m_connected || !m_sockets->listener.isValid())
        return;
    platform::UniqueFd client(::accept4(m_sockets->listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!client.isValid()) {
        // These errors concern one attempt only; the listener stays open and the notifier fires
        // again for the next connection.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED)
            return;
        closeBroken();
        return;
    }
    // One connection is taken per listen(), before the peer is checked: a refused client ends the
    // pipe with broken() rather than making room for another.
    stopListening();
    if (!isTrustedPipePeer(client.get(), canonicalPath(m_expectedClientPath))) {
        closeBroken();
        return;
    }
    m_sockets->client = std::move(client);
    m_connected = true;
    // A slot may call send() or close() here; flush() checks the connection and the queue again,
    // so both are handled.
    emit connected();
    flush();
}

void HelperPipe::stopListening()
{
    if (m_notifier) {
        m_notifier->setEnabled(false);
        // deleteLater, because this can run inside the notifier's own activated signal.
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_sockets)
        m_sockets->stopListening();
}

void HelperPipe::send(QByteArray&& message)
{
    QByteArray taken = std::move(message);
    if (!m_sockets) {
        wipe(taken);
        return;
    }
    m_queue.push_back(std::move(taken));
    if (m_connected)
        flush();
}

void HelperPipe::flush()
{
    while (m_connected && m_sockets && !m_queue.empty()) {
        // Taken off the queue before the write, so it is wiped whether or not the write succeeds.
        // The write may hold the calling thread for up to WriteLimitMs per message.
        QByteArray message = std::move(m_queue.front());
        m_queue.pop_front();
        const bool written = writeWhole(message);
        wipe(message);
        if (!written) {
            closeBroken();
            return;
        }
    }
}

// Non-blocking sends, waiting for room at most WriteLimitMs for the whole
// message; MSG_NOSIGNAL, so a client that went away is a failed write rather
// than SIGPIPE.
bool HelperPipe::writeWhole(const QByteArray& message) const
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(WriteLimitMs);
    const int fd = m_sockets->client.get();
    qsizetype offset = 0;
    while (offset < message.size()) {
        const ssize_t sent = ::send(fd, message.constData() + offset, static_cast<std::size_t>(message.size() - offset),
            MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            offset += sent;
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            return false;
        // Rounded up, so 0.4 ms left still polls for 1 ms instead of counting as expired. A poll
        // that fails, for example with EINTR, just leads to another send against the same
        // deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd room{fd, POLLOUT, 0};
        if (left <= 0 || ::poll(&room, 1, static_cast<int>(left)) == 0)
            return false;
    }
    return true;
}

bool HelperPipe::isOpen() const
{
    return m_sockets != nullptr;
}

// Emits nothing and may be called when nothing is open. The notifier goes first, since it must not
// watch a descriptor that is already closed.
void HelperPipe::close()
{
    stopListening();
    m_sockets.reset();
    m_connected = false;
    dropQueue();
}

void HelperPipe::closeBroken()
{
    close();
    // Emitted last, when isOpen() is already false and the queue is empty.
    emit broken();
}

void HelperPipe::dropQueue()
{
    // Clearing the queue alone would free the buffers with their contents still in memory.
    for (QByteArray& message : m_queue)
        wipe(message);
    m_queue.clear();
}
