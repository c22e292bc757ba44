#pragma once

#include "boost/BoostSystem.h"

#include <atomic>
#include <string>

namespace platform {

// Where LinuxBoostSystem looks; tests point these at fixtures of their own.
struct BoostSystemPaths {
    std::string procRoot = "/proc";
    std::string sysRoot = "/sys";
    // The power-profiles tool; empty: the installed one, when there is one.
    std::string powerTool;
};

// The boost's system calls on this machine: /proc for processes, setpriority,
// ioprio and sched_setaffinity on every thread, the power-profiles tool or the
// cpufreq governors for the plan, sysfs for core classes, /proc/meminfo and
// process_madvise for memory. Linux throttles no process by itself
// (throttlesProcesses is false), so every process reads as already exempt and
// throttling is refused; the standby purge and the file-cache flush only
// count their calls and answer false.
class LinuxBoostSystem : public BoostSystem {
public:
    explicit LinuxBoostSystem(BoostSystemPaths paths = {});

    std::vector<ProcessEntry> snapshot() override;
    std::optional<std::chrono::nanoseconds> creationTime(std::uint32_t pid) override;
    std::optional<ProcessScheduling> scheduling(std::uint32_t pid) override;
    // Through a pidfd: the kernel's answer where it gives one, else the status file.
    std::optional<std::uint32_t> realUid(std::uint32_t pid) override;
    std::uint32_t ownPid() override;
    std::optional<int> niceOf(std::uint32_t pid) override;
    bool isRealtime(std::uint32_t pid) override;
    PriorityOutcome setPriorities(std::uint32_t pid, const PriorityChange& change) override;
    bool maySetNice(std::uint32_t pid, int nice) override;
    bool maySetAnyNice() override;
    std::optional<int> ioPriority(std::uint32_t pid) override;
    bool throttlesProcesses() override;
    std::optional<ThrottlingState> throttling(std::uint32_t pid) override;
    bool setThrottling(std::uint32_t pid, ThrottlingState state) override;
    std::optional<std::string> activePowerPlan() override;
    bool activatePowerPlan(const std::string& plan) override;
    std::vector<CpuClass> cpuClasses() override;
    std::optional<ThreadMasks> pinThreads(std::uint32_t pid, const std::vector<std::uint32_t>& cpus) override;
    void restoreThreads(std::uint32_t pid, const ThreadMasks& masks) override;
    MemoryFigures memory() override;
    TrimOutcome trim(std::uint32_t pid) override;
    bool mayPageOutOthers() override;
    bool purgeStandby() override;
    bool flushFileCache() override;
    bool enablePrivilege(const std::string& name) override;
    bool isElevated() override;

    // Calls of the two stand-ins so far.
    int purgeCalls() const { return m_purgeCalls; }
    int flushCalls() const { return m_flushCalls; }

    // The one shared instance on the real machine.
    static LinuxBoostSystem& machine();

private:
    std::vector<std::uint32_t> threadsOf(std::uint32_t pid) const;
    std::string powerTool() const;
    std::optional<std::string> governorPlan() const;
    bool setGovernors(const std::string& plan) const;

    BoostSystemPaths m_paths;
    std::atomic<int> m_purgeCalls{0};
    std::atomic<int> m_flushCalls{0};
};

} // namespace platform
