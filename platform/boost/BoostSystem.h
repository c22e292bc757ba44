#pragma once

#include "processes/ProcessSnapshot.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <sched.h>
#include <string>
#include <vector>

namespace platform {

// Power-throttling masks as the boost keeps them: bit 0x1 execution speed,
// bit 0x4 timer resolution.
struct ThrottlingState {
    std::uint32_t controlMask = 0;
    std::uint32_t stateMask = 0;
};

// Physical memory; all 0 when it cannot be read.
struct MemoryFigures {
    std::uint32_t load = 0;       // percent in use
    std::uint64_t total = 0;      // bytes
    std::uint64_t available = 0;  // bytes
};

// One logical CPU and its efficiency class: a higher class is a faster core.
struct CpuClass {
    std::uint32_t id = 0;
    std::uint8_t efficiencyClass = 0;
};

// Priorities to give every thread of a process at once; a value left out is
// not touched.
struct PriorityChange {
    std::optional<int> nice;
    std::optional<int> ioPriority; // raw, as ioPriority reads it
    // The process's thread count as just read (scheduling); 1 spares listing
    // the threads, 0 (unknown) or more lists them. A thread started later
    // takes the values from the thread that starts it.
    std::uint32_t threads = 0;
};

// Which of the asked priorities every thread took.
struct PriorityOutcome {
    bool nice = false;
    bool ioPriority = false;
};

// The affinity one thread had before it was pinned.
struct ThreadMask {
    std::uint32_t tid = 0;
    cpu_set_t mask{};
};
using ThreadMasks = std::vector<ThreadMask>;

// What one trim came to; the reasons a trim reached nothing are told apart
// so that a free that reached no program can say why.
enum class TrimOutcome {
    Trimmed,
    NotPermitted, // the kernel wants rights this program lacks (CAP_SYS_NICE, the right to inspect it)
    Unsupported,  // this kernel cannot page another process out
    Failed,       // gone meanwhile, or nothing in it to page out
};

// Everything the game boost and the memory free ask of the system. The boost
// only talks to this, so tests replace the machine with a table of their own.
// Every call answers "nothing" or false rather than failing loudly: a process
// may end between any two calls.
class BoostSystem {
public:
    virtual ~BoostSystem() = default;

    virtual std::vector<ProcessEntry> snapshot() = 0;
    virtual std::optional<std::chrono::nanoseconds> creationTime(std::uint32_t pid) = 0;
    // The creation time with the nice value, policy and thread count read
    // together: what the calming step checks and decides on in one read.
    virtual std::optional<ProcessScheduling> scheduling(std::uint32_t pid) = 0;
    // The user the process runs for (its session, as the boost sees it). Read
    // apart from the snapshot, which the game detection takes every few
    // seconds: only the processes the calming step may touch need it.
    virtual std::optional<std::uint32_t> realUid(std::uint32_t pid) = 0;
    virtual std::uint32_t ownPid() = 0;

    // Scheduling priority of the process's main thread.
    virtual std::optional<int> niceOf(std::uint32_t pid) = 0;
    // A real-time scheduling policy (FIFO or round robin).
    virtual bool isRealtime(std::uint32_t pid) = 0;
    // Sets the nice value, the I/O priority or both on every thread, the
    // threads listed once for both (not at all for a single thread). Each
    // answer is false when the process has gone or any thread refused that
    // value, and for a value not asked.
    virtual PriorityOutcome setPriorities(std::uint32_t pid, const PriorityChange& change) = 0;
    bool setNice(std::uint32_t pid, int nice) { return setPriorities(pid, {nice, std::nullopt}).nice; }
    // Whether this program may bring the process's threads to `nice`, whatever
    // they have now: lowering a nice value needs CAP_SYS_NICE or an RLIMIT_NICE
    // that allows it.
    virtual bool maySetNice(std::uint32_t pid, int nice) = 0;
    // Whether this program may bring any process it can change to any nice
    // value (CAP_SYS_NICE): asked once for a walk over many processes, so that
    // maySetNice is asked of each only without it.
    virtual bool maySetAnyNice() = 0;

    // Raw I/O priority (class << 13 | level) of the main thread.
    virtual std::optional<int> ioPriority(std::uint32_t pid) = 0;

    // Whether the system slows processes down for power on its own, so that
    // exempting the game changes anything; without it the boost has no such
    // step here.
    virtual bool throttlesProcesses() = 0;
    virtual std::optional<ThrottlingState> throttling(std::uint32_t pid) = 0;
    virtual bool setThrottling(std::uint32_t pid, ThrottlingState state) = 0;

    // The active power plan ("performance" is the fast one); nullopt when the
    // machine offers no way to choose one.
    virtual std::optional<std::string> activePowerPlan() = 0;
    virtual bool activatePowerPlan(const std::string& plan) = 0;

    virtual std::vector<CpuClass> cpuClasses() = 0;
    // Pins every thread to `cpus`; the old masks, or nullopt when any thread refused
    // (the threads already pinned are put back then).
    virtual std::optional<ThreadMasks> pinThreads(std::uint32_t pid, const std::vector<std::uint32_t>& cpus) = 0;
    // Gives each saved thread its old mask back; threads started since get the
    // main thread's old mask.
    virtual void restoreThreads(std::uint32_t pid, const ThreadMasks& masks) = 0;

    virtual MemoryFigures memory() = 0;
    // Pages the process's memory out.
    virtual TrimOutcome trim(std::uint32_t pid) = 0;
    // Whether this program may page other programs out at all (the kernel
    // wants CAP_SYS_NICE for that), so that a free can be known to reach
    // nothing before it is asked for.
    virtual bool mayPageOutOthers() = 0;
    virtual bool purgeStandby() = 0;
    virtual bool flushFileCache() = 0;

    virtual bool enablePrivilege(const std::string& name) = 0;
    virtual bool isElevated() = 0;
};

} // namespace platform
