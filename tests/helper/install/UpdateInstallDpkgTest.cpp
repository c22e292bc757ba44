// The elevated side of an update against this machine's dpkg: an install of
// the product that was cut short (a package left unpacked or half-configured)
// still counts as installed for the downgrade refusal, and is finished, once
// another package tool has let go of dpkg's locks, before the update is
// installed with apt. The stand-in packages are named quorvel, as the
// product's, with a configure script that fails while the test asks it to; the
// machine must have no quorvel, and has none again afterwards.
#include "UpdateRequests.h"

#include "install/UpdateInstall.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using updateinstall::UpdateInstall;
using Outcome = UpdateInstall::Outcome;
using namespace updatetest;

namespace {

constexpr char Package[] = "quorvel";

// What dpkg has of quorvel: "<state> <version>", empty when it knows nothing of it.
std::string dpkgHas()
{
    std::string answer;
    if (FILE* query = ::popen("dpkg-query --show --showformat='${db:Status-Status} ${Version}' quorvel 2>/dev/null",
                              "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, query) != nullptr)
            answer += buffer;
        if (::pclose(query) != 0)
            answer.clear();
    }
    return answer.rfind("not-installed", 0) == 0 ? std::string() : answer;
}

int shell(const std::string& command)
{
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// dpkg's front-end lock and database lock as apt holds them while it works
// (fcntl locks on the whole files), held by a child process, since such
// locks belong to a process and this one's own install would take them
// through.
class PackageToolHoldingLocks {
public:
    PackageToolHoldingLocks()
    {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            for (const char* lock : {"/var/lib/dpkg/lock-frontend", "/var/lib/dpkg/lock"}) {
                const int fd = ::open(lock, O_RDWR | O_CREAT, 0640);
                struct flock whole {};
                whole.l_type = F_WRLCK;
                whole.l_whence = SEEK_SET;
                if (fd < 0 || ::fcntl(fd, F_SETLK, &whole) != 0)
                    ::_exit(1);
            }
            char byte = 'r';
            if (::write(ready[1], &byte, 1) != 1)
                ::_exit(1);
            ::read(release[0], &byte, 1); // until the test lets go
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char byte = 0;
        m_held = m_child > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~PackageToolHoldingLocks() { release(); }
    PackageToolHoldingLocks(const PackageToolHoldingLocks&) = delete;
    PackageToolHoldingLocks& operator=(const PackageToolHoldingLocks&) = delete;

    bool held() const { return m_held; }
    void release()
    {
        if (m_release >= 0)
            ::close(m_release);
        m_release = -1;
        if (m_child > 0)
            ::waitpid(m_child, nullptr, 0);
        m_child = -1;
        m_held = false;
    }

private:
    pid_t m_child = -1;
    int m_release = -1;
    bool m_held = false;
};

class UpdateInstallDpkg : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::geteuid(), 0u) << "this test changes the machine's packages and must run as root";
        ASSERT_EQ(dpkgHas(), "") << "quorvel is on this machine; purge it first";
    }
    void TearDown() override
    {
        ::unlink(m_failFlag.c_str());
        if (!dpkgHas().empty())
            shell("dpkg --purge quorvel");
        EXPECT_EQ(dpkgHas(), "") << "quorvel left on this machine";
    }

    // quorvel at `version` whose configure step fails while the flag exists.
    std::string packageThatCanFail(const std::string& version) const
    {
        return m_scratch.package(Package, version, "amd64",
                                 "#!/bin/sh\n[ \"$1\" = configure ] && [ -e '" + m_failFlag + "' ] && exit 1\nexit 0\n");
    }
    // An install of `packageFile` that dpkg could not finish: its configure
    // step failed, and it is left half-configured.
    void installHalfway(const std::string& packageFile)
    {
        std::ofstream(m_failFlag) << "fail\n";
        EXPECT_NE(shell("dpkg --install '" + packageFile + "'"), 0);
        ::unlink(m_failFlag.c_str());
    }

    const Scratch m_scratch;
    const std::string m_folder = m_scratch.path("private");
    const std::string m_failFlag = m_scratch.path("configure-fails");
};

// quorvel 0.5.0 was being installed when its install was cut short; 0.4.8
// still runs. A signed 0.4.9 is newer than what runs but would take 0.5.0
// back: refused, as for an installed 0.5.0, and nothing is changed.
TEST_F(UpdateInstallDpkg, AnInstallCutShortCountsAgainstADowngrade)
{
    const std::string newer = packageThatCanFail("0.5.0");
    const std::string older = m_scratch.package(Package, "0.4.9", "amd64");
    ASSERT_FALSE(newer.empty() || older.empty());
    struct Case {
        const char* state;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"half-configured", [&] { installHalfway(newer); }},
        {"unpacked", [&] { EXPECT_EQ(shell("dpkg --unpack '" + newer + "'"), 0); }},
    };
    for (const Case& c : cases) {
        c.leave();
        ASSERT_EQ(dpkgHas(), std::string(c.state) + " 0.5.0");
        EXPECT_EQ(runSigned(m_scratch, m_folder, older, "0.4.9", "0.4.8"), Outcome::NotNewer) << c.state;
        EXPECT_EQ(dpkgHas(), std::string(c.state) + " 0.5.0") << c.state;
        EXPECT_FALSE(fs::exists(m_folder)) << c.state;
        shell("dpkg --purge quorvel");
    }
}

// quorvel 0.4.9's install was cut short (half-configured), and another package
// tool holds dpkg's locks for a few seconds while a signed 0.5.0 comes: the
// update waits for the locks, then has dpkg finish 0.4.9 and installs 0.5.0.
TEST_F(UpdateInstallDpkg, AnInterruptedInstallIsFinishedOnceDpkgsLocksAreFree)
{
    const std::string interrupted = packageThatCanFail("0.4.9");
    const std::string update = m_scratch.package(Package, "0.5.0", "amd64");
    ASSERT_FALSE(interrupted.empty() || update.empty());
    installHalfway(interrupted);
    ASSERT_EQ(dpkgHas(), "half-configured 0.4.9");

    PackageToolHoldingLocks tool;
    ASSERT_TRUE(tool.held()) << "dpkg's locks are taken by another tool";
    const std::string request = signedRequest(m_scratch, update, "0.5.0");
    auto installing = std::async(std::launch::async, [&] { return runOn(m_folder, request); });
    // A lock held this long is waited for, not taken as a failure.
    EXPECT_EQ(installing.wait_for(std::chrono::seconds(3)), std::future_status::timeout);
    EXPECT_EQ(dpkgHas(), "half-configured 0.4.9") << "dpkg ran while another tool held its locks";
    tool.release();

    ASSERT_EQ(installing.wait_for(std::chrono::seconds(300)), std::future_status::ready);
    EXPECT_EQ(installing.get(), Outcome::Installed);
    EXPECT_EQ(dpkgHas(), "installed 0.5.0");
    EXPECT_EQ(shell("test -z \"$(dpkg --audit)\""), 0) << "dpkg has work left";
    EXPECT_FALSE(fs::exists(m_folder));
}

} // namespace
