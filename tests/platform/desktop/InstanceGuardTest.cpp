/*
 * Checks that a named guard has one holder at a time, within a process and between processes, and
 * that its name comes free however the holder lets go: by release, destruction, a new acquire,
 * exit or a kill. Most tests acquire a name with one guard and probe it with another, reading the
 * answer as the state of the name. A forked child plays the foreign holder, steered over two pipes
 * so that no step depends on timing. The last tests pin down how a scoped name maps to a socket
 * address and which names are turned down.
 */
#include "desktop/InstanceGuard.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using platform::InstanceGuard;
using Result = InstanceGuard::Result;

namespace {

const char* const Scopes[] = {"Global", "Local"};

// Unique to this test process, so parallel runs and other tests never meet.
std::string guardName(const std::string& scope, const std::string& tag)
{
    // For process 4321 and the tag "held", the Local name is Local\quorvel-test-4321-held.
    return scope + "\\quorvel-test-" + std::to_string(::getpid()) + "-" + tag;
}

// A child process that takes a guard and holds it until told to end.
class HolderProcess {
public:
    enum class End { Exit, Kill };

    // Returns what the child's acquire answered.
    Result start(const std::string& name)
    {
        // The child sends its answer as one byte over report, then blocks on hold. Each side
        // closes the ends it does not use; otherwise a read could wait forever for an end of file
        // held open by its own process.
        int report[2];
        int hold[2];
        if (::pipe2(report, O_CLOEXEC) != 0 || ::pipe2(hold, O_CLOEXEC) != 0)
            return Result::Failed;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(report[0]);
            ::close(hold[1]);
            // The child leaves through _exit, which runs no destructors, so in both endings it is
            // the kernel that must free the name, not the guard's own clean-up.
            InstanceGuard guard;
            const auto result = static_cast<char>(guard.acquire(name));
            ssize_t ignored = ::write(report[1], &result, 1);
            char byte;
            ignored = ::read(hold[0], &byte, 1); // until the parent closes its end
            (void)ignored;
            ::_exit(0);
        }
        ::close(report[1]);
        ::close(hold[0]);
        m_hold = hold[1];
        char result = static_cast<char>(Result::Failed);
        // A child that dies before answering closes the pipe, the read gives 0, and the start
        // counts as Failed.
        const bool reported = m_pid > 0 && ::read(report[0], &result, 1) == 1;
        ::close(report[0]);
        return reported ? static_cast<Result>(result) : Result::Failed;
    }

    // Ends the child and waits until the kernel has reaped it.
    void end(End how)
    {
        // Needs a child that start has forked: with m_pid at -1, kill would signal every process
        // it may reach. For Exit, closing m_hold is what wakes the child, so it has to come before
        // the wait.
        if (how == End::Kill)
            ::kill(m_pid, SIGKILL);
        ::close(m_hold);
        m_hold = -1;
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

    // A failed assertion can leave a test before it calls end; this keeps the child from outliving
    // it.
    ~HolderProcess()
    {
        if (m_pid > 0)
            end(End::Kill);
    }

private:
    pid_t m_pid = -1;
    int m_hold = -1;
};

} // namespace

TEST(InstanceGuard, SecondGuardOfTheSameNameFindsItHeld)
{
    for (const std::string scope : Scopes) {
        SCOPED_TRACE(scope);
        const std::string name = guardName(scope, "held");
        InstanceGuard first;
        InstanceGuard second;
        ASSERT_EQ(first.acquire(name), Result::Acquired);
        EXPECT_TRUE(first.isHeld());
        EXPECT_EQ(first.error(), 0);

        EXPECT_EQ(second.acquire(name), Result::AlreadyExists);
        EXPECT_FALSE(second.isHeld());
        // The error is the one bind gives for an address in use, and the failed attempt must leave
        // the first guard's hold untouched.
        EXPECT_EQ(second.error(), EADDRINUSE);
        EXPECT_TRUE(first.isHeld());
    }
}

TEST(InstanceGuard, ReleaseAndDestructionFreeTheName)
{
    for (const std::string scope : Scopes) {
        SCOPED_TRACE(scope);
        const std::string name = guardName(scope, "release");
        InstanceGuard first;
        ASSERT_EQ(first.acquire(name), Result::Acquired);
        first.release();
        EXPECT_FALSE(first.isHeld());

        {
            // The inner block ends the second guard without a release, so the third can succeed
            // only if destruction frees the name too.
            InstanceGuard second;
            EXPECT_EQ(second.acquire(name), Result::Acquired);
        }
        InstanceGuard third;
        EXPECT_EQ(third.acquire(name), Result::Acquired);
    }
}

TEST(InstanceGuard, AcquiringAgainLetsGoOfTheFormerName)
{
    const std::string former = guardName("Local", "former");
    const std::string latter = guardName("Local", "latter");
    InstanceGuard guard;
    ASSERT_EQ(guard.acquire(former), Result::Acquired);
    ASSERT_EQ(guard.acquire(latter), Result::Acquired);
    // The guard must not be stopped by its own hold: a repeat is Acquired, not AlreadyExists.
    EXPECT_EQ(guard.acquire(latter), Result::Acquired) << "taking the held name again";

    InstanceGuard other;
    EXPECT_EQ(other.acquire(former), Result::Acquired);
    EXPECT_EQ(other.acquire(latter), Result::AlreadyExists);
}

TEST(InstanceGuard, GlobalAndLocalScopesOfOneNameAreSeparateGuards)
{
    const std::string base = "quorvel-test-" + std::to_string(::getpid()) + "-scopes";
    InstanceGuard global;
    InstanceGuard local;
    EXPECT_EQ(global.acquire("Global\\" + base), Result::Acquired);
    EXPECT_EQ(local.acquire("Local\\" + base), Result::Acquired);
}

TEST(InstanceGuard, HolderThatEndsLeavesNothingBehind)
{
    const struct {
        const char* label;
        HolderProcess::End end;
    } cases[] = {
        {"exits", HolderProcess::End::Exit},
        {"killed", HolderProcess::End::Kill},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = guardName("Global", std::string("holder-") + c.label);
        HolderProcess holder;
        ASSERT_EQ(holder.start(name), Result::Acquired);

        InstanceGuard guard;
        EXPECT_EQ(guard.acquire(name), Result::AlreadyExists);
        // end returns after the child is reaped, so the next acquire cannot race with a holder
        // that is still dying.
        holder.end(c.end);
        EXPECT_EQ(guard.acquire(name), Result::Acquired);
    }
}

// A program the owner starts (the elevated helper, a browser) must not keep
// the guard alive after the owner has ended.
TEST(InstanceGuard, ExecutedChildDoesNotInheritTheGuard)
{
    const std::string name = guardName("Local", "exec");
    InstanceGuard guard;
    ASSERT_EQ(guard.acquire(name), Result::Acquired);

    // Both ends close in the child at exec, so the read below returns 0 at that moment. Until then
    // the forked child still shares the guard's descriptors, and releasing earlier would test the
    // fork instead of the exec.
    int execDone[2];
    ASSERT_EQ(::pipe2(execDone, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(execDone[1]);
    char byte;
    EXPECT_EQ(::read(execDone[0], &byte, 1), 0) << "exec closed the pipe";
    ::close(execDone[0]);
    // A failed exec would also close the pipe, by ending the child. A 0 from WNOHANG means that
    // the child is still running.
    ASSERT_EQ(::waitpid(child, nullptr, WNOHANG), 0) << "the child runs the program";

    // The child sleeps on, so the name can be free only if the program it runs holds no copy of
    // the guard.
    guard.release();
    InstanceGuard next;
    EXPECT_EQ(next.acquire(name), Result::Acquired);

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST(InstanceGuard, AbstractAddressPerScope)
{
    // A Unix socket path has 108 bytes, and an abstract one spends the first on a zero, which
    // leaves 107. The global prefix takes 21 of them, so 86 remain for the name; the longest uid
    // prefix takes 29, so 78 remain. One more character must give no address.
    const std::string maxGlobalBase(107 - std::string("quorvel.guard/global/").size(), 'g');
    const std::string maxLocalBase(107 - std::string("quorvel.guard/uid-4294967295/").size(), 'l');
    const struct {
        std::string name;
        uid_t uid;
        std::optional<std::string> address;
    } cases[] = {
        {"Global\\Quorvel-SingleInstance", 1000, "quorvel.guard/global/Quorvel-SingleInstance"},
        {"Global\\Quorvel-SingleInstance", 0, "quorvel.guard/global/Quorvel-SingleInstance"},
        {"Local\\Quorvel-SingleInstance", 1000, "quorvel.guard/uid-1000/Quorvel-SingleInstance"},
        {"Local\\Quorvel-SingleInstance", 1001, "quorvel.guard/uid-1001/Quorvel-SingleInstance"},
        {"Local\\Quorvel-SingleInstance", 0, "quorvel.guard/uid-0/Quorvel-SingleInstance"},
        {"Local\\a/../b", 5, "quorvel.guard/uid-5/a/../b"},
        {"Global\\" + maxGlobalBase, 0, "quorvel.guard/global/" + maxGlobalBase},
        {"Local\\" + maxLocalBase, 4294967295u, "quorvel.guard/uid-4294967295/" + maxLocalBase},
        // malformed
        {"Global\\" + maxGlobalBase + "x", 0, std::nullopt},
        {"Local\\" + maxLocalBase + "x", 4294967295u, std::nullopt},
        {"", 1000, std::nullopt},
        {"Quorvel-SingleInstance", 1000, std::nullopt},
        {"Global\\", 1000, std::nullopt},
        {"Local\\", 1000, std::nullopt},
        {"global\\Quorvel", 1000, std::nullopt},
        {"Global/Quorvel", 1000, std::nullopt},
        {"Session\\1\\Quorvel", 1000, std::nullopt},
        {"Local\\nested\\Quorvel", 1000, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " uid " + std::to_string(c.uid));
        // The uid counts in the Local scope alone: Global gives one address for 1000 and 0.
        // "a/../b" stays as written, since this is no file path. A prefix must match in case and
        // end in a backslash, and the rest may be neither empty nor hold another backslash.
        EXPECT_EQ(InstanceGuard::abstractAddress(c.name, c.uid), c.address);
    }
}

TEST(InstanceGuard, MalformedNameFailsAndHoldsNothing)
{
    const std::string held = guardName("Local", "malformed");
    const std::string malformed[] = {"", "Quorvel", "Local\\", "Global\\a\\b", "Local\\" + std::string(200, 'x')};
    for (const std::string& name : malformed) {
        SCOPED_TRACE(name);
        InstanceGuard guard;
        // Holding a good name first shows that a malformed one also costs the guard what it had.
        // The name is free again for each round because the previous round's guard holds nothing.
        ASSERT_EQ(guard.acquire(held), Result::Acquired);
        EXPECT_EQ(guard.acquire(name), Result::Failed);
        EXPECT_EQ(guard.error(), EINVAL);
        EXPECT_FALSE(guard.isHeld());
    }
}
