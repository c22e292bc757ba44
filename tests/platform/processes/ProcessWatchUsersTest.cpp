// The real user of a process whose effective user differs, as the kernel gives
// it through a pidfd and, where the kernel refuses that request (before 6.13,
// or here under a seccomp filter that refuses it the same way), from the
// status file. Root makes the process's users differ.
#include "processes/ProcessWatch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <csignal>
#include <cstddef>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t RealUser = 4321;
// The pidfd information request (Linux 6.13), its first 64-byte version.
constexpr unsigned long PidfdGetInfo = _IOWR(0xFF, 11, char[64]);

// A child whose real user is RealUser while it still runs as root.
class MixedUserChild : public testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to give a process two users";
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        m_child = ::fork();
        ASSERT_GE(m_child, 0);
        if (m_child == 0) {
            ::close(ready[0]);
            const bool changed = ::setresuid(RealUser, 0, 0) == 0;
            ::write(ready[1], changed ? "1" : "0", 1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char answer = 0;
        ASSERT_EQ(::read(ready[0], &answer, 1), 1);
        ::close(ready[0]);
        ASSERT_EQ(answer, '1');
    }
    void TearDown() override
    {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
    }

    pid_t m_child = 0;
};

// In a forked prober: refuse the pidfd information request as an older kernel
// does (ENOTTY), then ask both ways; the exit code tells what was seen.
int probeWithTheRequestRefused(pid_t target)
{
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ioctl, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(PidfdGetInfo), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOTTY),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0)
        return 10;
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, target, 0));
    char info[64] = {};
    if (pidfd < 0 || ::ioctl(pidfd, PidfdGetInfo, info) == 0 || errno != ENOTTY)
        return 11; // the filter did not take
    ::close(pidfd);
    const auto watch = platform::ProcessWatch::open(target);
    if (!watch || watch->realUid() != RealUser)
        return 12;
    if (platform::ProcessWatch::realUidOf(target) != RealUser)
        return 13;
    return 0;
}

TEST_F(MixedUserChild, TheRealUserComesFromThePidfd)
{
    const auto watch = platform::ProcessWatch::open(m_child);
    ASSERT_TRUE(watch);
    EXPECT_EQ(watch->realUid(), RealUser) << "the real user, not the effective root";
    EXPECT_EQ(platform::ProcessWatch::realUidOf(m_child), RealUser);
}

TEST_F(MixedUserChild, ARefusedRequestFallsBackToTheStatusFile)
{
    const pid_t prober = ::fork();
    ASSERT_GE(prober, 0);
    if (prober == 0)
        ::_exit(probeWithTheRequestRefused(m_child));
    int status = 0;
    ASSERT_EQ(::waitpid(prober, &status, 0), prober);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no filter, 11: request not refused, 12/13: wrong or no user";
}

TEST_F(MixedUserChild, AnEndedProcessHasNoTrustedOwnerButAnUnreapedOneStillAnswersById)
{
    const auto watch = platform::ProcessWatch::open(m_child);
    ASSERT_TRUE(watch);
    ::kill(m_child, SIGKILL);
    ASSERT_TRUE(watch->waitForEnd(std::chrono::seconds(10)));
    EXPECT_EQ(watch->realUid(), std::nullopt);
    EXPECT_EQ(platform::ProcessWatch::realUidOf(m_child), RealUser) << "not reaped yet";
    ::waitpid(m_child, nullptr, 0);
    const pid_t reaped = m_child;
    m_child = 0;
    EXPECT_EQ(platform::ProcessWatch::realUidOf(reaped), std::nullopt);
    EXPECT_EQ(watch->realUid(), std::nullopt);
}

} // namespace
