/*
 * Checks how a Windows-style pipe name is mapped to a Unix socket in the run folder and when
 * connecting to it is refused. AppPipe::connect is given the name, an opened run folder and a
 * watch on the process expected to own the socket, and returns either a pipe or a refusal. The
 * fixture plays the application: it listens in a temporary run folder, and the tests then replace
 * the socket, its owner or its name.
 */
#include "elevated/AppPipe.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using platform::AppPipe;

namespace {

// Exactly 32 digits in both cases; the table below lengthens or cuts it to get its wrong names.
const std::string Hex = "0123456789abcdefABCDEF0123456789";

// One row of the table. The name becomes the test's suffix, so it must be unique and made of
// letters and digits.
struct NameCase {
    const char* name;
    std::string pipeName;
    bool accepted;
};

class AppPipeNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(AppPipeNameTest, PrefixAndExactly32HexDigits)
{
    const auto fileName = AppPipe::socketFileName(GetParam().pipeName);
    EXPECT_EQ(fileName.has_value(), GetParam().accepted);
    if (fileName) {
        // The prefix \\.\pipe\quorvel- is 17 characters long. What follows is kept as written, so
        // upper-case digits stay upper-case in the file name.
        EXPECT_EQ(*fileName, "quorvel-" + GetParam().pipeName.substr(17));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AppPipeNameTest,
    testing::Values(NameCase{"LowerAndUpperHex", "\\\\.\\pipe\\quorvel-" + Hex, true},
        NameCase{"ThirtyOneDigits", "\\\\.\\pipe\\quorvel-" + Hex.substr(1), false},
        NameCase{"ThirtyThreeDigits", "\\\\.\\pipe\\quorvel-" + Hex + "0", false},
        NameCase{"NotHex", "\\\\.\\pipe\\quorvel-" + Hex.substr(1) + "g", false},
        NameCase{"UpperCasePrefix", "\\\\.\\pipe\\QUORVEL-" + Hex, false},
        NameCase{"ForwardSlashes", "//./pipe/quorvel-" + Hex, false},
        NameCase{"PathInName", "\\\\.\\pipe\\quorvel-/../../" + Hex.substr(6), false},
        NameCase{"Empty", "", false}),
    [](const testing::TestParamInfo<NameCase>& row) { return row.param.name; });

// The application's listening end in a temporary run folder.
class AppPipeConnectTest : public testing::Test {
protected:
    AppPipeConnectTest()
        : m_pipeName("\\\\.\\pipe\\quorvel-" + Hex)
        , m_socketPath(m_home.runFolder() + "/quorvel-" + Hex)
    {
    }
    ~AppPipeConnectTest() override
    {
        if (m_listener >= 0)
            ::close(m_listener);
    }

    // Binds and listens at the path and stores the descriptor in m_listener, overwriting the one
    // held before; a test that calls this twice has to keep the first itself.
    void listen(const std::string& path)
    {
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The structure was zeroed, so the copied path stays terminated as long as it is shorter
        // than sun_path.
        std::memcpy(address.sun_path, path.c_str(), path.size());
        ASSERT_EQ(::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(m_listener, 4), 0);
    }

    // Connects as if the given process were the expected server. Folder and watch are opened anew
    // on each call and used unchecked, so the run folder must exist and the process must still be
    // there.
    AppPipe::Connected connectAs(pid_t server)
    {
        const auto folder = platform::RunFolder::open(m_home.runFolder(), ::getuid());
        const auto watch = platform::ProcessWatch::open(server);
        return AppPipe::connect(m_pipeName, *folder.folder, *watch);
    }

    // Must stay ahead of m_socketPath, whose initializer asks it for the run folder; members are
    // initialized in the order of their declaration.
    TemporaryHome m_home;
    std::string m_pipeName;
    std::string m_socketPath;
    int m_listener = -1;
};

TEST_F(AppPipeConnectTest, ConnectsToTheParentsSocketAndReadsWithoutBlocking)
{
    listen(m_socketPath);
    const AppPipe::Connected connected = connectAs(::getpid());
    ASSERT_TRUE(connected.pipe);
    // The kernel completes a connect as soon as it is in the backlog, so one thread can connect
    // first and accept afterwards.
    const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(client, 0);
    char byte = 0;
    EXPECT_EQ(::recv(connected.pipe->fd(), &byte, 1, 0), -1) << "non-blocking";
    EXPECT_EQ(errno, EAGAIN);
    ASSERT_EQ(::write(client, "x", 1), 1);
    EXPECT_EQ(::recv(connected.pipe->fd(), &byte, 1, 0), 1);
    ::close(client);
}

TEST_F(AppPipeConnectTest, RefusesAServerThatIsNotTheParent)
{
    listen(m_socketPath);
    // The child is alive but owns no socket; the listener belongs to the test process. It is
    // killed only after the attempt, because a watch needs a process that exists.
    const pid_t other = ::fork();
    if (other == 0) {
        ::pause();
        ::_exit(0);
    }
    const AppPipe::Connected connected = connectAs(other);
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    EXPECT_FALSE(connected.pipe);
    EXPECT_EQ(connected.refusal, AppPipe::Refusal::WrongServer);
}

TEST_F(AppPipeConnectTest, RefusesALinkToASocketElsewhere)
{
    const std::string elsewhere = m_home.home() + "/elsewhere.sock";
    listen(elsewhere);
    // The target is a working socket of the right process, so the link itself is the one thing
    // left to refuse.
    ASSERT_EQ(::symlink(elsewhere.c_str(), m_socketPath.c_str()), 0);
    EXPECT_EQ(connectAs(::getpid()).refusal, AppPipe::Refusal::NotASocket);
}

// The user swaps the socket's name with a link to another socket again and
// again while sluicer connects: each start either reaches the socket it
// checked or is refused, never the socket behind the link.
TEST_F(AppPipeConnectTest, ASocketExchangedForALinkIsNeverFollowed)
{
    listen(m_socketPath);
    // The next listen overwrites m_listener. The first descriptor is put back afterwards for the
    // destructor to close, and the second is closed by hand at the end.
    const int checked = m_listener;
    const std::string elsewhere = m_home.home() + "/elsewhere.sock";
    listen(elsewhere);
    const int behindTheLink = m_listener;
    m_listener = checked;
    const std::string linkPath = m_home.runFolder() + "/swapped";
    ASSERT_EQ(::symlink(elsewhere.c_str(), linkPath.c_str()), 0);
    // Without this accept4 would block on the listener that got no connection in a round.
    for (const int listener : {checked, behindTheLink})
        ASSERT_EQ(::fcntl(listener, F_SETFL, O_NONBLOCK), 0);

    std::atomic<bool> swapping{true};
    // RENAME_EXCHANGE swaps the two names in one step, so the path is never missing: each look at
    // it finds either the socket or the link.
    std::thread swapper([&] {
        while (swapping)
            ::renameat2(AT_FDCWD, m_socketPath.c_str(), AT_FDCWD, linkPath.c_str(), RENAME_EXCHANGE);
    });
    int reachedBehind = 0;
    int connected = 0;
    for (int start = 0; start < 1500; ++start) {
        const AppPipe::Connected attempt = connectAs(::getpid());
        // EXPECT and not ASSERT: returning early would destroy a thread that has not been joined,
        // which ends the whole test program.
        EXPECT_TRUE(attempt.pipe || attempt.refusal == AppPipe::Refusal::NotASocket) << int(attempt.refusal);
        connected += attempt.pipe ? 1 : 0;
        // Drained after every start, so that no connect waits on a full backlog.
        for (const int listener : {checked, behindTheLink}) {
            const int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (accepted >= 0) {
                // Which listener has a connection waiting tells where the attempt really went,
                // whatever connect reported.
                reachedBehind += listener == behindTheLink ? 1 : 0;
                ::close(accepted);
            }
        }
    }
    swapping = false;
    // The thread uses locals and fixture members by reference, so it has to end before they do.
    swapper.join();
    ::close(behindTheLink);
    EXPECT_EQ(reachedBehind, 0) << "of " << connected << " connected starts";
}

TEST_F(AppPipeConnectTest, RefusesWhatIsNoListeningSocket)
{
    EXPECT_EQ(connectAs(::getpid()).refusal, AppPipe::Refusal::NotASocket) << "missing";
    TemporaryHome::writeFile(m_socketPath, "");
    EXPECT_EQ(connectAs(::getpid()).refusal, AppPipe::Refusal::NotASocket) << "a regular file";
    ::unlink(m_socketPath.c_str());
    // Closing a listener leaves its file behind. The path therefore still names a socket and
    // passes that check, and the attempt fails later, at the connect itself.
    listen(m_socketPath);
    ::close(m_listener);
    // Keeps the destructor from closing a descriptor number that is no longer ours.
    m_listener = -1;
    EXPECT_EQ(connectAs(::getpid()).refusal, AppPipe::Refusal::ConnectFailed) << "nobody listens";
}

TEST_F(AppPipeConnectTest, RefusesABadName)
{
    listen(m_socketPath);
    const auto folder = platform::RunFolder::open(m_home.runFolder(), ::getuid());
    const auto watch = platform::ProcessWatch::open(::getpid());
    EXPECT_EQ(AppPipe::connect("quorvel-" + Hex, *folder.folder, *watch).refusal, AppPipe::Refusal::BadName);
}

} // namespace
