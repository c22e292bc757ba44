// The names and sockets of live sessions that the clean-up keeps, from fixed
// text of the kernel's socket list and from files of the test's own.
#include "boost/SessionFiles.h"

#include "SessionFixtures.h"
#include "SpawnedProgram.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using platform::SessionFiles;

TEST(SessionFiles, TheSocketListGivesTheBoundPathsOnly)
{
    // The path is the rest of the line: split at spaces, the last row would give "/tmp/with". That
    // row also has no newline, so the end of the text must close a line too.
    const SessionFiles files = SessionFiles::fromTable(
        "Num       RefCount Protocol Flags    Type St Inode Path\n"
        "0000000000000000: 00000002 00000000 00010000 0001 01 20345 /run/systemd/notify\n"
        "0000000000000000: 00000002 00000000 00010000 0001 01 20346 @/tmp/.X11-unix/X0\n"
        "0000000000000000: 00000003 00000000 00000000 0001 03 20347\n"
        "0000000000000000: 00000002 00000000 00010000 0001 01 20348 /tmp/with space/agent.1");
    EXPECT_TRUE(files.isLiveSocket("/run/systemd/notify"));
    EXPECT_TRUE(files.isLiveSocket("/tmp/with space/agent.1"));
    EXPECT_FALSE(files.isLiveSocket("/tmp/.X11-unix/X0")) << "an abstract name is no file";
    // The third row has no path. Its last field is the inode number, which must not be taken for
    // one.
    EXPECT_FALSE(files.isLiveSocket("20347"));
    EXPECT_FALSE(SessionFiles::fromTable("").isLiveSocket("/run/systemd/notify"));
}

TEST(SessionFiles, NamesOfCredentialsLocksAndPids)
{
    for (const char* name : {"krb5cc_1000", "krb5cc_1000_XyZ12", ".Xauthority", "xauth-1000-_0", ".xauthAbCdEf",
             "serverauth.Ab12Cd34Ef", ".xfsm-ICE-XY12AB"})
        EXPECT_TRUE(SessionFiles::isCredentialCache(name)) << name;
    // The last two names hold a known word or pattern but do not start with it: "my" stands in
    // front of one, and the other lacks the leading dot.
    for (const char* name : {"krb5.conf", "cache.bin", "author.txt", "myserverauth.txt", "xfsm-ICE-XY12AB"})
        EXPECT_FALSE(SessionFiles::isCredentialCache(name)) << name;
    for (const char* name : {".X0-lock", "server.pid", "db.lock", "dpkg.lck"})
        EXPECT_TRUE(SessionFiles::isLockOrPidName(name)) << name;
    // The ending needs its dot and a name before it, so ".pid" and "lock" fail. "pidgin.log" and
    // "locked.txt" only begin like one.
    for (const char* name : {".pid", "lock", "pidgin.log", "locked.txt"})
        EXPECT_FALSE(SessionFiles::isLockOrPidName(name)) << name;
}

TEST(SessionFiles, ALockNamesARunningProcessOrNot)
{
    TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    // The child has been reaped, so its number is free until the kernel hands it out again.
    const pid_t gone = sessionfixtures::goneProcess();
    // Padding before the number and a missing newline are fine, but a trailing "x" spoils it.
    // Process 1 belongs to root, so being denied a signal to it must still count as running. "-1"
    // has to be refused as text, because kill takes -1 to mean every process it may signal.
    const struct {
        std::string content;
        bool running;
    } cases[] = {{"      " + std::to_string(::getpid()) + "\n", true}, {std::to_string(::getpid()), true},
        {"1\n", true}, {std::to_string(gone) + "\n", false}, {"", false}, {"abc\n", false},
        {std::to_string(::getpid()) + "x", false}, {"-1\n", false}};
    for (const auto& [content, running] : cases) {
        const auto path = folder.path() / "a.lock";
        std::ofstream(path, std::ios::trunc) << content;
        // A fresh descriptor for each case starts at offset 0. The test still owns it after the
        // call and closes it.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(SessionFiles::namesRunningProcess(fd), running) << '"' << content << '"';
        ::close(fd);
    }
}

// The kernel hands its socket list out a page of lines per read: a socket
// listed after the first page is as live as one before it.
TEST(SessionFiles, EverySocketOfALongListIsLive)
{
    TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    constexpr int Count = 200; // some 25 KiB of the list's lines, whatever else runs
    // The sockets can be neither copied nor moved, so the vector holds pointers and can grow. They
    // stay bound until it goes out of scope.
    std::vector<std::unique_ptr<sessionfixtures::BoundSocket>> sockets;
    for (int i = 0; i < Count; ++i) {
        sockets.push_back(std::make_unique<sessionfixtures::BoundSocket>(folder.path() / ("s" + std::to_string(i))));
        ASSERT_TRUE(sockets.back()->isBound());
    }
    // The list must be read after the last bind, or the later sockets would be missing from it.
    // With pages of 4 KiB, 25 KiB takes at least six reads.
    const SessionFiles files = SessionFiles::current();
    for (int i = 0; i < Count; ++i)
        EXPECT_TRUE(files.isLiveSocket((folder.path() / ("s" + std::to_string(i))).string())) << i;
}

} // namespace
