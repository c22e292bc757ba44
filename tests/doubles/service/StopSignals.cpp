/*
 * Receives stop signals through a file descriptor, so they are handled as ordinary event loop work
 * instead of in a signal handler. The constructor prepares the descriptor, and startWatching()
 * attaches the notifier that leads to readSignals().
 */
#include "StopSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

StopSignals::StopSignals(QObject *parent)
    : QObject(parent)
{
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    if (pthread_sigmask(SIG_BLOCK, &stops, nullptr) != 0)
        return;
    // A shell starts background jobs with SIGINT ignored, and an ignored
    // signal is discarded before it could reach the signalfd.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    m_fd = signalfd(-1, &stops, SFD_NONBLOCK | SFD_CLOEXEC);
}

StopSignals::~StopSignals()
{
    // The notifier must go before the descriptor it watches is closed.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

bool StopSignals::startWatching()
{
    if (m_fd < 0)
        return false;
    if (m_notifier == nullptr) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::readSignals);
    }
    return true;
}

void StopSignals::readSignals()
{
    signalfd_siginfo info{};
    // The descriptor is non-blocking, so the loop ends when no signal is left instead of stalling
    // the event loop.
    while (::read(m_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
        emit stopRequested(static_cast<int>(info.ssi_signo));
}
