#include "processes/ProgramNameWalk.h"
#include "processes/ProgramNames.h"
#include "FakeProc.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using fakeproc::writeFile;

namespace {

using Names = std::map<std::uint32_t, std::string>;

class ProgramNameWalkRules : public fakeproc::FakeProc {
protected:
    static Names namesOf(const std::vector<platform::ProgramName>& programs)
    {
        Names names;
        for (const platform::ProgramName& program : programs)
            names.emplace(program.pid, program.exeName);
        return names;
    }

    Names walk(platform::ProgramNameWalk& walk) const { return namesOf(walk.walk()); }

    void runProgram(std::uint32_t pid, const std::string& image) { add({.pid = pid, .exe = image}); }

    // The process replaces its program (exec): same pid, same folder.
    void reexecute(std::uint32_t pid, const std::string& image) const
    {
        const fs::path link = root() / std::to_string(pid) / "exe";
        fs::remove(link);
        fs::create_symlink(image, link);
    }

    // Another process takes the pid of one that ended: a new folder. The old
    // one goes only after the new one exists, so the two cannot share an inode.
    void reusePid(std::uint32_t pid, const std::string& image)
    {
        const fs::path old = root() / (std::to_string(pid) + ".ended");
        fs::rename(root() / std::to_string(pid), old);
        runProgram(pid, image);
        fs::remove_all(old);
    }

    void end(std::uint32_t pid) const { fs::remove_all(root() / std::to_string(pid)); }

    // Exited, not yet reaped: the folder stays, image and command line are gone.
    void becomeZombie(std::uint32_t pid) const
    {
        fs::remove(root() / std::to_string(pid) / "exe");
        writeFile(root() / std::to_string(pid) / "cmdline", "");
    }
};

} // namespace

TEST_F(ProgramNameWalkRules, NamesEveryProcessAsTheOneShotListDoes)
{
    runProgram(70, "/opt/game/cs2");
    add({.pid = 71, .exe = "/usr/bin/wine64-preloader", .arguments = {"Z:\\games\\Game.exe", "-dx12"}});
    add({.pid = 72, .name = "Game.exe", .arguments = {"Z:\\games\\Game.exe", "-x"}});
    add({.pid = 73, .name = "kworker/0:1", .flags = 0x208040});
    add({.pid = 74, .name = "zombie"});
    writeFile(root() / "self" / "comm", "cs2\n");
    writeFile(root() / "uptime", "1.0 2.0\n");
    fs::create_directories(root() / "0123");

    platform::ProgramNameWalk names(root().string());
    const Names expected{{70, "cs2"}, {71, "Game.exe"}, {72, "Game.exe"}};
    EXPECT_EQ(walk(names), expected);
    EXPECT_EQ(walk(names), expected) << "the same again from what the first walk read";
    EXPECT_EQ(namesOf(platform::listProgramNames(root().string())), expected);
}

TEST_F(ProgramNameWalkRules, ReadsNewPidsAtOnceAndDropsVanishedOnes)
{
    runProgram(10, "/usr/bin/a");
    runProgram(11, "/usr/bin/b");
    platform::ProgramNameWalk names(root().string());
    EXPECT_EQ(walk(names), (Names{{10, "a"}, {11, "b"}}));

    end(10);
    runProgram(5, "/usr/bin/c");
    runProgram(12, "/usr/bin/d");
    EXPECT_EQ(walk(names), (Names{{5, "c"}, {11, "b"}, {12, "d"}}));
}

TEST_F(ProgramNameWalkRules, ReadsAReusedPidAgainAtOnce)
{
    runProgram(10, "/usr/bin/shell");
    platform::ProgramNameWalk names(root().string());
    EXPECT_EQ(walk(names), (Names{{10, "shell"}}));

    reusePid(10, "/opt/game/cs2");
    EXPECT_EQ(walk(names), (Names{{10, "cs2"}}));
}

// The processes of the first walk keep their names until their turn: one
// in four a walk here, so every one is read again within four walks and no
// walk reads them all.
TEST_F(ProgramNameWalkRules, ReadsKnownProcessesAgainOnlyInTurnAndWithinTheRefreshWalks)
{
    constexpr std::uint32_t RefreshWalks = 4;
    for (std::uint32_t pid = 10; pid < 18; ++pid)
        runProgram(pid, "/usr/bin/launcher");
    platform::ProgramNameWalk names(root().string(), RefreshWalks);
    walk(names);

    for (std::uint32_t pid = 10; pid < 18; ++pid)
        reexecute(pid, "/opt/game/cs2");
    for (std::uint32_t round = 1; round <= RefreshWalks; ++round) {
        const Names seen = walk(names);
        const auto renamed = std::count_if(seen.begin(), seen.end(), [](const auto& item) { return item.second == "cs2"; });
        EXPECT_EQ(static_cast<std::uint32_t>(renamed), 2 * round) << "after walk " << round;
    }
}

// A process that appeared while walking is read again at its next walk, then
// after 2, 4 and 8 walks, and from then on every refreshWalks walks.
TEST_F(ProgramNameWalkRules, ReadsAYoungProcessAgainSoonThenLessOften)
{
    constexpr std::uint32_t RefreshWalks = 10;
    runProgram(10, "/usr/bin/a");
    platform::ProgramNameWalk names(root().string(), RefreshWalks);
    walk(names);

    runProgram(40, "/usr/bin/launcher");
    std::vector<int> readAtAge;
    std::string last;
    for (int age = 0; age <= 36; ++age) {
        // A new program before every walk: the name shows when it was read.
        reexecute(40, "/opt/game/program" + std::to_string(age));
        const std::string name = walk(names).at(40);
        if (name != last)
            readAtAge.push_back(age);
        last = name;
    }
    EXPECT_EQ(readAtAge, (std::vector<int>{0, 1, 3, 7, 15, 25, 35}));
}

TEST_F(ProgramNameWalkRules, LeavesOutKernelThreadsAndZombies)
{
    runProgram(70, "/opt/game/cs2");
    add({.pid = 2, .name = "kthreadd", .flags = 0x208040});
    add({.pid = 74, .name = "zombie"});
    platform::ProgramNameWalk names(root().string(), 2);
    EXPECT_EQ(walk(names), (Names{{70, "cs2"}}));

    runProgram(80, "/opt/game/cs2");
    EXPECT_EQ(walk(names), (Names{{70, "cs2"}, {80, "cs2"}}));
    becomeZombie(80);
    EXPECT_EQ(walk(names), (Names{{70, "cs2"}})) << "a young process is read again at its next walk";

    becomeZombie(70);
    walk(names);
    EXPECT_EQ(walk(names), Names{}) << "within the refresh walks";
}

TEST_F(ProgramNameWalkRules, AMissingProcessTableIsEmptyUntilItCanBeListed)
{
    const fs::path later = root().parent_path() / "later";
    platform::ProgramNameWalk names(later.string());
    EXPECT_EQ(walk(names), Names{});

    runProgram(10, "/usr/bin/a");
    fs::rename(root(), later);
    EXPECT_EQ(walk(names), (Names{{10, "a"}}));
}
