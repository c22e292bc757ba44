// The elevated start through stand-in launchers: one that refuses as the
// prompt's dismissal does, one that runs the program as the same user.
#include "desktop/ElevationLauncher.h"

#include "PkexecWords.h"
#include "SpawnedProgram.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using Outcome = platform::ElevationLauncher::Outcome;
using namespace std::chrono_literals;

class Launchers : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    // Writes a shell script into the test's folder and returns its path. The temporary stream
    // closes at the end of its statement, so the text is complete before the file is made
    // executable and run.
    std::string script(const std::string& name, const std::string& body) const
    {
        const auto path = m_folder.path() / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        ::chmod(path.c_str(), 0755);
        return path.string();
    }

    platform::ElevationLauncher through(const std::string& launcher) const
    {
        return platform::ElevationLauncher({launcher, false});
    }

    std::string folder() const { return m_folder.path().string(); }

private:
    TemporaryFolder m_folder;
};

TEST_F(Launchers, DismissalAndFailedAuthorisationAreRefusals)
{
    const std::string program = script("program", "exit 0");
    EXPECT_EQ(through(script("dismiss", "exit 126")).run(program, {}, 5000ms).outcome, Outcome::Refused);
    EXPECT_EQ(through(script("fail", "exit 127")).run(program, {}, 5000ms).outcome, Outcome::Refused);
}

// The launcher's words on its standard error say which refusal it was.
TEST_F(Launchers, ARefusalSaysWhatTheLauncherSaid)
{
    const std::string program = script("program", "exit 0");
    const auto refusalOf = [&](const char* name, int code, const char* words) {
        return through(script(name, PkexecWords::refusingScript(code, words))).run(program, {}, 5000ms);
    };
    // Three kinds of refusal share exit code 127 in this test, so the words must tell them apart.
    const auto wrong = refusalOf("wrong-password", 127, PkexecWords::NotAuthorised);
    EXPECT_EQ(wrong.outcome, Outcome::Refused);
    EXPECT_EQ(wrong.refusal.kind, platform::ElevationRefusal::Kind::NotAuthorised);
    EXPECT_EQ(refusalOf("no-agent", 127, PkexecWords::NoAgentNoTerminal).refusal.kind,
              platform::ElevationRefusal::Kind::NoAgent);
    const auto noBus = refusalOf("no-bus", 127, PkexecWords::NoBus);
    EXPECT_EQ(noBus.refusal.kind, platform::ElevationRefusal::Kind::Failed);
    EXPECT_EQ(noBus.refusal.reason, PkexecWords::NoBusReason);
    EXPECT_EQ(refusalOf("dismissed", 126, PkexecWords::Dismissed).refusal.kind,
              platform::ElevationRefusal::Kind::Dismissed);
}

// The program shares the launcher's standard error: a program that writes
// more than a pipe holds still ends, its words read as it writes them.
TEST_F(Launchers, AProgramThatSaysMuchIsNotHeldUp)
{
    // Sends 300000 letters to standard error, well over the 65536 bytes a Linux pipe usually
    // holds. Unread, they would block the script before its exit 5, and the wait would run out.
    const std::string program = script("talkative", "head -c 300000 /dev/zero | tr '\\0' x >&2; exit 5");
    const auto run = through(script("same-user", "exec \"$@\"")).run(program, {}, 10000ms);
    EXPECT_EQ(run.outcome, Outcome::Finished);
    EXPECT_EQ(run.exitCode, 5);
}

TEST_F(Launchers, TheProgramRunsWithItsArgumentsWhole)
{
    const std::string out = folder() + "/out";
    // printf repeats its format for each argument, so the bars mark where one ends. Passing the
    // arguments through a shell again would split "a b", strip the quotes or expand $HOME.
    const std::string program = script("program", "printf '%s|' \"$@\" > '" + out + "'; exit 3");
    const auto run = through(script("same-user", "exec \"$@\"")).run(program, {"a b", "\"q\"", "$HOME;"}, 5000ms);
    EXPECT_EQ(run.outcome, Outcome::Finished);
    EXPECT_EQ(run.exitCode, 3);
    std::ifstream file(out);
    std::string content;
    std::getline(file, content);
    EXPECT_EQ(content, "a b|\"q\"|$HOME;|");
}

TEST_F(Launchers, ADirectStartAsRootIsNoRefusal)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a direct start needs root";
    // No such launcher exists, so the program can have run only directly. Through a launcher 126
    // would read as a dismissal; here it is the program's own code.
    const platform::ElevationLauncher direct({"/nonexistent-launcher", true});
    const auto run = direct.run(script("program", "exit 126"), {}, 5000ms);
    EXPECT_EQ(run.outcome, Outcome::Finished);
    EXPECT_EQ(run.exitCode, 126);
}

TEST_F(Launchers, ARelativeProgramOrAMissingLauncherNeverStarts)
{
    // Here the launcher works but the program's path is not absolute; in the next check the path
    // is good and the launcher is absent.
    EXPECT_EQ(through(script("same-user", "exec \"$@\"")).run("program", {}, 1000ms).outcome, Outcome::NotStarted);
    EXPECT_EQ(through(folder() + "/absent").run(script("program", "exit 0"), {}, 1000ms).outcome, Outcome::NotStarted);
}

TEST_F(Launchers, AProgramStillRunningIsLeftRunningAndCanBeWaitedForAgain)
{
    const auto launcher = through(script("same-user", "exec \"$@\""));
    const auto process = launcher.start(script("slow", "sleep 0.3; exit 4"), {});
    ASSERT_TRUE(process);
    // A wait of zero just asks how things stand. It must leave the process usable, since the same
    // one is waited for again below and still has its exit code 4 to give.
    EXPECT_EQ(platform::ElevationLauncher::wait(*process, 0ms).outcome, Outcome::Running);
    const auto done = platform::ElevationLauncher::wait(*process, 10000ms);
    EXPECT_EQ(done.outcome, Outcome::Finished);
    EXPECT_EQ(done.exitCode, 4);
}

} // namespace

namespace {

TEST_F(Launchers, ARunThatOutlastsItsWaitIsReapedWhenItEnds)
{
    const std::string pidFile = folder() + "/pid";
    // The test does no waiting of its own after this, so the reaping has to come from the
    // launcher's side.
    const auto run = through(script("same-user", "exec \"$@\""))
                         .run(script("slow", "echo $$ > '" + pidFile + "'; sleep 0.2"), {}, 0ms);
    EXPECT_EQ(run.outcome, Outcome::Running);
    std::string pid;
    // Polls for about five seconds, 500 times 10 ms: the shell creates the file before echo writes
    // to it, so it may be absent or empty at first.
    for (int i = 0; i < 500 && pid.empty(); ++i) {
        std::ifstream(pidFile) >> pid;
        ::usleep(10000);
    }
    ASSERT_FALSE(pid.empty());
    // Unreaped, the ended program would stay in the process table as a zombie.
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
        gone = !std::filesystem::exists("/proc/" + pid);
        ::usleep(10000);
    }
    EXPECT_TRUE(gone);
}

} // namespace
