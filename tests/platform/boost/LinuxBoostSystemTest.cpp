// The boost's system calls against fake sysfs and proc trees and a fake
// power-profiles tool; the machine's own settings are never changed.
#include "boost/LinuxBoostSystem.h"

#include "SpawnedProgram.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Creates the parent folders first, since an output stream makes none. The stream is a temporary
// that closes at the end of its statement, so the content is in the file before the next call
// reads it.
void writeFile(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << content;
}

// Gives the first line without its newline, which lets a test compare a value written as
// "powersave\n" or without a line end. A missing file gives an empty string.
std::string readFile(const fs::path& path)
{
    std::ifstream file(path);
    std::string content;
    std::getline(file, content);
    return content;
}

class FakeSys : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    fs::path sys() const { return m_folder.path() / "sys"; }
    fs::path proc() const { return m_folder.path() / "proc"; }
    fs::path cpu(int n) const { return sys() / "devices/system/cpu" / ("cpu" + std::to_string(n)); }

    // The default tool path names no program, so a test that passes none sees what the fake sysfs
    // and proc trees alone lead to.
    platform::LinuxBoostSystem system(const std::string& tool = "/nonexistent-tool") const
    {
        return platform::LinuxBoostSystem({proc().string(), sys().string(), tool});
    }

    // A power-profiles tool that keeps its profile in a file; "get" fails when broken.
    std::string tool(const std::string& profile, bool broken = false) const
    {
        const fs::path state = m_folder.path() / "profile";
        writeFile(state, profile);
        const fs::path script = m_folder.path() / "powerprofilesctl";
        // "get" prints the state file and "set" overwrites it with its second argument, without a
        // newline. When broken, the early exit stands before the case, so "set" fails as well and
        // the state file keeps its content.
        writeFile(script, "#!/bin/sh\n" + std::string(broken ? "exit 1\n" : "")
                + "case \"$1\" in get) cat '" + state.string() + "';; set) printf %s \"$2\" > '" + state.string()
                + "';; *) exit 2;; esac\n");
        ::chmod(script.c_str(), 0755);
        return script.string();
    }
    std::string toolProfile() const { return readFile(m_folder.path() / "profile"); }

private:
    TemporaryFolder m_folder;
};

TEST_F(FakeSys, CoreClassesFromCapacities)
{
    writeFile(cpu(0) / "cpu_capacity", "512\n");
    writeFile(cpu(1) / "cpu_capacity", "1024\n");
    writeFile(cpu(2) / "cpu_capacity", "1024\n");
    const auto classes = system().cpuClasses();
    // The class is a rank among the capacities found, not the capacity itself: 512 is the lowest
    // and gives 0, while both cores with 1024 share 1.
    ASSERT_EQ(classes.size(), 3u);
    EXPECT_EQ(classes[0].efficiencyClass, 0);
    EXPECT_EQ(classes[1].efficiencyClass, 1);
    EXPECT_EQ(classes[2].efficiencyClass, 1);
}

TEST_F(FakeSys, CoreClassesFromHybridLists)
{
    // The cores exist but have no capacity files, so the two lists are all that tells them apart.
    for (int n = 0; n < 4; ++n)
        fs::create_directories(cpu(n));
    // The range "2-3" stands for cores 2 and 3, which rank above the cores of the other list:
    // class 1 against class 0.
    writeFile(sys() / "devices/cpu_core/cpus", "2-3\n");
    writeFile(sys() / "devices/cpu_atom/cpus", "0-1\n");
    const auto classes = system().cpuClasses();
    ASSERT_EQ(classes.size(), 4u);
    EXPECT_EQ(classes[0].efficiencyClass, 0);
    EXPECT_EQ(classes[3].efficiencyClass, 1);
    EXPECT_EQ(classes[3].id, 3u);
}

TEST_F(FakeSys, OneClassWhenNothingTellsCoresApart)
{
    fs::create_directories(cpu(0));
    fs::create_directories(cpu(1));
    // One core has no capacity and the other has one that is no number. Neither may split the
    // cores into classes, yet both must still be listed.
    writeFile(cpu(1) / "cpu_capacity", "garbage");
    const auto classes = system().cpuClasses();
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[0].efficiencyClass, classes[1].efficiencyClass);
}

TEST_F(FakeSys, GovernorsServeAsThePlanAndComeBackCoreByCore)
{
    writeFile(cpu(0) / "cpufreq/scaling_governor", "powersave\n");
    writeFile(cpu(1) / "cpufreq/scaling_governor", "schedutil\n");
    auto fake = system();
    const auto before = fake.activePowerPlan();
    ASSERT_TRUE(before);
    // Governors that differ are joined with commas in core order. When all cores agree the plan is
    // the single name, as after the switch to "performance" below.
    EXPECT_EQ(*before, "powersave,schedutil");
    ASSERT_TRUE(fake.activatePowerPlan("performance"));
    EXPECT_EQ(fake.activePowerPlan(), "performance");
    // The joined text is accepted as a plan and taken apart again, so its first part goes to core
    // 0 and its second to core 1. Writing one name to every core would lose the difference.
    ASSERT_TRUE(fake.activatePowerPlan(*before));
    EXPECT_EQ(readFile(cpu(0) / "cpufreq/scaling_governor"), "powersave");
    EXPECT_EQ(readFile(cpu(1) / "cpufreq/scaling_governor"), "schedutil");
}

TEST_F(FakeSys, ThePowerToolWinsWhileItAnswers)
{
    writeFile(cpu(0) / "cpufreq/scaling_governor", "powersave\n");
    auto fake = system(tool("balanced"));
    EXPECT_EQ(fake.activePowerPlan(), "balanced");
    ASSERT_TRUE(fake.activatePowerPlan("performance"));
    EXPECT_EQ(toolProfile(), "performance");
    // The untouched governor shows that the plan went through the tool alone, not through both
    // ways.
    EXPECT_EQ(readFile(cpu(0) / "cpufreq/scaling_governor"), "powersave");
}

TEST_F(FakeSys, ABrokenToolFallsBackToGovernorsAndNothingMeansNoPlan)
{
    auto broken = system(tool("balanced", true));
    // There is no governor file yet, so with the tool failing neither source can give a plan or
    // take one.
    EXPECT_EQ(broken.activePowerPlan(), std::nullopt);
    EXPECT_FALSE(broken.activatePowerPlan("performance"));
    // The same object finds a governor written after it was built, so the choice of source cannot
    // be fixed at construction.
    writeFile(cpu(0) / "cpufreq/scaling_governor", "ondemand\n");
    EXPECT_EQ(broken.activePowerPlan(), "ondemand");
}

TEST_F(FakeSys, MemoryFromMeminfo)
{
    writeFile(proc() / "meminfo", "MemTotal:       8000000 kB\nMemFree:  100 kB\nMemAvailable:   2000000 kB\n");
    const auto figures = system().memory();
    EXPECT_EQ(figures.total, 8000000ull * 1024);
    EXPECT_EQ(figures.available, 2000000ull * 1024);
    // Used memory is 8000000 - 2000000 = 6000000 kB, and 6000000 / 8000000 is 75 percent. MemFree
    // plays no part: counting with its 100 kB would give a load near 100.
    EXPECT_EQ(figures.load, 75u);
}

TEST_F(FakeSys, UnreadableOrOddMeminfoGivesZeros)
{
    EXPECT_EQ(system().memory().total, 0u);
    // More available than total would make the used share negative, which wraps in unsigned
    // arithmetic. Such figures count as unreadable, and the total is zero too.
    writeFile(proc() / "meminfo", "MemTotal: 100 kB\nMemAvailable: 200 kB\n");
    EXPECT_EQ(system().memory().total, 0u);
    writeFile(proc() / "meminfo", "MemTotal: x kB\nMemAvailable: 2 kB\n");
    EXPECT_EQ(system().memory().load, 0u);
}

TEST(LinuxBoostSystem, EveryProcessIsAlreadyExemptAndThrottlingIsRefused)
{
    // Built without paths, so this object works on the running system. The calls below either read
    // or are expected to be refused.
    platform::LinuxBoostSystem machine;
    EXPECT_FALSE(machine.throttlesProcesses());
    const auto own = static_cast<std::uint32_t>(::getpid());
    const auto state = machine.throttling(own);
    ASSERT_TRUE(state);
    // Both bits of 0x5 are set in the control mask while the state mask is zero, and this pair is
    // how an exempt process reads.
    EXPECT_EQ(state->controlMask & 0x5u, 0x5u);
    EXPECT_EQ(state->stateMask, 0u);
    EXPECT_FALSE(machine.setThrottling(own, {0x1, 0x1}));
    EXPECT_FALSE(machine.purgeStandby());
    EXPECT_FALSE(machine.flushFileCache());
    // The counters count attempts: both calls above returned false and still raised them to 1.
    EXPECT_EQ(machine.purgeCalls(), 1);
    EXPECT_EQ(machine.flushCalls(), 1);
    EXPECT_FALSE(machine.enablePrivilege("SeNoSuchPrivilege"));
}

TEST(LinuxBoostSystem, AnEndedProcessGivesNothing)
{
    TemporaryFolder folder;
    pid_t ended = 0;
    {
        // The child lives only in this inner scope, so the calls below get the number of a process
        // that has ended. The pid must be copied out before the scope closes.
        SpawnedProgram child("/bin/sleep", folder.path(), "sleeper", {"sleeper", "30"});
        ASSERT_TRUE(child.isRunning());
        ended = child.pid();
    }
    platform::LinuxBoostSystem machine;
    const auto pid = static_cast<std::uint32_t>(ended);
    EXPECT_EQ(machine.creationTime(pid), std::nullopt);
    EXPECT_FALSE(machine.scheduling(pid).has_value());
    EXPECT_EQ(machine.realUid(pid), std::nullopt);
    EXPECT_EQ(machine.throttling(pid), std::nullopt);
    // The thread count comes from the caller and may be out of date. Whatever it says, an ended
    // process must not be reported as set.
    for (const std::uint32_t threads : {0u, 1u, 4u}) {
        const platform::PriorityOutcome outcome = machine.setPriorities(pid, {5, (2 << 13) | 7, threads});
        EXPECT_FALSE(outcome.nice || outcome.ioPriority) << threads << " threads told";
    }
    EXPECT_EQ(machine.pinThreads(pid, {0}), std::nullopt);
    EXPECT_EQ(machine.trim(pid), platform::TrimOutcome::Failed);
}

TEST(LinuxBoostSystem, ASingleThreadIsSetWithoutListingAndReadBackTogether)
{
    TemporaryFolder folder;
    SpawnedProgram child("/bin/sleep", folder.path(), "sleeper", {"sleeper", "30"});
    ASSERT_TRUE(child.isRunning());
    platform::LinuxBoostSystem machine;
    const auto pid = static_cast<std::uint32_t>(child.pid());
    const auto before = machine.scheduling(pid);
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->threads, 1u);
    // The combined reading and the single call must give the same creation time, or a process
    // could look like another one depending on which was asked.
    EXPECT_EQ(before->creationTime, machine.creationTime(pid));
    EXPECT_EQ(machine.realUid(pid), ::getuid());
    // Linux keeps the I/O class above bit 13 and the level below it: class 2 is best effort and 7
    // its lowest level, so the value is 16384 + 7 = 16391.
    const int lowIo = (2 << 13) | 7;
    // Raising the nice value and lowering the I/O level of one's own process need no privilege, so
    // this works for an ordinary user. The last 1 is the thread count read above.
    const platform::PriorityOutcome outcome = machine.setPriorities(pid, {15, lowIo, 1});
    EXPECT_TRUE(outcome.nice && outcome.ioPriority);
    EXPECT_EQ(machine.scheduling(pid)->nice, 15);
    EXPECT_EQ(machine.niceOf(pid), 15);
    EXPECT_EQ(machine.ioPriority(pid), lowIo);
}

} // namespace
