#pragma once

#include "boost/BoostSystem.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A machine in a table: processes with their priorities, a power plan, core
// classes and memory figures. Every change the boost makes lands in the table,
// so a test reads what was done to whom; ends and pid reuse are edits of it.
class FakeBoostSystem : public platform::BoostSystem {
public:
    struct Process {
        platform::ProcessEntry entry;
        std::optional<std::uint32_t> uid; // the real user; none: unreadable
        bool creationReadable = true;
        // The id now belongs to a newer process than the snapshot lists.
        bool replacedAfterSnapshot = false;
        int nice = 0;
        bool realtime = false;
        bool niceRefused = false; // setNice fails (another user's process)
        int io = 0;               // raw I/O priority; the default class
        std::uint32_t threads = 1;
        std::vector<std::uint32_t> threadHints; // PriorityChange::threads of each change
        bool ioReadable = true;
        std::optional<platform::ThrottlingState> throttling = platform::ThrottlingState{0x5, 0};
        bool throttlingWritable = false;
        std::vector<std::uint32_t> pinnedTo; // empty: all cores
        bool pinRefused = false;
        bool trimAllowed = true;
        // What a trim that is not allowed comes to.
        platform::TrimOutcome trimRefusal = platform::TrimOutcome::NotPermitted;
        int trimmed = 0;
    };

    // The player's account, unless a test names another.
    static constexpr std::uint32_t DefaultUser = 1000;

    // A process of `uid` whose creation time is its pid times a thousand.
    Process& add(std::uint32_t pid, const std::string& name, std::uint32_t parent = 1, std::uint32_t uid = DefaultUser)
    {
        Process process;
        process.entry.pid = pid;
        process.entry.parentPid = parent;
        process.entry.exeName = name;
        process.entry.creationTime = std::chrono::nanoseconds(pid * 1000);
        process.uid = uid;
        m_order.push_back(pid);
        return m_processes[pid] = process;
    }
    Process& process(std::uint32_t pid) { return m_processes.at(pid); }
    bool has(std::uint32_t pid) const { return m_processes.count(pid) != 0; }
    void end(std::uint32_t pid)
    {
        m_processes.erase(pid);
        m_order.erase(std::remove(m_order.begin(), m_order.end(), pid), m_order.end());
    }
    // Another process under an old id: same pid, later creation time.
    Process& reuse(std::uint32_t pid, const std::string& name)
    {
        end(pid);
        Process& process = add(pid, name);
        process.entry.creationTime += std::chrono::hours(1);
        return process;
    }

    std::uint32_t own = 10;
    bool mayLowerNice = true;   // for each process, as its own limit allows
    bool niceCapability = false; // for every process
    std::optional<std::string> plan = std::string("balanced");
    bool planWritable = true;
    std::vector<platform::CpuClass> cores{{0, 0}, {1, 0}, {2, 1}, {3, 1}};
    platform::MemoryFigures figures{50, 8ull << 30, 4ull << 30};
    bool privilege = true;
    bool purgeResult = true;
    bool flushResult = true;
    bool elevated = false;
    bool pageOutRight = true; // mayPageOutOthers
    std::atomic<int> purgeCalls{0};
    std::atomic<int> flushCalls{0};
    std::vector<std::uint32_t> trimCalls;
    std::vector<std::uint32_t> uidReads;
    // Runs at every snapshot: a test's way into the middle of the work.
    std::function<void()> onSnapshot;
    // Runs at every read and switch of the power plan, on the asking thread.
    std::function<void()> onPlan;

    std::vector<platform::ProcessEntry> snapshot() override
    {
        if (onSnapshot)
            onSnapshot();
        std::vector<platform::ProcessEntry> list;
        for (const std::uint32_t pid : m_order) {
            list.push_back(m_processes.at(pid).entry);
            list.back().realUid = m_processes.at(pid).uid;
        }
        return list;
    }
    std::optional<std::chrono::nanoseconds> creationTime(std::uint32_t pid) override
    {
        const Process* p = find(pid);
        if (!p || !p->creationReadable)
            return std::nullopt;
        return p->entry.creationTime + (p->replacedAfterSnapshot ? std::chrono::hours(1) : std::chrono::hours(0));
    }
    std::optional<platform::ProcessScheduling> scheduling(std::uint32_t pid) override
    {
        const auto created = creationTime(pid);
        const Process* p = find(pid);
        if (!created || !p)
            return std::nullopt;
        return platform::ProcessScheduling{*created, p->nice, p->realtime, p->threads};
    }
    std::optional<std::uint32_t> realUid(std::uint32_t pid) override
    {
        uidReads.push_back(pid);
        const Process* p = find(pid);
        return p ? p->uid : std::nullopt;
    }
    std::uint32_t ownPid() override { return own; }
    std::optional<int> niceOf(std::uint32_t pid) override
    {
        const Process* p = find(pid);
        return p ? std::optional(p->nice) : std::nullopt;
    }
    bool isRealtime(std::uint32_t pid) override
    {
        const Process* p = find(pid);
        return p && p->realtime;
    }
    platform::PriorityOutcome setPriorities(std::uint32_t pid, const platform::PriorityChange& change) override
    {
        platform::PriorityOutcome outcome;
        Process* p = find(pid);
        if (!p)
            return outcome;
        p->threadHints.push_back(change.threads);
        if (change.nice && !p->niceRefused && (*change.nice >= p->nice || mayLowerNice || niceCapability)) {
            p->nice = *change.nice;
            outcome.nice = true;
        }
        if (change.ioPriority) {
            p->io = *change.ioPriority;
            outcome.ioPriority = true;
        }
        return outcome;
    }
    bool maySetNice(std::uint32_t, int) override { return mayLowerNice || niceCapability; }
    bool maySetAnyNice() override { return niceCapability; }
    std::optional<int> ioPriority(std::uint32_t pid) override
    {
        const Process* p = find(pid);
        return p && p->ioReadable ? std::optional(p->io) : std::nullopt;
    }
    // A machine that slows processes down for power, as Windows does.
    bool throttles = true;
    bool throttlesProcesses() override { return throttles; }
    std::optional<platform::ThrottlingState> throttling(std::uint32_t pid) override
    {
        const Process* p = find(pid);
        return p ? p->throttling : std::nullopt;
    }
    bool setThrottling(std::uint32_t pid, platform::ThrottlingState state) override
    {
        Process* p = find(pid);
        if (!p || !p->throttlingWritable)
            return false;
        p->throttling = state;
        return true;
    }
    std::optional<std::string> activePowerPlan() override
    {
        if (onPlan)
            onPlan();
        return plan;
    }
    bool activatePowerPlan(const std::string& wanted) override
    {
        if (onPlan)
            onPlan();
        if (!planWritable)
            return false;
        plan = wanted;
        return true;
    }
    std::vector<platform::CpuClass> cpuClasses() override { return cores; }
    std::optional<platform::ThreadMasks> pinThreads(std::uint32_t pid, const std::vector<std::uint32_t>& cpus) override
    {
        Process* p = find(pid);
        if (!p || p->pinRefused)
            return std::nullopt;
        platform::ThreadMask old{pid, {}};
        CPU_ZERO(&old.mask);
        for (const std::uint32_t cpu : p->pinnedTo)
            CPU_SET(cpu, &old.mask);
        p->pinnedTo = cpus;
        return platform::ThreadMasks{old};
    }
    void restoreThreads(std::uint32_t pid, const platform::ThreadMasks& masks) override
    {
        Process* p = find(pid);
        if (!p || masks.empty())
            return;
        p->pinnedTo.clear();
        for (std::uint32_t cpu = 0; cpu < 64; ++cpu) {
            if (CPU_ISSET(cpu, &masks.front().mask))
                p->pinnedTo.push_back(cpu);
        }
    }
    platform::MemoryFigures memory() override
    {
        const std::lock_guard lock(m_mutex);
        return figures;
    }
    void setAvailable(std::uint64_t bytes)
    {
        const std::lock_guard lock(m_mutex);
        figures.available = bytes;
    }
    platform::TrimOutcome trim(std::uint32_t pid) override
    {
        const std::lock_guard lock(m_mutex);
        trimCalls.push_back(pid);
        Process* p = find(pid);
        if (!p)
            return platform::TrimOutcome::Failed;
        if (!p->trimAllowed)
            return p->trimRefusal;
        ++p->trimmed;
        return platform::TrimOutcome::Trimmed;
    }
    bool purgeStandby() override
    {
        ++purgeCalls;
        return purgeResult;
    }
    bool flushFileCache() override
    {
        ++flushCalls;
        return flushResult;
    }
    bool enablePrivilege(const std::string&) override { return privilege; }
    bool isElevated() override { return elevated; }
    bool mayPageOutOthers() override { return pageOutRight; }

private:
    Process* find(std::uint32_t pid)
    {
        const auto it = m_processes.find(pid);
        return it == m_processes.end() ? nullptr : &it->second;
    }

    std::map<std::uint32_t, Process> m_processes;
    std::vector<std::uint32_t> m_order;
    std::mutex m_mutex;
};
