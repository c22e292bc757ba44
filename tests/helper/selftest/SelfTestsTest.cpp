/*
 * Drives the self-test modes inside the test process and checks three things: the exit code, the
 * lines printed and what is left on disk. The tests go through the fixture's run(), which puts the
 * program name in front of the arguments and hands a fresh SelfTests the shared recorder, so
 * output piles up across the runs of one test and back() is the latest line. Where a mode has to
 * watch a process, a Child is forked for it, and the files it may write lie in a temporary home.
 */
#include "RecordingOutput.h"
#include "selftest/SelfTests.h"
#include "ShortWrites.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sluicer;
using namespace std::chrono_literals;

namespace {

// A child that lives until it is told to end.
class Child {
public:
    // The forked copy must never return into the test code: it sleeps in pause() and leaves by
    // _exit(), which skips the exit handlers and buffered output inherited from the test process.
    Child()
        : m_pid(::fork())
    {
        if (m_pid == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    ~Child() { end(); }
    // Two objects holding one pid would both kill and reap it, the second perhaps after the kernel
    // had given the pid to another process.
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return m_pid; }
    void end()
    {
        // Also guards against a failed fork: kill() with -1 would signal every process the caller
        // may signal. The waitpid() matters because a killed child keeps its pid as a zombie until
        // it is reaped. Setting -1 afterwards makes a later call, such as the destructor's, do
        // nothing.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid;
};

class SelfTestsTest : public testing::Test {
protected:
    int run(std::vector<std::string> arguments, WatchdogTimings timings = {3, 10ms})
    {
        arguments.insert(arguments.begin(), "sluicer");
        return SelfTests(m_output, timings).run(arguments);
    }

    TemporaryHome m_home;
    RecordingOutput m_output;
};

TEST_F(SelfTestsTest, UnknownModesAndCountsEndWithTwoAndPrintNothing)
{
    EXPECT_EQ(run({"--selftest-nothing"}), 2);
    EXPECT_EQ(run({"--selftest-watchdog", "x"}), 2);
    EXPECT_EQ(run({"--selftest-watchdog", "x", "1", "2"}), 2);
    EXPECT_EQ(run({"--selftest-WATCHDOG", "x", "1"}), 2);
    EXPECT_TRUE(m_output.output().empty());
    // Any name with the self-test prefix counts, known or not, but only as the first argument
    // after the program name.
    EXPECT_TRUE(SelfTests::isSelfTest({"sluicer", "--selftest-anything"}));
    EXPECT_FALSE(SelfTests::isSelfTest({"sluicer", "--pipe", "--selftest-watchdog"}));
}

// Every mode with one argument too few and one too many, after the program
// path: each ends with 2 before it runs, whatever the arguments say.
TEST_F(SelfTestsTest, EachModeTakesOnlyItsOwnArgumentCount)
{
    struct Mode {
        const char* name;
        std::size_t fewest; // arguments after the mode
        std::optional<std::size_t> most; // none: any number
    };
    const Mode modes[] = {{"--selftest-watchdog", 2, 2}, {"--selftest-process-match", 2, 2},
        {"--selftest-process-dir", 1, 1}, {"--selftest-seal-hello", 4, 4}, {"--selftest-qos", 1, 1},
        {"--selftest-top-server", 1, 1}, {"--selftest-game-rtt", 1, 1}, {"--selftest-checksum", 0, 0},
        {"--selftest-local-dest", 1, std::nullopt}, {"--selftest-pick-slot", 2, 2}, {"--selftest-tcp-rst", 0, 0},
        {"--selftest-tcp-existing", 2, 3}};
    for (const Mode& mode : modes) {
        std::vector<std::vector<std::string>> refused;
        // A mode that needs no arguments has no smaller count to try, and 0 - 1 would wrap round
        // to a huge size. For "--selftest-tcp-existing", with 2 to 3 allowed, the refused counts
        // are 1 and 4.
        if (mode.fewest > 0)
            refused.push_back(std::vector<std::string>(mode.fewest - 1, "1"));
        if (mode.most)
            refused.push_back(std::vector<std::string>(*mode.most + 1, "1"));
        for (std::vector<std::string> arguments : refused) {
            const std::size_t count = arguments.size();
            arguments.insert(arguments.begin(), mode.name);
            EXPECT_EQ(run(arguments), 2) << mode.name << " with " << count;
        }
    }
    EXPECT_TRUE(m_output.output().empty());
    // Five addresses show that this mode has no upper limit; the answer has one letter for each,
    // in order.
    EXPECT_EQ(run({"--selftest-local-dest", "10.0.0.1", "8.8.8.8", "127.0.0.1", "1.1.1.1", "192.168.0.1"}), 0);
    EXPECT_EQ(m_output.output().back(), "LRLRL");
}

// A NUL cannot come from a real command line; inside an argument, a C call
// would read only what stands before it.
TEST_F(SelfTestsTest, AnArgumentWithANulInsideIsRefused)
{
    using namespace std::string_literals;
    const std::string stats = m_home.makeRunFile("w.stats", "untouched");
    Child child;
    const std::string pid = std::to_string(child.pid());
    // The s suffix keeps the NUL and what follows it; a plain literal would end at the NUL when
    // appended. What stands before each NUL is acceptable by itself: cut there, the first case
    // would name the real stats file and a living process, and "untouched" would be overwritten.
    const std::vector<std::vector<std::string>> refused = {
        {"--selftest-watchdog", stats + "\0.other"s, pid},
        {"--selftest-local-dest", "127.0.0.1\0.9"s},
        {"--selftest-local-dest", "8.8.8.8", "10.0.0.1\0"s},
        {"--selftest-qos", "127.0.0.1\0.9"s},
        {"--selftest-top-server", "127.0.0.1\0:9=5"s},
    };
    for (const std::vector<std::string>& arguments : refused)
        EXPECT_EQ(run(arguments, {1, 1ms}), 2) << arguments[0];
    EXPECT_TRUE(m_output.output().empty());
    EXPECT_EQ(TemporaryHome::readFile(stats), "untouched");
}

TEST_F(SelfTestsTest, WatchdogOutcomes)
{
    const std::string stats = m_home.makeRunFile("w.stats", "");
    {
        Child child;
        EXPECT_EQ(run({"--selftest-watchdog", stats, std::to_string(child.pid())}), 1);
        EXPECT_EQ(m_output.output().back(), "TIMEOUT");
        EXPECT_EQ(TemporaryHome::readFile(stats), SelfTests::WatchdogStatLine);
    }
    {
        Child child;
        // Read before the thread starts, because end() sets the member to -1 and reading it
        // alongside would be a race.
        const pid_t pid = child.pid();
        std::thread ender([&] {
            std::this_thread::sleep_for(50ms);
            child.end();
        });
        // The count is raised from 3 to 1000 so that the watch is still going when the child is
        // killed after about 50 ms.
        EXPECT_EQ(run({"--selftest-watchdog", stats, std::to_string(pid)}, {1000, 10ms}), 0);
        ender.join();
        EXPECT_EQ(m_output.output().back(), "PARENT_GONE");
    }
    EXPECT_EQ(run({"--selftest-watchdog", stats, "0"}), 3);
    EXPECT_EQ(m_output.output().back(), "NO_PARENT");
    EXPECT_EQ(run({"--selftest-watchdog", stats, "junk"}), 3);
}

// The kernel may take a write in parts; the watchdog's line still lands whole,
// over a longer former content.
TEST_F(SelfTestsTest, WatchdogWritesItsWholeLineWhenWritesComeBackShort)
{
    const std::string stats = m_home.makeRunFile("w.stats", std::string(200, '#'));
    Child child;
    {
        const ShortWrites cut(5);
        EXPECT_EQ(run({"--selftest-watchdog", stats, std::to_string(child.pid())}, {1, 1ms}), 1);
        // Proves that writes really were cut, without which the content check would show nothing
        // new. The division drops the remainder: a 12-byte line gives 2, so at least 3 cut calls
        // are needed.
        EXPECT_GT(cut.cutCalls(), SelfTests::WatchdogStatLine.size() / 5);
    }
    EXPECT_EQ(TemporaryHome::readFile(stats), SelfTests::WatchdogStatLine);
}

// Only an existing plain file of the caller's own, reached without a link on
// the way, is written: not a link, a second name, a device, another
// account's file, nor the caller's own file behind a linked folder.
TEST_F(SelfTestsTest, WatchdogWritesOnlyTheCallersOwnPlainFile)
{
    const std::string target = m_home.makeRunFile("target", "untouched");
    const std::string link = m_home.runFolder() + "/link";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    const std::string hard = m_home.runFolder() + "/hard";
    // A separate file, since a second name for "target" would give the link cases another reason
    // to be refused.
    const std::string hardTarget = m_home.makeRunFile("hard-target", "untouched");
    ASSERT_EQ(::link(hardTarget.c_str(), hard.c_str()), 0);
    const std::string others = m_home.makeRunFile("others", "untouched");
    // Giving a file away needs privilege, so the test fails here without it; the group is left as
    // it is.
    ASSERT_EQ(::chown(others.c_str(), ::getuid() + 1, static_cast<gid_t>(-1)), 0);
    const std::string linkedFolder = m_home.home() + "/linked-run";
    ASSERT_EQ(::symlink(m_home.runFolder().c_str(), linkedFolder.c_str()), 0);
    const std::string device = m_home.runFolder() + "/null";
    // Creating a device node may be denied even to root, as in some containers; the case is then
    // left out.
    const bool madeDevice = ::mknod(device.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0;
    Child child;
    const std::string pid = std::to_string(child.pid());
    std::vector<std::string> refused = {link, hard, others, linkedFolder + "/target", m_home.runFolder() + "/missing",
        m_home.runFolder(), "w.stats"};
    if (madeDevice)
        refused.push_back(device);
    // A refused file does not stop the watch, which still times out with 1. The exit code
    // therefore can't show whether anything was written; the checks below do.
    for (const std::string& path : refused)
        EXPECT_EQ(run({"--selftest-watchdog", path, pid}, {1, 1ms}), 1) << path;
    EXPECT_EQ(TemporaryHome::readFile(target), "untouched");
    EXPECT_EQ(TemporaryHome::readFile(hardTarget), "untouched");
    EXPECT_EQ(TemporaryHome::readFile(others), "untouched");
    EXPECT_FALSE(std::filesystem::exists(m_home.runFolder() + "/missing"));
}

// What is no plain file is never opened as what it is: a FIFO's reader
// waiting in open() would be let through by the watchdog's open.
TEST_F(SelfTestsTest, WatchdogNeverOpensAFifoInThePlaceOfItsFile)
{
    const std::string fifo = m_home.runFolder() + "/w.stats";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> readerThrough{false};
    std::thread reader([&] {
        // Blocks until someone opens the FIFO for writing, so getting past this line reveals an
        // open by the watchdog.
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
        readerThrough = true;
        if (fd >= 0)
            ::close(fd);
    });
    std::this_thread::sleep_for(50ms);
    Child child;
    EXPECT_EQ(run({"--selftest-watchdog", fifo, std::to_string(child.pid())}, {2, 10ms}), 1);
    // Gives a released reader time to set the flag; checking at once could miss it.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(readerThrough.load()) << "the FIFO was opened";
    // Releases the reader if it is still waiting, or join() would hang. Without O_NONBLOCK, this
    // open would itself block if the reader had already gone.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    reader.join();
    if (writer >= 0)
        ::close(writer);
}

} // namespace
