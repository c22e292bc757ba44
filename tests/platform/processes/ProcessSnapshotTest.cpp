/*
 * Checks what is read about processes: the full snapshot, the reading of one process, the lighter
 * list of names, and scheduling, owner and creation time. Tests on FakeProc write their own
 * process table, so broken and rare entries can be laid out exactly. Tests on LiveProcesses start
 * renamed copies of a system program and compare the readings with what the kernel reports.
 * Several tests ask for the same fact in two ways, because names and creation times have to agree
 * between the functions.
 */
#include "processes/ExecutableName.h"
#include "processes/ProcessSnapshot.h"
#include "processes/ProgramNames.h"
#include "FakeProc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::ProcessEntry;
using fakeproc::FakeProc;
using fakeproc::pages;
using fakeproc::writeFile;

namespace {

// Start times are counted in clock ticks since boot. Multiplying before dividing keeps the
// fraction: at 100 ticks per second, 777 ticks are 7.77 s.
std::chrono::nanoseconds ticks(unsigned long long count)
{
    const auto perSecond = static_cast<unsigned long long>(::sysconf(_SC_CLK_TCK));
    return std::chrono::nanoseconds(count * 1'000'000'000ULL / perSecond);
}

} // namespace

TEST_F(FakeProc, ReadsEveryFieldOfAPlainProcess)
{
    // The file really exists and its path is canonical, so the path reported can be compared with
    // it as text.
    const std::string image = existing("bin/cs2");
    add({.pid = 4242, .name = "cs2", .parentPid = 77, .startTicks = 123456, .residentPages = 300, .exe = image,
         .arguments = {"./cs2"}});

    const auto list = snapshot();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].pid, 4242u);
    EXPECT_EQ(list[0].parentPid, 77u);
    EXPECT_EQ(list[0].exeName, "cs2");
    EXPECT_EQ(list[0].imagePath, image);
    EXPECT_EQ(list[0].creationTime, ticks(123456));
    EXPECT_EQ(list[0].workingSetBytes, pages(300));
}

TEST_F(FakeProc, SkipsWhatIsNoProcessAndKeepsPidOrder)
{
    // Added in the wrong order on purpose. As text "30" would also sort before "9", so the
    // expected 9, 30 proves that pids are ordered as numbers.
    add({.pid = 30, .exe = "/usr/bin/b", .arguments = {"b"}});
    add({.pid = 9, .exe = "/usr/bin/a", .arguments = {"a"}});
    add({.pid = 2, .name = "kthreadd", .flags = 0x208040});               // kernel thread
    add({.pid = 12, .name = "kworker/0:1-events", .flags = 0x4208060});   // kernel thread
    writeFile(root() / "15" / "stat", "15 (broken) S");                    // cut short
    writeFile(root() / "16" / "stat", "16 (gone) S 1 1 1 0 -1 x 0 0 0 0 1 2 0 0 20 0 1 0 y 1 z\n"); // not numbers
    fs::create_directories(root() / "17");                                 // ended: no files left
    // A folder whose name is not a number, and below it a plain file, as the real /proc has among
    // its processes.
    fs::create_directories(root() / "self");
    writeFile(root() / "uptime", "1.0 2.0\n");

    const auto list = snapshot();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].pid, 9u);
    EXPECT_EQ(list[1].pid, 30u);
}

// The stat line begins `50 (a) b (c) S 49`. Ending the name at its first closing parenthesis would
// take `b` for the state and shift every later field, so the end has to be the last one.
TEST_F(FakeProc, CommandNameWithBlanksAndParenthesesDoesNotShiftTheFields)
{
    add({.pid = 50, .name = "a) b (c", .parentPid = 49, .startTicks = 999, .residentPages = 7,
         .exe = "/opt/odd/a) b (c", .arguments = {"/opt/odd/a) b (c"}});
    const auto list = snapshot();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].parentPid, 49u);
    EXPECT_EQ(list[0].creationTime, ticks(999));
    EXPECT_EQ(list[0].workingSetBytes, pages(7));
    EXPECT_EQ(list[0].exeName, "a) b (c");
}

// None of the three has an image link. The first is named by its Windows argument, the second by
// its short name because its arguments were rewritten, and the third has nothing but the short
// name.
TEST_F(FakeProc, UnreadableImageIsNamedAsFarAsPossible)
{
    add({.pid = 60, .name = "Game.exe", .arguments = {"Z:\\games\\Game.exe", "-x"}});
    add({.pid = 61, .name = "sshd", .arguments = {"sshd: u@pts/0"}});
    add({.pid = 62, .name = "zombie"});

    const auto list = snapshot();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].exeName, "Game.exe");
    EXPECT_EQ(list[1].exeName, "sshd");
    EXPECT_EQ(list[2].exeName, "zombie");
    for (const ProcessEntry& entry : list)
        EXPECT_EQ(entry.imagePath, "") << entry.exeName;
}

// The kernel adds ` (deleted)` to the link target once the file is removed or replaced, as an
// update of a running program does. Neither the path nor the name may keep it.
TEST_F(FakeProc, ReplacedImageLosesTheDeletedMark)
{
    add({.pid = 70, .name = "steam", .exe = "/home/u/.steam/ubuntu12_32/steam (deleted)", .arguments = {"steam"}});
    const auto list = snapshot();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].imagePath, "/home/u/.steam/ubuntu12_32/steam");
    EXPECT_EQ(list[0].exeName, "steam");
}

TEST_F(FakeProc, WindowsProgramPathIsFoundThroughThePrefixDrives)
{
    const std::string onDriveC = existing("prefix/drive_c/Riot Games/VALORANT/VALORANT.exe");
    const std::string onDriveZ = existing("library/steamapps/common/Apex/r5apex.exe");
    const std::string inFolder = existing("cwd/Game/game.exe");
    fs::create_directories(files() / "prefix" / "dosdevices");
    // A relative link is resolved from the folder it lies in, so `../drive_c` leads from
    // dosdevices to the prefix's own drive_c.
    fs::create_symlink("../drive_c", files() / "prefix" / "dosdevices" / "c:");
    fs::create_symlink("/", files() / "prefix" / "dosdevices" / "z:");
    const std::string prefix = "WINEPREFIX=" + (files() / "prefix").string();
    // Turns the canonical path into what Wine would pass: /a/b.exe becomes Z:\a\b.exe.
    std::string zPath = "Z:" + onDriveZ;
    std::replace(zPath.begin(), zPath.end(), '/', '\\');

    const std::string loader = "/usr/lib/wine/wine64-preloader";
    add({.pid = 80, .exe = loader, .arguments = {"C:\\Riot Games\\VALORANT\\VALORANT.exe"}, .environment = {prefix}});
    add({.pid = 81, .exe = loader, .arguments = {zPath}, .environment = {prefix}});
    add({.pid = 82, .exe = loader, .arguments = {zPath}}); // prefix unknown: Z: is the root
    // A path without a drive is looked up from the process's working folder, which is why this one
    // has a cwd link.
    add({.pid = 83, .exe = loader, .arguments = {"Game\\game.exe"}, .cwd = (files() / "cwd").string()});
    add({.pid = 84, .exe = loader, .arguments = {"C:\\Missing\\gone.exe"}, .environment = {prefix}});
    add({.pid = 85, .exe = loader, .arguments = {"D:\\Other\\game.exe"}}); // unknown drive, unknown prefix
    add({.pid = 86, .exe = loader, .arguments = {"wine64-preloader"}});

    const auto list = snapshot();
    // The lookups below dereference find() directly, so a missing process has to stop the test
    // here.
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(find(list, 80)->imagePath, onDriveC);
    EXPECT_EQ(find(list, 80)->exeName, "VALORANT.exe");
    EXPECT_EQ(find(list, 81)->imagePath, onDriveZ);
    EXPECT_EQ(find(list, 82)->imagePath, onDriveZ);
    EXPECT_EQ(find(list, 83)->imagePath, inFolder);
    EXPECT_EQ(find(list, 84)->imagePath, "") << "a path that names no file gives no image, never the loader";
    EXPECT_EQ(find(list, 84)->exeName, "gone.exe");
    // With neither a prefix nor a known drive, the path stays empty instead of being guessed.
    EXPECT_EQ(find(list, 85)->imagePath, "");
    EXPECT_EQ(find(list, 86)->imagePath, loader) << "a loader running no program is the program";
}

TEST_F(FakeProc, MissingProcessTableGivesAnEmptySnapshot)
{
    EXPECT_TRUE(platform::snapshotProcesses((root() / "absent").string()).empty());
    EXPECT_EQ(platform::readProcess(1, (root() / "absent").string()), std::nullopt);
}

// Against the live system: copies of a system program under game names.
class LiveProcesses : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    const fs::path& folder() const { return m_folder.path(); }

    // Takes a new snapshot on each call, so repeated calls see the process as it is then. The
    // entry is returned as a copy and outlives the list it came from.
    static std::optional<ProcessEntry> inSnapshot(pid_t pid)
    {
        for (ProcessEntry& entry : platform::snapshotProcesses()) {
            if (entry.pid == static_cast<std::uint32_t>(pid))
                return entry;
        }
        return std::nullopt;
    }

private:
    TemporaryFolder m_folder;
};

TEST_F(LiveProcesses, NativeCopyIsListedUnderItsOwnName)
{
    // The program sleeps for 300 s, far longer than the checks take, and stop() below ends it
    // early.
    SpawnedProgram game("/bin/sleep", folder(), "cs2", {"cs2", "300"});
    ASSERT_TRUE(game.isRunning());

    const auto entry = inSnapshot(game.pid());
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->exeName, "cs2");
    EXPECT_EQ(entry->imagePath, game.path().string());
    // The program was started from this process, so this process is its parent.
    EXPECT_EQ(entry->parentPid, static_cast<std::uint32_t>(::getpid()));
    // The kernel's resident-set figure is a per-CPU sum read approximately:
    // for a process this young it may not have caught up yet.
    std::uint64_t workingSet = entry->workingSetBytes;
    // Waits at most 100 times 10 ms, about one second, and stops at the first figure above zero.
    for (int attempt = 0; attempt < 100 && workingSet == 0; ++attempt) {
        ::usleep(10000);
        if (const auto later = inSnapshot(game.pid()))
            workingSet = later->workingSetBytes;
    }
    EXPECT_GT(workingSet, 0u);

    const auto again = platform::readProcess(static_cast<std::uint32_t>(game.pid()));
    ASSERT_TRUE(again.has_value());
    // A pid can be given to another process later, so the pid together with the creation time
    // tells whether it is still the same one.
    EXPECT_EQ(again->creationTime, entry->creationTime) << "the creation time names the process for later";
    const auto self = platform::readProcess(static_cast<std::uint32_t>(::getpid()));
    ASSERT_TRUE(self.has_value());
    // Equal is allowed, since both may have started within the same clock tick.
    EXPECT_LE(self->creationTime, entry->creationTime) << "the parent started first";
    EXPECT_EQ(entry->realUid, ::getuid()) << "whose process it is comes with it";
    EXPECT_EQ(self->realUid, ::getuid());

    // The entry is a copy, so its pid can still be asked about after the process is gone. Both the
    // single reading and the full walk have to miss it.
    game.stop();
    EXPECT_EQ(platform::readProcess(static_cast<std::uint32_t>(entry->pid)), std::nullopt);
    EXPECT_FALSE(inSnapshot(static_cast<pid_t>(entry->pid)).has_value());
}

TEST_F(LiveProcesses, WineLoaderCopyIsNamedAfterItsWindowsProgram)
{
    const fs::path windowsProgram = folder() / "Game Folder" / "Game.exe";
    fs::create_directories(windowsProgram.parent_path());
    // The program file has to exist, because an argument that names no file gives an empty image
    // path.
    writeFile(windowsProgram, "MZ");
    std::string zPath = "Z:" + windowsProgram.string();
    std::replace(zPath.begin(), zPath.end(), '/', '\\');

    // Wine puts the Windows program where the loader's name was.
    SpawnedProgram wine("/bin/sleep", folder(), "wine64-preloader", {zPath, "300"});
    ASSERT_TRUE(wine.isRunning());

    const auto entry = inSnapshot(wine.pid());
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->exeName, "Game.exe");
    EXPECT_EQ(entry->imagePath, fs::canonical(windowsProgram).string());
    EXPECT_EQ(platform::executableNameOf(static_cast<std::uint32_t>(wine.pid())), "Game.exe")
        << "the boost and capture get the same name for the same process";
}

TEST_F(FakeProc, RealUserAndCreationTimeFromTheirOwnFiles)
{
    add({.pid = 70, .startTicks = 777, .exe = "/usr/bin/a", .arguments = {"a"}});
    add({.pid = 71, .exe = "/usr/bin/b", .arguments = {"b"}});
    add({.pid = 72, .exe = "/usr/bin/c", .arguments = {"c"}});
    // The Uid line lists the real id first and the effective one second. With 1000 and 0 here,
    // taking the wrong column would give 0.
    writeFile(root() / "70" / "status", "Name:\ta\nUmask:\t0022\nUid:\t1000\t0\t0\t0\nGid:\t1\t1\t1\t1\n");
    writeFile(root() / "71" / "status", "Name:\tb\nUid:\tnobody\n");
    EXPECT_EQ(platform::processRealUid(70, root().string()), 1000u) << "the real id, not the effective one";
    EXPECT_EQ(platform::processRealUid(71, root().string()), std::nullopt) << "garbage";
    EXPECT_EQ(platform::processRealUid(72, root().string()), std::nullopt) << "no status file";
    EXPECT_EQ(platform::processRealUid(99, root().string()), std::nullopt) << "no process";
    EXPECT_EQ(platform::processCreationTime(70, root().string()), ticks(777));
    // No folder exists for pid 99, so an absent process gives no value rather than a time of zero.
    EXPECT_EQ(platform::processCreationTime(99, root().string()), std::nullopt);
}

// The light walk names every process as the snapshot does, and leaves out
// what holds no sockets: kernel threads and zombies (no image, no command
// line) and entries that are no process.
TEST_F(FakeProc, ProgramNamesAgreeWithTheSnapshotForProcessesThatCanHoldSockets)
{
    // An image without arguments is enough to be listed, and 72 below shows that arguments without
    // an image are enough too.
    add({.pid = 70, .name = "cs2", .exe = "/opt/game/cs2"});
    // The short name is the loader's, cut to 15 bytes, while the expected name comes from the
    // Windows argument.
    add({.pid = 71, .name = "wine64-preloade", .exe = "/usr/bin/wine64-preloader",
         .arguments = {"Z:\\games\\Game.exe", "-dx12"}});
    add({.pid = 72, .name = "Game.exe", .arguments = {"Z:\\games\\Game.exe", "-x"}});
    add({.pid = 73, .name = "kworker/0:1", .flags = 0x208040});
    add({.pid = 74, .name = "zombie"});
    // This has a readable name but no pid for a folder name, so it must not turn up in the list.
    writeFile(root() / "self" / "comm", "cs2\n");

    const auto snapshot = this->snapshot();
    std::vector<std::pair<std::uint32_t, std::string>> names;
    for (const platform::ProgramName& program : platform::listProgramNames(root().string()))
        names.emplace_back(program.pid, program.exeName);
    // The comparison must not depend on the order in which the folder was walked.
    std::sort(names.begin(), names.end());
    const std::vector<std::pair<std::uint32_t, std::string>> expected{{70, "cs2"}, {71, "Game.exe"}, {72, "Game.exe"}};
    EXPECT_EQ(names, expected);
    // Starts from the expected names, so the snapshot may hold more: the zombie, for one, is left
    // out of the light list only.
    for (const auto& [pid, name] : expected)
        EXPECT_EQ(find(snapshot, pid)->exeName, name) << pid;
}

TEST_F(FakeProc, ProgramNamesOfAMissingProcessTableAreEmpty)
{
    // A missing table is an empty result here too, not an exception.
    EXPECT_TRUE(platform::listProgramNames((root() / "missing").string()).empty());
}

namespace {

// Whole stat lines as the kernel writes them, each with its expected reading.
struct SchedulingCase {
    const char* what;
    std::string line;
    std::optional<platform::ProcessScheduling> expected;
};

// Nice, threads and policy are text, so a case can put something that is no number in their place.
// They land in fields 19, 20 and 41 of the line, and the start time, field 22, is fixed at 777.
std::string statLine(const std::string& name, const std::string& nice, const std::string& threads, const std::string& policy)
{
    return "80 (" + name + ") S 1 80 80 0 -1 4194560 90 0 0 0 3 1 0 0 20 " + nice + " " + threads + " 0 777 "
        + "2625536 250 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 3 0 " + policy + " 0 0 0\n";
}

} // namespace

TEST_F(FakeProc, SchedulingAndCreationTimeFromOneStatLine)
{
    // Policies 1 (FIFO) and 2 (round robin) count as real time, 0 and 3 do not. A line that cannot
    // be read in full gives no value at all: the one cut after field 24 still has good nice and
    // thread numbers, yet nothing is returned from it.
    const std::vector<SchedulingCase> cases{
        {"ordinary", statLine("sleep", "0", "1", "0"), platform::ProcessScheduling{ticks(777), 0, false, 1}},
        {"many threads, lowered", statLine("game", "10", "12", "0"), platform::ProcessScheduling{ticks(777), 10, false, 12}},
        {"FIFO", statLine("audio", "-5", "2", "1"), platform::ProcessScheduling{ticks(777), -5, true, 2}},
        {"round robin", statLine("rr", "0", "1", "2"), platform::ProcessScheduling{ticks(777), 0, true, 1}},
        {"batch is no real time", statLine("batch", "0", "1", "3"), platform::ProcessScheduling{ticks(777), 0, false, 1}},
        {"blanks and parentheses in the name", statLine("a) b (c", "3", "4", "0"),
            platform::ProcessScheduling{ticks(777), 3, false, 4}},
        {"nice not a number", statLine("x", "high", "1", "0"), std::nullopt},
        {"cut before the policy", "80 (x) S 1 80 80 0 -1 4194560 90 0 0 0 3 1 0 0 20 0 1 0 777 2625536 250\n",
            std::nullopt},
        {"no name", "80 x S 1", std::nullopt},
    };
    for (const SchedulingCase& c : cases) {
        // Every case overwrites the stat file of the same pid, which is the only file this process
        // has.
        writeFile(root() / "80" / "stat", c.line);
        const auto got = platform::processScheduling(80, root().string());
        // Once both sides agree on having a value, checking `got` alone makes it correct to
        // dereference `expected` below.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        if (!got)
            continue;
        EXPECT_EQ(got->creationTime, c.expected->creationTime) << c.what;
        EXPECT_EQ(got->nice, c.expected->nice) << c.what;
        EXPECT_EQ(got->realtime, c.expected->realtime) << c.what;
        EXPECT_EQ(got->threads, c.expected->threads) << c.what;
    }
    EXPECT_FALSE(platform::processScheduling(99, root().string()).has_value()) << "no process";
}

TEST_F(LiveProcesses, SchedulingAgreesWithTheKernelsOwnAnswers)
{
    std::promise<void> stop;
    // Blocks until the promise is set, so the process surely has two threads while it is being
    // read.
    std::thread second([done = stop.get_future()]() mutable { done.wait(); });
    const auto self = static_cast<std::uint32_t>(::getpid());
    const auto scheduling = platform::processScheduling(self);
    // Has to come before the join, which would otherwise wait for a thread that is never released.
    stop.set_value();
    second.join();
    ASSERT_TRUE(scheduling.has_value());
    EXPECT_EQ(scheduling->creationTime, platform::processCreationTime(self));
    // Id 0 means the caller here and in the calls below, so the kernel is asked about the same
    // process that was read.
    EXPECT_EQ(scheduling->nice, ::getpriority(PRIO_PROCESS, 0));
    EXPECT_EQ(scheduling->realtime, ::sched_getscheduler(0) == SCHED_FIFO || ::sched_getscheduler(0) == SCHED_RR);
    EXPECT_GE(scheduling->threads, 2u) << "this thread and the one waiting";

    // Root may hand a child a real-time policy and a lowered priority.
    if (::geteuid() != 0)
        return;
    SpawnedProgram child("/bin/sleep", folder(), "rt-sleeper", {"rt-sleeper", "30"});
    ASSERT_TRUE(child.isRunning());
    const sched_param priority{1};
    // A real-time policy does not erase the nice value, so the reading has to show both: real
    // time, and 7.
    ASSERT_EQ(::sched_setscheduler(child.pid(), SCHED_FIFO, &priority), 0);
    ASSERT_EQ(::setpriority(PRIO_PROCESS, static_cast<id_t>(child.pid()), 7), 0);
    // Read after both calls have succeeded, so neither change can be missed by timing.
    const auto realtime = platform::processScheduling(static_cast<std::uint32_t>(child.pid()));
    ASSERT_TRUE(realtime.has_value());
    EXPECT_TRUE(realtime->realtime);
    EXPECT_EQ(realtime->nice, 7);
    EXPECT_EQ(realtime->threads, 1u);
}
