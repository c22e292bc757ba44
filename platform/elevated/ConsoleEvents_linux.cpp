#include "elevated/ConsoleEvents.h"

#include <array>
#include <csignal>
#include <cstdint>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<std::atomic<bool>*> g_runFlag{nullptr};
std::atomic<int> g_wakeFd{-1};

constexpr std::array<int, 3> StopSignals = {SIGINT, SIGTERM, SIGHUP};

extern "C" void onStopSignal(int)
{
    const int savedErrno = errno;
    if (std::atomic<bool>* flag = g_runFlag.load())
        flag->store(false);
    const int fd = g_wakeFd.load();
    if (fd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
    }
    errno = savedErrno;
}

} // namespace

bool ConsoleEvents::install(std::atomic<bool>& runFlag, int wakeFd)
{
    g_runFlag.store(&runFlag);
    g_wakeFd.store(wakeFd);
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool installed = true;
    for (const int signalNumber : StopSignals)
        installed = ::sigaction(signalNumber, &action, nullptr) == 0 && installed;
    return installed;
}

} // namespace platform
