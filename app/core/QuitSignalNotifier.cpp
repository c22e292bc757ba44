/*
 * Turns SIGTERM and SIGINT into a Qt signal: the handler writes to an eventfd, the socket notifier
 * on it wakes the event loop, and onReadable emits quitRequested outside signal context. One
 * instance at a time owns the handlers and the descriptor; another created meanwhile stays inert.
 */
#include "QuitSignalNotifier.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 2> quitSignals{SIGTERM, SIGINT};

// The handler may touch nothing but these: they are written before the
// handlers are installed and cleared after they are removed.
std::atomic<int> g_eventFd{-1};
std::atomic<int> g_lastSignal{0};

struct sigaction g_previous[quitSignals.size()];

extern "C" void onQuitSignal(int signalNumber)
{
    // write may change errno under the code the signal interrupted, so the old value is put back.
    const int savedErrno = errno;
    g_lastSignal.store(signalNumber, std::memory_order_relaxed);
    const int fd = g_eventFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
    }
    errno = savedErrno;
}

} // namespace

QuitSignalNotifier::QuitSignalNotifier(QObject* parent)
    : QObject(parent)
{
    if (g_eventFd.load() >= 0)
        return; // another notifier owns the handlers
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0)
        return;
    g_eventFd.store(fd);

    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < quitSignals.size(); ++i)
        ::sigaction(quitSignals[i], &action, &g_previous[i]);

    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignalNotifier::onReadable);
}

QuitSignalNotifier::~QuitSignalNotifier()
{
    // Without a notifier this instance installed nothing, and another's handlers must stay in
    // place.
    if (!m_notifier)
        return;
    for (std::size_t i = 0; i < quitSignals.size(); ++i)
        ::sigaction(quitSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    ::close(g_eventFd.exchange(-1));
}

void QuitSignalNotifier::onReadable()
{
    // Reading resets the counter: two signals before this point give a count of 2 but one
    // emission, carrying the later number.
    std::uint64_t count = 0;
    if (::read(g_eventFd.load(), &count, sizeof count) != static_cast<ssize_t>(sizeof count))
        return;
    Q_EMIT quitRequested(g_lastSignal.load(std::memory_order_relaxed));
}
