/*
 * Checks entering and leaving the real-time policy, the ceiling on an unbroken real-time run, and
 * the refusal to an unprivileged user. Policy changes are made in short-lived threads or forked
 * children, so the thread running the tests keeps its ordinary scheduling. The first two tests
 * need root and skip where the system refuses it the policy.
 */
#include "base/ThreadScheduling.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using platform::ThreadScheduling;

namespace {

// Some containers give even root no real-time scheduling (no CAP_SYS_NICE, or
// a control group without real-time time); sluicer then runs without it.
bool systemAllowsRealTime()
{
    bool allowed = false;
    // Tried on a thread of its own, so a failed return to normal scheduling ends with that thread.
    // The result is read only after join.
    std::thread probe([&] { allowed = ThreadScheduling::enterRealTime(1) && ThreadScheduling::leaveRealTime(); });
    probe.join();
    return allowed;
}

TEST(ThreadSchedulingTest, AThreadTakesAndGivesBackTheRealTimePolicyAlone)
{
    ASSERT_EQ(::geteuid(), 0u) << "needs root";
    if (!systemAllowsRealTime())
        GTEST_SKIP() << "this system refuses real-time scheduling to root";
    bool taken = false;
    bool otherThreadStayed = true;
    bool givenBack = false;
    std::thread worker([&] {
        taken = ThreadScheduling::enterRealTime(1) && ThreadScheduling::isRealTime();
        givenBack = ThreadScheduling::leaveRealTime() && !ThreadScheduling::isRealTime();
    });
    worker.join();
    // Asked on the main thread: the policy belongs to one thread, and the worker's change must not
    // have spread.
    otherThreadStayed = !ThreadScheduling::isRealTime();
    EXPECT_TRUE(taken);
    EXPECT_TRUE(givenBack);
    EXPECT_TRUE(otherThreadStayed);
}

// A real-time thread that never blocks is killed at the ceiling; one that
// blocks now and then is not, however long it runs in total.
TEST(ThreadSchedulingTest, TheCeilingEndsOnlyAThreadThatNeverBlocks)
{
    ASSERT_EQ(::geteuid(), 0u) << "needs root";
    if (!systemAllowsRealTime())
        GTEST_SKIP() << "this system refuses real-time scheduling to root";
    // Forked because SIGKILL ends a whole process. The raw wait status is returned, so callers can
    // tell a kill from an exit; exit code 2 means the limit or the policy could not be set.
    const auto runChild = [](bool blocksNowAndThen) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (!ThreadScheduling::limitRealTimeRun(std::chrono::milliseconds(100))
                || !ThreadScheduling::enterRealTime(1))
                ::_exit(2);
            // Four times the ceiling of 100 ms, so a child that spins must meet it, while one that
            // sleeps 1 ms each round starts its count anew.
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
            while (std::chrono::steady_clock::now() < end) {
                if (blocksNowAndThen)
                    ::usleep(1000);
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return status;
    };
    const int spinning = runChild(false);
    EXPECT_TRUE(WIFSIGNALED(spinning) && WTERMSIG(spinning) == SIGKILL) << "status " << spinning;
    const int resting = runChild(true);
    EXPECT_TRUE(WIFEXITED(resting) && WEXITSTATUS(resting) == 0) << "status " << resting;
}

TEST(ThreadSchedulingTest, WithoutPrivilegeTheRealTimePolicyIsRefused)
{
    // A child, since privileges given up cannot be taken back. The group goes first, as setgid
    // would fail once the user is no longer root. Exit code 3 means they could not be dropped, 1
    // that the policy was granted.
    const pid_t child = ::fork();
    if (child == 0) {
        // An ordinary user without a real-time allowance.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        const bool refused = !ThreadScheduling::enterRealTime(1) && !ThreadScheduling::isRealTime();
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

} // namespace
