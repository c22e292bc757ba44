/*
 * Checks the process helpers against real children and signals: ProcessWatch follows a process to
 * its end, CommandRunner starts a tool by absolute path and returns its exit code or NotRun,
 * ConsoleEvents turns stop signals into a cleared flag and a wake-up, and isProcessElevated tells
 * whether the process has root's rights. The tests fork or run small system tools and look at the
 * outcome.
 */
#include "base/WakeEvent.h"
#include "elevated/CommandRunner.h"
#include "elevated/ConsoleEvents.h"
#include "elevated/Elevation.h"
#include "processes/ProcessWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;
using platform::CommandRunner;

namespace {

TEST(ProcessWatchTest, SeesAChildEnd)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    const auto watch = platform::ProcessWatch::open(child);
    ASSERT_TRUE(watch);
    EXPECT_FALSE(watch->hasEnded());
    EXPECT_EQ(watch->realUid(), ::getuid());
    ::kill(child, SIGKILL);
    // The child is still a zombie here, so the end has to be noticed before anyone reaps it.
    // Reaping comes last, which also keeps the pid from being reused meanwhile.
    EXPECT_TRUE(watch->waitForEnd(10s));
    EXPECT_FALSE(watch->realUid()) << "an ended process has no trusted owner";
    ::waitpid(child, nullptr, 0);
}

TEST(ProcessWatchTest, NoProcessNoWatch)
{
    EXPECT_FALSE(platform::ProcessWatch::open(0));
    EXPECT_FALSE(platform::ProcessWatch::open(-1));
    // Far above 4194304, the highest pid limit Linux allows, so it cannot belong to a process.
    EXPECT_FALSE(platform::ProcessWatch::open(0x7ffffff0));
}

TEST(CommandRunnerTest, ReturnsTheToolsExitCode)
{
    EXPECT_EQ(CommandRunner::runHidden("/bin/true", {}), 0);
    EXPECT_EQ(CommandRunner::runHidden("/bin/false", {}), 1);
    // The shell kills itself, so there is no exit code; the signal is reported the way shells do
    // it, 128 + 15 = 143.
    EXPECT_EQ(CommandRunner::runHidden("/bin/sh", {"-c", "kill -TERM $$"}), 128 + SIGTERM);
}

TEST(CommandRunnerTest, NeverAShellNorAGuess)
{
    EXPECT_EQ(CommandRunner::runHidden("true", {}), CommandRunner::NotRun) << "relative paths are not looked up";
    EXPECT_EQ(CommandRunner::runHidden("/nonexistent/tool", {}), CommandRunner::NotRun);
    EXPECT_EQ(CommandRunner::runHidden("", {}), CommandRunner::NotRun);
}

TEST(CommandRunnerTest, ArgumentsArriveWhole)
{
    const std::string tricky = "name=\"Quorvel tunel TCP - /opt/a b/sluicer\" ; $(touch /tmp/x) `id` 'q'";
    // The word "sh" becomes $0, so the two copies are $1 and $2. Splitting at a space would change
    // $#, and expanding the text would change the strings.
    EXPECT_EQ(CommandRunner::runHidden("/bin/sh", {"-c", "test \"$1\" = \"$2\" && test $# = 2", "sh", tricky, tricky}),
        0);
}

TEST(CommandRunnerTest, InheritsNoDescriptorsAndNoTerminal)
{
    // Opened without O_CLOEXEC on purpose: an ordinary exec would hand it down. It must be 3 or
    // higher, as 0 to 2 exist in the tool anyway.
    const int open = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(open, 3);
    const std::string fd = std::to_string(open);
    EXPECT_EQ(CommandRunner::runHidden("/bin/sh", {"-c", "test ! -e /proc/self/fd/" + fd + " && test ! -t 0"}), 0);
    ::close(open);
}

TEST(CommandRunnerTest, GivesUpOnAToolThatHangs)
{
    EXPECT_EQ(CommandRunner::runHidden("/bin/sleep", {"2"}, 50ms), CommandRunner::NotRun);
}

TEST(ConsoleEventsTest, AStopSignalClearsTheFlagAndWakesTheLoop)
{
    std::atomic<bool> running{true};
    const platform::WakeEvent wake;
    ASSERT_TRUE(platform::ConsoleEvents::install(running, wake.fd()));
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        // Both are reset for each signal; otherwise what SIGTERM left behind would let SIGINT and
        // SIGHUP pass without doing anything.
        running = true;
        wake.clear();
        ASSERT_EQ(::raise(signalNumber), 0);
        EXPECT_FALSE(running.load()) << signalNumber;
        pollfd entry{wake.fd(), POLLIN, 0};
        // raise returns after the handler has run, so the descriptor must be readable at once and
        // a timeout of 0 is enough.
        EXPECT_EQ(::poll(&entry, 1, 0), 1) << signalNumber;
    }
}

TEST(ElevationTest, RootIsElevatedAndOthersAreNotWithoutTheCapability)
{
    // Which half is checked depends on who runs the test: root expects true, another user false.
    EXPECT_EQ(platform::isProcessElevated(), ::geteuid() == 0);
}

} // namespace
