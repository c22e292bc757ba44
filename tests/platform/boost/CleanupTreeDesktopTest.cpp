// The clean-up's walk, run by root, over a fixture tree laid out like a
// desktop's /tmp: the system's own folders, another account's, a live X
// server's and an agent's sockets, a credential cache, and the user's own old
// and new leftovers. Root may delete anything there, so only the walk's own
// rules keep what is not the user's to lose. Making files of other accounts
// needs root.
#include "boost/CleanupTree.h"

#include "SessionFixtures.h"
#include "SpawnedProgram.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using namespace sessionfixtures;

constexpr uid_t User = 4242;
constexpr uid_t Other = 4343;

class DesktopTmp : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::geteuid(), 0u) << "other accounts' files need root to make";
        ASSERT_TRUE(m_folder.isValid());
        fs::create_directories(tmp());
        ASSERT_EQ(::chmod(tmp().c_str(), 01777), 0);
    }

    fs::path tmp() const { return m_folder.path() / "tmp"; }

    void folder(const char* name, uid_t owner, mode_t mode) const
    {
        fs::create_directories(tmp() / name);
        ASSERT_EQ(::chown((tmp() / name).c_str(), owner, owner), 0);
        ASSERT_EQ(::chmod((tmp() / name).c_str(), mode), 0);
    }

    void file(const char* name, uid_t owner, const std::string& content = "x") const
    {
        std::ofstream(tmp() / name) << content;
        ASSERT_EQ(::chown((tmp() / name).c_str(), owner, owner), 0);
    }

    // A socket bound and listened on until the test ends.
    void liveSocket(const char* name, uid_t owner)
    {
        ASSERT_TRUE(m_sockets.emplace_back(std::make_unique<BoundSocket>(tmp() / name))->isBound());
        ASSERT_EQ(::chown((tmp() / name).c_str(), owner, owner), 0);
    }

    void age(const char* name, std::int64_t timeNs) const { setTimes(tmp() / name, timeNs, timeNs); }

private:
    TemporaryFolder m_folder;
    std::vector<std::unique_ptr<BoundSocket>> m_sockets;
};

TEST_F(DesktopTmp, OnlyTheUsersOwnOldLeftoversGo)
{
    const std::int64_t now = clockNow();
    char xLock[16];
    std::snprintf(xLock, sizeof xLock, "%10d\n", static_cast<int>(::getpid()));
    const pid_t gone = goneProcess();

    // The system's.
    folder(".X11-unix", 0, 01777);
    liveSocket(".X11-unix/X0", 0);
    liveSocket(".s.PGSQL.5432", 0);
    folder(".ICE-unix", 0, 01777);
    folder(".font-unix", 0, 01777);
    folder(".XIM-unix", 0, 01777);
    folder("systemd-private-0a1b-colord.service-Xy12", 0, 0700);
    folder("systemd-private-0a1b-colord.service-Xy12/tmp", 0, 01777);
    file(".X0-lock", 0, xLock);
    // The user's session: a rootless X server's lock, a Kerberos cache, an agent.
    file(".X1-lock", User, xLock);
    file("krb5cc_4242", User, "ticket");
    file("serverauth.Ab12Cd34Ef", User, "cookie");
    file(".xfsm-ICE-XY12AB", User, "ice");
    folder("ssh-AbC123", User, 0700);
    liveSocket("ssh-AbC123/agent.77", User);
    file("ssh-AbC123/notes", User);
    // Another account's open folder, holding the user's old file and its own empty folder.
    folder("shared", Other, 0777);
    folder("shared/theirs", Other, 0700);
    file("shared/mine.log", User);
    // Another account's folder lent to the user, emptied by the clean: still theirs.
    folder("lent", Other, 0755);
    file("lent/mine.tmp", User);
    // The user's: a program's brand-new folder, an old build tree, a dead pid file, a leftover.
    folder("tmp.fresh1", User, 0700);
    folder("old-build", User, 0755);
    folder("old-build/a", User, 0755);
    file("old-build/a/obj.o", User);
    file("stale.pid", User, std::to_string(gone) + "\n");
    file("leftover.tmp", User);
    for (const char* name : {".X11-unix", ".ICE-unix", ".font-unix", ".XIM-unix",
             "systemd-private-0a1b-colord.service-Xy12/tmp", "systemd-private-0a1b-colord.service-Xy12", ".X0-lock",
             ".X1-lock", "krb5cc_4242", "serverauth.Ab12Cd34Ef", ".xfsm-ICE-XY12AB", "ssh-AbC123/notes", "ssh-AbC123",
             "shared/theirs", "shared/mine.log", "shared", "lent/mine.tmp", "lent", "old-build/a/obj.o", "old-build/a", "old-build", "stale.pid", "leftover.tmp"})
        age(name, now - 24 * Hour);
    // Change times are the clock's now: the cutoff lies just past them.
    const std::int64_t cutoff = now + Hour;
    age("tmp.fresh1", cutoff + Hour);

    const platform::CleanupTree tree(tmp().string(), User, cutoff);
    const auto usage = tree.measure();
    const auto result = tree.clean();

    for (const char* kept : {".X11-unix/X0", ".ICE-unix", ".font-unix", ".XIM-unix",
             "systemd-private-0a1b-colord.service-Xy12/tmp", ".X0-lock", ".X1-lock", "krb5cc_4242",
             "serverauth.Ab12Cd34Ef", ".xfsm-ICE-XY12AB", "ssh-AbC123/notes", "shared/theirs", "lent", "tmp.fresh1"})
        EXPECT_TRUE(fs::exists(tmp() / kept)) << kept;
    for (const char* removed : {"shared/mine.log", "lent/mine.tmp", "old-build", "stale.pid", "leftover.tmp"})
        EXPECT_FALSE(fs::exists(tmp() / removed)) << removed;
    EXPECT_EQ(result.files, 5);
    EXPECT_EQ(result.failed, 0);
    EXPECT_EQ(usage.files, result.files);
}

} // namespace
