/*
 * Reads and changes the scheduling, power plan, core affinity and memory of processes through
 * kernel files and system calls. It keeps no record of the state it replaces: pinThreads returns
 * the old masks for restoreThreads, and activePowerPlan returns a text that activatePowerPlan
 * accepts, so a caller must fetch and hold these before a change. Work on threads lists them anew
 * through threadsOf, and one that ends meanwhile does not count as a refusal. The configured roots
 * redirect only file access; calls that take a process number still reach the running kernel.
 */
#include "boost/LinuxBoostSystem.h"

#include "base/ProcFiles_linux.h"
#include "base/UniqueFd.h"
#include "boost/CpuList.h"
#include "elevated/CommandRunner.h"
#include "processes/ProcessWatch.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <csignal>
#include <unistd.h>

namespace platform {

namespace {

using namespace procfiles;

constexpr std::size_t SmallFileLimit = 64 * 1024;
constexpr std::size_t MapsLimit = 16 * 1024 * 1024;
constexpr int IoprioWhoProcess = 1;
constexpr int CapSysNice = 23;
constexpr int PageOutAdvice = 21; // MADV_PAGEOUT
// The most ranges given to one process_madvise call; Linux rejects a longer vector with EINVAL, so
// trim works in batches of this size.
constexpr std::size_t VectorLimit = 1024;
constexpr char InstalledPowerTool[] = "/usr/bin/powerprofilesctl";
constexpr char PerformancePlan[] = "performance";

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

// Accepts the text only when the number fills it to the end. For 12x the result is false although
// value already holds 12, so callers must go by the result. In base 16 a 0x prefix is not
// accepted.
template <typename Number>
bool parseNumber(std::string_view text, Number& value, int base = 10)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::vector<std::string> folderNames(const std::string& path)
{
    std::vector<std::string> names;
    std::unique_ptr<DIR, FolderCloser> folder(::opendir(path.c_str()));
    if (!folder)
        return names;
    while (const dirent* item = ::readdir(folder.get())) {
        if (item->d_name[0] != '.')
            names.emplace_back(item->d_name);
    }
    return names;
}

// Drops the newline that ends a sysfs value, since parseNumber and the comparison with a governor
// name need the bare text.
std::optional<std::string> firstLine(const std::string& path)
{
    auto text = readText(path, SmallFileLimit);
    if (!text)
        return std::nullopt;
    const std::size_t end = text->find('\n');
    if (end != std::string::npos)
        text->resize(end);
    return text;
}

// Writes in a single call, as a sysfs attribute takes its value whole, and counts a short write as
// failure. Without O_CREAT a missing entry is an error, not a new file. O_NOFOLLOW concerns the
// last path component only, so a linked cpufreq folder on the way is still passed through.
bool writeWhole(const std::string& path, const std::string& content)
{
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW));
    return fd.isValid() && ::write(fd.get(), content.data(), content.size()) == static_cast<ssize_t>(content.size());
}

// The numbers of the "cpuN" folders below <sys>/devices/system/cpu.
std::vector<std::uint32_t> cpuNumbers(const std::string& sysRoot)
{
    std::vector<std::uint32_t> numbers;
    for (const std::string& name : folderNames(sysRoot + "/devices/system/cpu")) {
        std::uint32_t number = 0;
        // Neighbours such as cpufreq and cpuidle share the prefix but fail the parse, because what
        // follows it is not a number.
        if (name.size() > 3 && name.starts_with("cpu") && parseNumber(std::string_view(name).substr(3), number))
            numbers.push_back(number);
    }
    // readdir promises no order. governorPlan and setGovernors match list items to cores by
    // position, so both need this same numeric order.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::string cpuEntry(const std::string& sysRoot, std::uint32_t cpu, const char* entry)
{
    return sysRoot + "/devices/system/cpu/cpu" + std::to_string(cpu) + "/" + entry;
}

// The hybrid lists of Intel's performance and efficiency cores.
std::vector<CpuClass> hybridClasses(const std::string& sysRoot)
{
    const auto performance = firstLine(sysRoot + "/devices/cpu_core/cpus");
    const auto efficiency = firstLine(sysRoot + "/devices/cpu_atom/cpus");
    std::vector<CpuClass> classes;
    // Both lists must be there; with only one of them cpuClasses turns to the capacities instead.
    if (!performance || !efficiency)
        return classes;
    // A higher class means a faster core, the same direction as the ranks in capacityClasses.
    for (const std::uint32_t id : parseCpuList(*efficiency))
        classes.push_back({id, 0});
    for (const std::uint32_t id : parseCpuList(*performance))
        classes.push_back({id, 1});
    return classes;
}

// Classes from each core's relative capacity: the distinct capacities in rising order.
std::vector<CpuClass> capacityClasses(const std::string& sysRoot, const std::vector<std::uint32_t>& cpus)
{
    // Cores without a readable capacity get no entry and so no class. Capacities of 446, 446 and
    // 1024 give the distinct set 446, 1024 and thus the classes 0, 0 and 1.
    std::map<std::uint32_t, unsigned long> capacities;
    for (const std::uint32_t cpu : cpus) {
        unsigned long capacity = 0;
        const auto text = firstLine(cpuEntry(sysRoot, cpu, "cpu_capacity"));
        if (text && parseNumber(*text, capacity))
            capacities[cpu] = capacity;
    }
    std::vector<CpuClass> classes;
    if (capacities.empty())
        return classes;
    std::set<unsigned long> distinct;
    for (const auto& [cpu, capacity] : capacities)
        distinct.insert(capacity);
    for (const auto& [cpu, capacity] : capacities) {
        // The rank is the position among the distinct capacities, capped at 255 so that it cannot
        // wrap in the 8-bit class.
        const auto rank = std::distance(distinct.begin(), distinct.find(capacity));
        classes.push_back({cpu, static_cast<std::uint8_t>(std::min<long>(rank, UINT8_MAX))});
    }
    return classes;
}

// Asks about the calling thread, which process number 0 in the header stands for. A failed query
// reads as not having the capability.
bool hasEffectiveCapability(int capability)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    // Version 3 spreads the capabilities over 32-bit words: number 23 is bit 23 of word 0, number
    // 38 would be bit 6 of word 1.
    return (data[capability / 32].effective & (1u << (capability % 32))) != 0;
}

// The Windows privileges the boost asks for, as the capability that grants the same here.
int capabilityFor(const std::string& privilege)
{
    if (privilege == "SeProfileSingleProcessPrivilege")
        return CAP_SYS_ADMIN;
    if (privilege == "SeIncreaseQuotaPrivilege")
        return CAP_SYS_RESOURCE;
    if (privilege == "SeIncreaseBasePriorityPrivilege")
        return CAP_SYS_NICE;
    if (privilege == "SeDebugPrivilege")
        return CAP_SYS_PTRACE;
    // No counterpart; enablePrivilege refuses on a negative number before using it as an index.
    return -1;
}

struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
};

// The kernel's reason for refusing a trim, as the outcome callers tell apart.
TrimOutcome refusalOf(int error)
{
    switch (error) {
    case EPERM:
    case EACCES:
        return TrimOutcome::NotPermitted;
    case ENOSYS:
    case EINVAL:
        return TrimOutcome::Unsupported;
    // Also reached with error 0, which trim passes when there was no range to advise.
    default:
        return TrimOutcome::Failed;
    }
}

// nullopt, with errno from the read, when the map cannot be read: another
// user's process without the right to inspect it, or one that has gone.
std::optional<std::vector<Mapping>> mappingsOf(std::uint32_t pid, const std::string& procRoot)
{
    std::vector<Mapping> mappings;
    const auto maps = readText(entryPath(procRoot, pid, "maps"), MapsLimit);
    if (!maps)
        return std::nullopt;
    std::istringstream lines(*maps);
    for (std::string line; std::getline(lines, line);) {
        // The kernel's own pages cannot be advised.
        if (line.find("[vsyscall]") != std::string::npos || line.find("[vvar]") != std::string::npos)
            continue;
        // A line starts with start-end in hexadecimal and then a blank: 7f00a000-7f00c000 gives a
        // range of 0x2000 bytes, its end exclusive. The blank must come after the dash, or the
        // length taken for the second number would be wrong.
        const std::size_t dash = line.find('-');
        const std::size_t blank = line.find(' ');
        Mapping mapping;
        if (dash == std::string::npos || blank == std::string::npos || blank < dash
            || !parseNumber(std::string_view(line).substr(0, dash), mapping.start, 16)
            || !parseNumber(std::string_view(line).substr(dash + 1, blank - dash - 1), mapping.end, 16))
            continue;
        mappings.push_back(mapping);
    }
    return mappings;
}

} // namespace

LinuxBoostSystem::LinuxBoostSystem(BoostSystemPaths paths)
    : m_paths(std::move(paths))
{
}

LinuxBoostSystem& LinuxBoostSystem::machine()
{
    // Built on the first call with the default paths; the language makes that first construction
    // happen once even when threads race for it.
    static LinuxBoostSystem system;
    return system;
}

std::vector<ProcessEntry> LinuxBoostSystem::snapshot()
{
    return snapshotProcesses(m_paths.procRoot);
}

std::optional<std::chrono::nanoseconds> LinuxBoostSystem::creationTime(std::uint32_t pid)
{
    return processCreationTime(pid, m_paths.procRoot);
}

std::optional<ProcessScheduling> LinuxBoostSystem::scheduling(std::uint32_t pid)
{
    return processScheduling(pid, m_paths.procRoot);
}

std::optional<std::uint32_t> LinuxBoostSystem::realUid(std::uint32_t pid)
{
    // Whether the process is still the one meant is for the caller to check
    // (the calming step compares creation times next).
    const auto uid = ProcessWatch::realUidOf(static_cast<pid_t>(pid));
    return uid ? std::optional(static_cast<std::uint32_t>(*uid)) : std::nullopt;
}

std::uint32_t LinuxBoostSystem::ownPid()
{
    return static_cast<std::uint32_t>(::getpid());
}

// Lists the threads of this moment; one started later is missing. An empty result means the task
// folder could not be read or held no threads, which setPriorities and pinThreads both treat as
// failure.
std::vector<std::uint32_t> LinuxBoostSystem::threadsOf(std::uint32_t pid) const
{
    std::vector<std::uint32_t> threads;
    for (const std::string& name : folderNames(entryPath(m_paths.procRoot, pid, "task"))) {
        std::uint32_t tid = 0;
        if (parseNumber(name, tid))
            threads.push_back(tid);
    }
    return threads;
}

std::optional<int> LinuxBoostSystem::niceOf(std::uint32_t pid)
{
    // -1 is a valid nice value as well as the error return, so only errno tells them apart, and it
    // must be cleared before the call.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(pid));
    if (errno != 0)
        return std::nullopt;
    return nice;
}

bool LinuxBoostSystem::isRealtime(std::uint32_t pid)
{
    // A failed call returns -1, which matches neither policy, so a process that has gone reads as
    // not realtime.
    const int policy = ::sched_getscheduler(static_cast<pid_t>(pid));
    return policy == SCHED_FIFO || policy == SCHED_RR;
}

// Linux applies both calls to a single thread, hence the walk over the threads. A value the change
// does not carry is left alone and its part of the outcome is false.
PriorityOutcome LinuxBoostSystem::setPriorities(std::uint32_t pid, const PriorityChange& change)
{
    if (change.threads == 1) {
        // The main thread alone: here a vanished thread is a vanished process.
        const auto id = static_cast<int>(pid);
        return {change.nice && ::setpriority(PRIO_PROCESS, static_cast<id_t>(id), *change.nice) == 0,
            change.ioPriority && ::syscall(SYS_ioprio_set, IoprioWhoProcess, id, *change.ioPriority) == 0};
    }
    const auto threads = threadsOf(pid);
    // Each part starts as true only when it was asked for and there are threads to act on. One
    // refusal turns it false, but the loop goes on, so the remaining threads still get the new
    // values.
    PriorityOutcome outcome{change.nice.has_value() && !threads.empty(),
        change.ioPriority.has_value() && !threads.empty()};
    // A thread that ended meanwhile (ESRCH) refused nothing.
    for (const std::uint32_t tid : threads) {
        if (change.nice && ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), *change.nice) != 0 && errno != ESRCH)
            outcome.nice = false;
        if (change.ioPriority && ::syscall(SYS_ioprio_set, IoprioWhoProcess, static_cast<int>(tid), *change.ioPriority) != 0
            && errno != ESRCH)
            outcome.ioPriority = false;
    }
    return outcome;
}

bool LinuxBoostSystem::maySetAnyNice()
{
    return hasEffectiveCapability(CapSysNice);
}

bool LinuxBoostSystem::maySetNice(std::uint32_t pid, int nice)
{
    if (maySetAnyNice())
        return true;
    // The kernel allows a nice value down to 20 - RLIMIT_NICE of the target.
    rlimit limit{};
    // Reads the limit of the target, not of this process. Where even that is denied, the answer is
    // no.
    if (::prlimit(static_cast<pid_t>(pid), RLIMIT_NICE, nullptr, &limit) != 0)
        return false;
    // With a limit of 30, nice -10 needs 20 + 10 = 30 and passes, while -11 needs 31 and does not.
    // Infinity is tested first because the signed cast would turn it into -1 and fail the
    // comparison.
    return limit.rlim_cur == RLIM_INFINITY || static_cast<long long>(20 - nice) <= static_cast<long long>(limit.rlim_cur);
}

std::optional<int> LinuxBoostSystem::ioPriority(std::uint32_t pid)
{
    // The result packs the I/O class above the level in one number. It is returned unsplit, the
    // form that ioprio_set in setPriorities takes.
    const long raw = ::syscall(SYS_ioprio_get, IoprioWhoProcess, static_cast<int>(pid));
    if (raw < 0)
        return std::nullopt;
    return static_cast<int>(raw);
}

bool LinuxBoostSystem::throttlesProcesses()
{
    return false;
}

// Signal 0 delivers nothing and only tests whether the process exists; EPERM still proves that it
// does. Number 0 is turned away first, since kill would take it as the caller's own process group.
std::optional<ThrottlingState> LinuxBoostSystem::throttling(std::uint32_t pid)
{
    // Linux slows no process on its own: each one is as exempt as the boost would make it.
    if (pid == 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM))
        return std::nullopt;
    return ThrottlingState{0x5, 0};
}

bool LinuxBoostSystem::setThrottling(std::uint32_t, ThrottlingState)
{
    return false;
}

// A configured path is returned without a look at the file; only the installed tool is tested for
// being executable. An empty result sends the callers to the governors.
std::string LinuxBoostSystem::powerTool() const
{
    if (!m_paths.powerTool.empty())
        return m_paths.powerTool;
    return ::access(InstalledPowerTool, X_OK) == 0 ? std::string(InstalledPowerTool) : std::string();
}

// Cores without a governor entry take no place in the list. Two cores on powersave and performance
// give "powersave,performance", while performance on each core shortens to the single word, which
// setGovernors applies to however many cores it finds.
std::optional<std::string> LinuxBoostSystem::governorPlan() const
{
    std::vector<std::string> governors;
    for (const std::uint32_t cpu : cpuNumbers(m_paths.sysRoot)) {
        if (auto governor = firstLine(cpuEntry(m_paths.sysRoot, cpu, "cpufreq/scaling_governor")))
            governors.push_back(std::move(*governor));
    }
    if (governors.empty())
        return std::nullopt;
    if (std::all_of(governors.begin(), governors.end(), [](const std::string& g) { return g == PerformancePlan; }))
        return std::string(PerformancePlan);
    std::string joined;
    for (const std::string& governor : governors)
        joined += (joined.empty() ? "" : ",") + governor;
    return joined;
}

// "performance" for every core, or a list saved by governorPlan, core by core.
bool LinuxBoostSystem::setGovernors(const std::string& plan) const
{
    // The plan must not be empty, or the fallback to the last item below would have nothing to
    // read; activatePowerPlan turns an empty plan away.
    std::vector<std::string> wanted;
    std::istringstream items(plan);
    for (std::string item; std::getline(items, item, ',');)
        wanted.push_back(item);
    std::size_t index = 0;
    bool allSet = true;
    for (const std::uint32_t cpu : cpuNumbers(m_paths.sysRoot)) {
        const std::string path = cpuEntry(m_paths.sysRoot, cpu, "cpufreq/scaling_governor");
        // Skipped without advancing index, as governorPlan left such a core out of the list;
        // counting it would shift the later governors to the wrong cores.
        if (!firstLine(path))
            continue;
        // A single item goes to each core. In a longer list, cores beyond its end take the last
        // item: "powersave,schedutil" on three cores gives powersave, schedutil, schedutil.
        const std::string& governor = wanted.size() == 1 ? wanted[0] : (index < wanted.size() ? wanted[index] : wanted.back());
        ++index;
        if (governor.empty() || !writeWhole(path, governor))
            allSet = false;
    }
    // An index of 0 means no core had a governor to set, which is a failure, not an empty success.
    return allSet && index > 0;
}

std::optional<std::string> LinuxBoostSystem::activePowerPlan()
{
    const std::string tool = powerTool();
    if (!tool.empty()) {
        // An installed tool may still fail, for instance when its service is not running, so a
        // non-zero exit or an empty first line leads on to the governors.
        const auto answer = CommandRunner::runPiped(tool, {"get"}, {});
        if (answer.exitCode == 0) {
            std::string plan = answer.output.substr(0, answer.output.find('\n'));
            if (!plan.empty())
                return plan;
        }
    }
    return governorPlan();
}

bool LinuxBoostSystem::activatePowerPlan(const std::string& plan)
{
    if (plan.empty())
        return false;
    const std::string tool = powerTool();
    // Probes the tool first, so that a plan goes to the governors only when the tool does not
    // answer. Once it answers, its verdict on the set command is final, with no second try through
    // the governors.
    if (!tool.empty() && CommandRunner::runPiped(tool, {"get"}, {}).exitCode == 0)
        return CommandRunner::runHidden(tool, {"set", plan}) == 0;
    return setGovernors(plan);
}

// Tries the hybrid lists, then the relative capacities, and puts the cores into one common class
// when neither tells them apart.
std::vector<CpuClass> LinuxBoostSystem::cpuClasses()
{
    std::vector<CpuClass> classes = hybridClasses(m_paths.sysRoot);
    const auto cpus = cpuNumbers(m_paths.sysRoot);
    if (classes.empty())
        classes = capacityClasses(m_paths.sysRoot, cpus);
    if (classes.empty()) {
        for (const std::uint32_t cpu : cpus)
            classes.push_back({cpu, 0});
    }
    // hybridClasses appends the efficiency cores first, so its result is not yet in order of core
    // number.
    std::sort(classes.begin(), classes.end(), [](const CpuClass& a, const CpuClass& b) { return a.id < b.id; });
    return classes;
}

// Pins the threads as a whole or reports failure: after a refusal the masks already changed are
// put back and nullopt is returned. The masks returned on success are the only copy of the old
// state.
std::optional<ThreadMasks> LinuxBoostSystem::pinThreads(std::uint32_t pid, const std::vector<std::uint32_t>& cpus)
{
    cpu_set_t wanted;
    CPU_ZERO(&wanted);
    for (const std::uint32_t cpu : cpus) {
        // A cpu_set_t has room for CPU_SETSIZE cores; higher numbers are dropped. If none remain,
        // the kernel rejects the empty mask and the pinning counts as refused.
        if (cpu < CPU_SETSIZE)
            CPU_SET(cpu, &wanted);
    }
    ThreadMasks saved;
    const auto threads = threadsOf(pid);
    bool refused = threads.empty();
    for (const std::uint32_t tid : threads) {
        ThreadMask old{tid, {}};
        // The old mask has to be read before the new one is set, as the kernel keeps no copy of
        // it.
        if (::sched_getaffinity(static_cast<pid_t>(tid), sizeof old.mask, &old.mask) != 0) {
            refused = refused || errno != ESRCH;
            continue;
        }
        if (::sched_setaffinity(static_cast<pid_t>(tid), sizeof wanted, &wanted) != 0) {
            refused = refused || errno != ESRCH;
            continue;
        }
        // Saved only once both calls have succeeded, so the list names just the threads that were
        // really changed.
        saved.push_back(old);
    }
    if (refused) {
        restoreThreads(pid, saved);
        return std::nullopt;
    }
    return saved;
}

void LinuxBoostSystem::restoreThreads(std::uint32_t pid, const ThreadMasks& masks)
{
    if (masks.empty())
        return;
    // Threads started after the pinning inherit the narrowed mask and have no saved one. They get
    // the main thread's old mask, whose thread number equals the process number, or the first
    // saved mask when the main thread is not in the list.
    const auto main = std::find_if(masks.begin(), masks.end(), [pid](const ThreadMask& m) { return m.tid == pid; });
    const cpu_set_t& fallback = main != masks.end() ? main->mask : masks.front().mask;
    for (const std::uint32_t tid : threadsOf(pid)) {
        const auto own = std::find_if(masks.begin(), masks.end(), [tid](const ThreadMask& m) { return m.tid == tid; });
        const cpu_set_t& mask = own != masks.end() ? own->mask : fallback;
        ::sched_setaffinity(static_cast<pid_t>(tid), sizeof mask, &mask);
    }
}

MemoryFigures LinuxBoostSystem::memory()
{
    MemoryFigures figures;
    const auto meminfo = readText(m_paths.procRoot + "/meminfo", SmallFileLimit);
    if (!meminfo)
        return figures;
    std::uint64_t totalKb = 0;
    std::uint64_t availableKb = 0;
    bool haveTotal = false;
    bool haveAvailable = false;
    std::istringstream lines(*meminfo);
    // Takes the key and the number and lets getline discard the rest of the line. The unit cannot
    // be read as a fixed third word, because some lines, such as HugePages_Total, have none.
    for (std::string key, value, unit; lines >> key >> value;) {
        if (key == "MemTotal:")
            haveTotal = parseNumber(value, totalKb);
        else if (key == "MemAvailable:")
            haveAvailable = parseNumber(value, availableKb);
        std::getline(lines, unit);
    }
    // Zero would divide below, and more available than total would underflow the subtraction. In
    // these cases, as with a missing line, the caller gets the default figures.
    if (!haveTotal || !haveAvailable || totalKb == 0 || availableKb > totalKb)
        return figures;
    figures.total = totalKb * 1024;
    figures.available = availableKb * 1024;
    // Adding half the total rounds to the nearest percent: with 8000 kB total and 3000 available,
    // (500000 + 4000) / 8000 gives 63 for a load of 62.5.
    figures.load = static_cast<std::uint32_t>(((totalKb - availableKb) * 100 + totalKb / 2) / totalKb);
    return figures;
}

// Asks the kernel to page out the mapped ranges of one process. The pidfd is opened before the map
// is read and stays tied to that process, so the advice cannot land on another one that takes over
// the number in between.
TrimOutcome LinuxBoostSystem::trim(std::uint32_t pid)
{
    UniqueFd pidFd(static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0)));
    if (!pidFd.isValid())
        return errno == ENOSYS ? TrimOutcome::Unsupported : TrimOutcome::Failed;
    const auto mappings = mappingsOf(pid, m_paths.procRoot);
    // errno still holds the reason of the failed read and must be used before another call can
    // change it.
    if (!mappings)
        return refusalOf(errno);
    bool advised = false;
    int refusal = 0;
    std::vector<iovec> vectors;
    vectors.reserve(std::min(mappings->size(), VectorLimit));
    // Works through the ranges in batches: 2500 of them go out as 1024, 1024 and 452.
    for (std::size_t at = 0; at < mappings->size(); at += VectorLimit) {
        vectors.clear();
        for (std::size_t i = at; i < mappings->size() && i < at + VectorLimit; ++i)
            vectors.push_back({reinterpret_cast<void*>((*mappings)[i].start), (*mappings)[i].end - (*mappings)[i].start});
        // A result of zero or more counts as success, even when the kernel handled only part of
        // the batch. A refused batch does not stop the later ones.
        if (::syscall(SYS_process_madvise, pidFd.get(), vectors.data(), vectors.size(), PageOutAdvice, 0) >= 0)
            advised = true;
        else
            refusal = errno;
    }
    // One accepted batch is enough for Trimmed; otherwise the error of the last refused batch
    // decides.
    return advised ? TrimOutcome::Trimmed : refusalOf(refusal);
}

// Linux demands CAP_SYS_NICE for process_madvise on another process, the same capability that
// maySetAnyNice asks about.
bool LinuxBoostSystem::mayPageOutOthers()
{
    return hasEffectiveCapability(CapSysNice);
}

bool LinuxBoostSystem::purgeStandby()
{
    ++m_purgeCalls;
    return false;
}

bool LinuxBoostSystem::flushFileCache()
{
    ++m_flushCalls;
    return false;
}

// Raises a capability from the permitted to the effective set, for the calling thread only. One
// that is not permitted cannot be gained this way, so the answer is then false.
bool LinuxBoostSystem::enablePrivilege(const std::string& name)
{
    const int capability = capabilityFor(name);
    if (capability < 0)
        return false;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    const auto word = static_cast<std::size_t>(capability / 32);
    const std::uint32_t bit = 1u << (capability % 32);
    if ((data[word].permitted & bit) == 0)
        return false;
    // capset replaces the sets as a whole, so the bit is added to the data just read; starting
    // from blank data would drop the other capabilities.
    data[word].effective |= bit;
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Goes by the effective user alone: a process that holds single capabilities without being root is
// not elevated here.
bool LinuxBoostSystem::isElevated()
{
    return ::geteuid() == 0;
}

} // namespace platform
