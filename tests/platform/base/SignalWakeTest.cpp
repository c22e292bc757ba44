/*
 * Checks the signal handlers that turn a signal into a wake on a descriptor, a noted signal number
 * and a cleared run flag. Signals are raised in the test's own thread, so each handler has run by
 * the time raise returns. Because handlers belong to the whole process, each successful install is
 * paired with a restore.
 */
#include "base/SignalWake.h"
#include "base/WakeEvent.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <csignal>
#include <poll.h>

using platform::SignalWake;

namespace {

// Atomic because a signal handler changes it.
std::atomic<int> g_earlierHandlerCalls{0};

extern "C" void earlierHandler(int)
{
    g_earlierHandlerCalls.fetch_add(1);
}

bool isSet(const platform::WakeEvent& wake)
{
    // A timeout of 0 only looks: it neither waits nor uses up the wake.
    pollfd entry{wake.fd(), POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1;
}

TEST(SignalWakeTest, TheHandlerWakesNotesTheSignalAndClearsTheFlagUntilRestored)
{
    // Set before install, so that there is a handler to replace and later to bring back.
    struct sigaction earlier {};
    earlier.sa_handler = earlierHandler;
    sigemptyset(&earlier.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &earlier, nullptr), 0);

    const platform::WakeEvent wake;
    std::atomic<bool> running{true};
    constexpr std::array<int, 2> Signals = {SIGUSR1, SIGUSR2};
    ASSERT_TRUE(SignalWake::install(Signals, wake.fd(), &running));
    EXPECT_TRUE(SignalWake::isInstalled());
    for (const int signalNumber : Signals) {
        running = true;
        ASSERT_EQ(::raise(signalNumber), 0);
        EXPECT_FALSE(running.load()) << signalNumber;
        EXPECT_TRUE(isSet(wake)) << signalNumber;
        EXPECT_EQ(SignalWake::lastSignal(), signalNumber);
        EXPECT_TRUE(wake.clear());
        EXPECT_FALSE(wake.clear()) << "one signal, one wake";
    }
    EXPECT_EQ(g_earlierHandlerCalls.load(), 0);

    SignalWake::restore();
    EXPECT_FALSE(SignalWake::isInstalled());
    running = true;
    // SIGUSR1 alone is raised here: SIGUSR2 had no handler set by this test, and its default
    // action would end the process.
    ASSERT_EQ(::raise(SIGUSR1), 0);
    EXPECT_EQ(g_earlierHandlerCalls.load(), 1) << "the replaced handler is back";
    EXPECT_TRUE(running.load());
    EXPECT_FALSE(isSet(wake));
}

TEST(SignalWakeTest, WorksWithoutARunFlagAndRefusesMoreSignalsThanItKeeps)
{
    const platform::WakeEvent wake;
    constexpr std::array<int, 1> Signals = {SIGUSR2};
    ASSERT_TRUE(SignalWake::install(Signals, wake.fd(), nullptr));
    ASSERT_EQ(::raise(SIGUSR2), 0);
    EXPECT_TRUE(isSet(wake));
    EXPECT_EQ(SignalWake::lastSignal(), SIGUSR2);
    SignalWake::restore();

    // Five initializers compile only while MostSignals is at least four.
    const std::array<int, SignalWake::MostSignals + 1> tooMany = {SIGUSR1, SIGUSR2, SIGHUP, SIGTERM, SIGINT};
    EXPECT_FALSE(SignalWake::install(tooMany, wake.fd(), nullptr));
    EXPECT_FALSE(SignalWake::isInstalled());
}

} // namespace
