/*
 * Keeps what the handler needs in file-level atomics, since a plain signal handler is given
 * nothing but the signal's number. Installing publishes the flag and descriptor before the first
 * action is replaced; restoring puts the actions back before it withdraws them.
 */
#include "base/SignalWake.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <unistd.h>

namespace platform {

namespace {

// What the handler reads: written before the handler is installed, cleared
// after it is removed. The replaced actions are touched by install() and
// restore() only, never by the handler.
std::atomic<int> g_wakeFd{-1};
std::atomic<std::atomic<bool>*> g_runFlag{nullptr};
std::atomic<int> g_lastSignal{0};
std::array<int, SignalWake::MostSignals> g_replacedSignals{};
std::array<struct sigaction, SignalWake::MostSignals> g_replacedActions{};
std::size_t g_replacedCount = 0;

extern "C" void onWakeSignal(int signalNumber)
{
    // write() may change errno, and the interrupted code may be about to read its own.
    const int savedErrno = errno;
    g_lastSignal.store(signalNumber, std::memory_order_relaxed);
    if (std::atomic<bool>* flag = g_runFlag.load())
        flag->store(false);
    const int fd = g_wakeFd.load();
    if (fd >= 0) {
        // An eventfd adds up 8-byte values, so several signals before a read merge into one wake.
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
    }
    errno = savedErrno;
}

} // namespace

bool SignalWake::install(std::span<const int> signalNumbers, int wakeFd, std::atomic<bool>* runFlag)
{
    if (signalNumbers.size() > MostSignals)
        return false;
    g_runFlag.store(runFlag);
    g_wakeFd.store(wakeFd);
    struct sigaction action {};
    action.sa_handler = onWakeSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted calls such as read() resume by themselves; poll() still returns with EINTR.
    action.sa_flags = SA_RESTART;
    bool installed = true;
    g_replacedCount = 0;
    for (const int signalNumber : signalNumbers) {
        g_replacedSignals[g_replacedCount] = signalNumber;
        // The count grows on success alone, so the slot of a refused signal is reused by the next
        // and restore() touches just the actions really replaced.
        if (::sigaction(signalNumber, &action, &g_replacedActions[g_replacedCount]) == 0)
            ++g_replacedCount;
        else
            installed = false;
    }
    return installed;
}

void SignalWake::restore()
{
    for (std::size_t i = 0; i < g_replacedCount; ++i)
        ::sigaction(g_replacedSignals[i], &g_replacedActions[i], nullptr);
    g_replacedCount = 0;
    g_wakeFd.store(-1);
    g_runFlag.store(nullptr);
}

bool SignalWake::isInstalled()
{
    return g_wakeFd.load() >= 0;
}

int SignalWake::lastSignal()
{
    return g_lastSignal.load(std::memory_order_relaxed);
}

} // namespace platform
