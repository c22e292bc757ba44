/*
 * Turns the text files and links under a proc file system into process entries, ids, users and
 * scheduling facts. The stat line is the base: it is split into views, and chosen fields are
 * parsed into numbers, with a failed parse making the result nullopt. A full entry adds program
 * facts, the real user and, for a Wine loader, the Windows program's file on disk. The snapshot
 * lists the ids first and then reads them one by one, so a process may end between the two steps.
 * Apart from two cached system constants nothing is kept between calls.
 */
#include "processes/ProcessSnapshot.h"

#include "base/ProcFiles_linux.h"
#include "processes/ExecutableName.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <string_view>
#include <unistd.h>

namespace platform {

namespace {

using namespace procfiles;

// The stat line is short; its only free-form field, the command name, is at
// most 15 bytes.
constexpr std::size_t StatLimit = 4096;
constexpr std::size_t EnvironmentLimit = 256 * 1024;
// PF_KTHREAD in the flags field of the stat line.
constexpr unsigned long KernelThreadFlag = 0x00200000;

// Fields of /proc/<pid>/stat after the command name, counted from the state (field 3).
constexpr std::size_t ParentPidField = 1;
// An index here is the field number in proc's own numbering minus 3: flags is field 9, so 6, and
// the start time is field 22, so 19.
constexpr std::size_t FlagsField = 6;
constexpr std::size_t NiceField = 16;
constexpr std::size_t ThreadsField = 17;
constexpr std::size_t StartTimeField = 19;
constexpr std::size_t ResidentPagesField = 21;
constexpr std::size_t PolicyField = 38;
// The policy is the highest field read, so splitting stops there; a higher index added above must
// raise this too.
constexpr std::size_t FieldCount = PolicyField + 1;

// Linux's numbers for SCHED_FIFO and SCHED_RR, as the policy field prints them.
constexpr int FifoPolicy = 1;
constexpr int RoundRobinPolicy = 2;

// Accepts text only when all of it is one number that fits the type: "12a", " 12", an empty view
// and an overflowing value fail. On "12a" the value has already been written, so callers must not
// use it after false.
template <typename Number>
bool parseNumber(std::string_view text, Number& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// The blank-separated fields after the command name, as views into the line.
// "pid (name) state ppid ...": the name may hold blanks and parentheses, so the
// fields start after the last ')'. Views only: the boost reads this line for
// hundreds of processes in a row.
class StatFields {
public:
    // The fields point into the content, which must outlive this object.
    explicit StatFields(std::string_view content)
    {
        // For "42 (a) b) S 1" the last parenthesis ends the name "a) b", so S becomes field 0 and
        // 1 the parent pid. Searching from the front would shift the fields.
        const std::size_t nameEnd = content.rfind(')');
        if (nameEnd == std::string_view::npos)
            return;
        std::string_view rest = content.substr(nameEnd + 1);
        while (m_count < FieldCount) {
            const std::size_t start = rest.find_first_not_of(" \n");
            if (start == std::string_view::npos)
                break;
            rest.remove_prefix(start);
            // The last field may have no blank after it; the search then gives npos, which is cut
            // down to the remaining length.
            const std::size_t end = std::min(rest.find_first_of(" \n"), rest.size());
            m_fields[m_count++] = rest.substr(0, end);
            rest.remove_prefix(end);
        }
    }
    template <typename Number>
    bool read(std::size_t index, Number& value) const
    {
        // A line that ended early, or had no parenthesis, fails here instead of yielding an empty
        // field.
        return index < m_count && parseNumber(m_fields[index], value);
    }

private:
    std::array<std::string_view, FieldCount> m_fields{};
    std::size_t m_count = 0;
};

struct StatLine {
    std::uint32_t parentPid = 0;
    unsigned long flags = 0;
    unsigned long long startTicks = 0;
    unsigned long long residentPages = 0;
};

// All four fields must parse. processCreationTime uses this as well, so a field added here becomes
// a condition for it too.
std::optional<StatLine> parseStat(const std::string& content)
{
    const StatFields fields(content);
    StatLine line;
    if (!fields.read(ParentPidField, line.parentPid) || !fields.read(FlagsField, line.flags)
        || !fields.read(StartTimeField, line.startTicks) || !fields.read(ResidentPagesField, line.residentPages))
        return std::nullopt;
    return line;
}

// Whole seconds and the remainder are converted apart, so that multiplying by a billion cannot
// overflow for large tick counts. At 100 ticks a second, 12345 ticks give 123 s plus 45 ticks, or
// 450,000,000 ns.
std::chrono::nanoseconds ticksToTime(unsigned long long ticks)
{
    static const long perSecond = [] {
        const long rate = ::sysconf(_SC_CLK_TCK);
        return rate > 0 ? rate : 100;
    }();
    const auto rate = static_cast<unsigned long long>(perSecond);
    const auto seconds = std::chrono::seconds(ticks / rate);
    const auto rest = std::chrono::nanoseconds((ticks % rate) * 1'000'000'000ULL / rate);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(seconds) + rest;
}

std::uint64_t pageSize()
{
    static const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::uint64_t>(size) : 4096;
}

// realpath fails when the path does not exist, so this both resolves links and tests for the file.
// It allocates the result with malloc, hence free as the deleter.
std::string existingRealPath(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

std::string environmentValue(std::uint32_t pid, const std::string& procRoot, std::string_view name)
{
    const auto environment = readText(entryPath(procRoot, pid, "environ"), EnvironmentLimit);
    if (!environment)
        return {};
    for (const std::string& item : splitAtNul(*environment)) {
        // The size test makes the index valid, and the '=' test keeps HOME from matching
        // HOMEDRIVE=C:. An unset variable, an empty one and an unreadable environment all give the
        // same empty string.
        if (item.size() > name.size() && item.starts_with(name) && item[name.size()] == '=')
            return item.substr(name.size() + 1);
    }
    return {};
}

// Wine keeps its drive letters as links in <prefix>/dosdevices ("c:" ->
// ../drive_c, "z:" -> /), the prefix coming from WINEPREFIX or ~/.wine.
std::string winePrefixOf(std::uint32_t pid, const std::string& procRoot)
{
    std::string prefix = environmentValue(pid, procRoot, "WINEPREFIX");
    if (!prefix.empty())
        return prefix;
    const std::string home = environmentValue(pid, procRoot, "HOME");
    return home.empty() ? std::string() : home + "/.wine";
}

std::string withSlashes(std::string_view windowsPath)
{
    std::string path(windowsPath);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// A separator must follow the colon, so "C:game.exe" does not count. The casts are needed because
// isalpha is undefined for negative char values.
bool hasDriveLetter(std::string_view path)
{
    return path.size() > 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':'
        && (path[2] == '\\' || path[2] == '/');
}

// The file behind the Windows path that a Wine loader runs, or empty when it
// cannot be found: the drive through the prefix's drive links (Z: is "/" when
// the prefix is unknown), a relative path from the process's folder.
std::string windowsImagePath(std::uint32_t pid, const std::string& procRoot, const std::string& windowsPath)
{
    if (hasDriveLetter(windowsPath)) {
        const char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(windowsPath[0])));
        // Drops letter, colon and separator. With HOME=/home/u and no WINEPREFIX, "C:\Games\a.exe"
        // is looked up as /home/u/.wine/dosdevices/c:/Games/a.exe.
        const std::string rest = withSlashes(windowsPath.substr(3));
        const std::string prefix = winePrefixOf(pid, procRoot);
        if (!prefix.empty()) {
            std::string found = existingRealPath(prefix + "/dosdevices/" + drive + ":/" + rest);
            if (!found.empty())
                return found;
        }
        // Reached also when the prefix is known but its link led to no file.
        return drive == 'z' ? existingRealPath("/" + rest) : std::string();
    }
    // Rooted without a drive, or a network path: nothing here says which drive it belongs to.
    if (windowsPath.starts_with('\\') || windowsPath.starts_with('/'))
        return {};
    const std::string folder = linkTarget(entryPath(procRoot, pid, "cwd"));
    return folder.empty() ? std::string() : existingRealPath(folder + "/" + withSlashes(windowsPath));
}

// A loader without a program argument keeps its own path, but one whose program cannot be mapped
// gives an empty path, so the loader is not passed off as the program.
std::string imagePathOf(std::uint32_t pid, const std::string& procRoot, const ProgramFacts& facts)
{
    if (facts.imagePath.empty() || !isWineLoader(fileNameOf(facts.imagePath)))
        return facts.imagePath;
    const std::string program = windowsProgramArgument(facts.arguments);
    return program.empty() ? facts.imagePath : windowsImagePath(pid, procRoot, program);
}

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

bool isProcessFolderName(const char* name)
{
    // Without this test an empty name would pass, as the loop would find nothing to reject.
    if (*name == '\0')
        return false;
    for (const char* c = name; *c != '\0'; ++c) {
        if (!std::isdigit(static_cast<unsigned char>(*c)))
            return false;
    }
    return true;
}

} // namespace

std::optional<ProcessEntry> readProcess(std::uint32_t pid, const std::string& procRoot)
{
    const auto content = readText(entryPath(procRoot, pid, "stat"), StatLimit);
    if (!content)
        return std::nullopt;
    const auto stat = parseStat(*content);
    if (!stat || (stat->flags & KernelThreadFlag) != 0)
        return std::nullopt;
    const ProgramFacts facts = readProgramFacts(pid, procRoot);
    // Nothing readable after the stat line: the process ended in between.
    if (facts.imagePath.empty() && facts.arguments.empty() && facts.commandName.empty())
        return std::nullopt;
    ProcessEntry entry;
    entry.pid = pid;
    entry.parentPid = stat->parentPid;
    // A separate read of the status file: when it fails, the entry is still returned, without a
    // user.
    entry.realUid = processRealUid(pid, procRoot);
    entry.exeName = executableName(facts);
    entry.imagePath = imagePathOf(pid, procRoot, facts);
    entry.creationTime = ticksToTime(stat->startTicks);
    entry.workingSetBytes = stat->residentPages * pageSize();
    return entry;
}

// The first number of the "Uid:" line of the status file: the real user.
std::optional<std::uint32_t> processRealUid(std::uint32_t pid, const std::string& procRoot)
{
    const auto status = readText(entryPath(procRoot, pid, "status"), StatLimit);
    if (!status)
        return std::nullopt;
    const std::string_view text = *status;
    // The newline ties the match to the start of a line; the same letters may occur inside another
    // one, such as the process name.
    const std::size_t line = text.starts_with("Uid:") ? 0 : text.find("\nUid:");
    if (line == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = text.substr(line == 0 ? 4 : line + 5);
    // When only blanks follow, the view becomes empty and parseNumber refuses it.
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    std::uint32_t uid = 0;
    if (!parseNumber(rest.substr(0, rest.find_first_of(" \t\n")), uid))
        return std::nullopt;
    return uid;
}

// Reads its fields directly, since parseStat leaves out nice, threads and policy. Kernel threads
// are answered for too, unlike in readProcess.
std::optional<ProcessScheduling> processScheduling(std::uint32_t pid, const std::string& procRoot)
{
    const auto content = readText(entryPath(procRoot, pid, "stat"), StatLimit);
    if (!content)
        return std::nullopt;
    const StatFields fields(*content);
    unsigned long long startTicks = 0;
    int policy = 0;
    ProcessScheduling scheduling;
    if (!fields.read(StartTimeField, startTicks) || !fields.read(NiceField, scheduling.nice)
        || !fields.read(ThreadsField, scheduling.threads) || !fields.read(PolicyField, policy))
        return std::nullopt;
    scheduling.creationTime = ticksToTime(startTicks);
    scheduling.realtime = policy == FifoPolicy || policy == RoundRobinPolicy;
    return scheduling;
}

std::optional<std::chrono::nanoseconds> processCreationTime(std::uint32_t pid, const std::string& procRoot)
{
    const auto content = readText(entryPath(procRoot, pid, "stat"), StatLimit);
    if (!content)
        return std::nullopt;
    const auto stat = parseStat(*content);
    if (!stat)
        return std::nullopt;
    return ticksToTime(stat->startTicks);
}

std::vector<std::uint32_t> listProcessIds(const std::string& procRoot)
{
    std::vector<std::uint32_t> pids;
    std::unique_ptr<DIR, FolderCloser> folder(::opendir(procRoot.c_str()));
    if (!folder)
        return pids;
    while (const dirent* item = ::readdir(folder.get())) {
        std::uint32_t pid = 0;
        // A name of digits can still be too large for 32 bits, such as 4294967296; parseNumber
        // rejects it.
        if (isProcessFolderName(item->d_name) && parseNumber(item->d_name, pid) && pid > 0)
            pids.push_back(pid);
    }
    // readdir promises no order; snapshotProcesses relies on this sort for its own ascending
    // result.
    std::sort(pids.begin(), pids.end());
    return pids;
}

std::vector<ProcessEntry> snapshotProcesses(const std::string& procRoot)
{
    std::vector<ProcessEntry> processes;
    const std::vector<std::uint32_t> pids = listProcessIds(procRoot);
    processes.reserve(pids.size());
    for (const std::uint32_t pid : pids) {
        if (auto entry = readProcess(pid, procRoot))
            processes.push_back(std::move(*entry));
    }
    return processes;
}

} // namespace platform
