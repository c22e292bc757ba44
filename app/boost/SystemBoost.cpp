/*
 * Speeds up one game process for a while and puts things back afterwards. apply() first undoes the
 * previous boost, then runs the chosen steps; each saves the old value only after its change took
 * effect, and restore() writes back just what was saved. Processes are remembered by pid and
 * creation time together, since a pid can be reused. The static functions need no boost: they look
 * up processes, report on the machine and free memory. All system access goes through
 * platform::BoostSystem, which callers can replace.
 */
#include "boost/SystemBoost.h"

#include "boost/LinuxBoostSystem.h"

#include <QStringList>

#include <algorithm>

namespace {

// Only processes at exactly this nice value are lowered, which is why calm() can save this
// constant as the old value.
constexpr int NormalNice = 0;
constexpr int BelowNormalNice = 10;
// A lower nice value means more processor time; a game already at -10 or below is left as it is.
constexpr int HighNice = -10;
// The bit that calm() sets on background processes. It is also part of ExemptBits, the bits
// liftThrottling() clears for the game.
constexpr std::uint32_t ExecutionSpeed = 0x1;
constexpr std::uint32_t ExemptBits = 0x5;
// Processes with pid 4 or lower are neither calmed nor trimmed.
constexpr std::uint32_t LastSystemPid = 4;
constexpr char PerformancePlan[] = "performance";

// The kernel's I/O priority: class in the top bits, level 0 (first) to 7 (last).
constexpr int IoClassShift = 13;
// Class 0 means that no I/O priority was ever set.
constexpr int IoClassNone = 0;
constexpr int IoClassBestEffort = 2;
// Class 2 moved up 13 bits is 16384, and level 7 makes it 16391: still best effort, but last in
// line.
constexpr int IoLowPriority = (IoClassBestEffort << IoClassShift) | 7;

// "Normal or better": the default class, or best effort at level 4 or before.
bool isNormalIoPriority(int raw)
{
    // Splits the raw value: 16388 is class 2 at level 4 and counts as normal, 16389 is level 5 and
    // does not. Other classes are refused too, so a real-time process is not pulled down and an
    // idle one is not raised.
    const int ioClass = raw >> IoClassShift;
    const int level = raw & ((1 << IoClassShift) - 1);
    return ioClass == IoClassNone || (ioClass == IoClassBestEffort && level <= 4);
}

// The name tables hold lower-case entries, so names must pass through here before they are looked
// up.
QString lowered(const std::string& name)
{
    return QString::fromStdString(name).toLower();
}

} // namespace

SystemBoost::SystemBoost(platform::BoostSystem* system)
    : m_system(system ? *system : machine())
{
}

// A boost does not outlive this object: whatever apply() changed and saved is put back here.
SystemBoost::~SystemBoost()
{
    restore();
}

platform::BoostSystem& SystemBoost::machine()
{
    return platform::LinuxBoostSystem::machine();
}

// Names that calmBackground() leaves alone. They are matched whole and after lower-casing, so a
// new entry must be written in lower case. The set is built on first use and then shared.
const QSet<QString>& SystemBoost::protectedProcessNames()
{
    static const QSet<QString> names = [] {
        const QStringList list{
            // the desktop's own processes
            "applicationframehost.exe", "audiodg.exe", "conhost.exe", "csrss.exe", "ctfmon.exe", "dllhost.exe",
            "dwm.exe", "explorer.exe", "fontdrvhost.exe", "lockapp.exe", "lsass.exe", "memory compression",
            "registry", "runtimebroker.exe", "searchhost.exe", "securityhealthsystray.exe", "services.exe",
            "shellexperiencehost.exe", "sihost.exe", "smss.exe", "startmenuexperiencehost.exe", "svchost.exe",
            "system", "taskhostw.exe", "taskmgr.exe", "textinputhost.exe", "wininit.exe", "winlogon.exe",
            // their counterparts here: display servers, compositors, audio, session bus, user manager
            "xorg", "xwayland", "gnome-shell", "kwin_wayland", "kwin_x11", "mutter", "weston", "sway", "pipewire",
            "pipewire-pulse", "wireplumber", "pulseaudio", "dbus-daemon", "dbus-broker", "systemd",
            // this system's own programs
            "quorvel.exe", "sluicer.exe", "quorvel", "sluicer",
            // voice and streaming
            "discord.exe", "obs64.exe", "obs32.exe", "teamspeak.exe", "ts3client_win64.exe"};
        return QSet<QString>(list.begin(), list.end());
    }();
    return names;
}

// True for anti-cheat programs, which calming and trimming both leave alone. Exact names are tried
// first, then parts of names, so "Game_BE.exe" matches through its ending without being in the
// table.
bool SystemBoost::isAntiCheatProcess(const QString& name)
{
    static const QSet<QString> table{"beservice.exe", "beservice_x64.exe", "easyanticheat.exe",
        "easyanticheat_eos.exe", "eseaclient.exe", "esportal.exe", "faceit.exe", "faceitclient.exe",
        "faceitservice.exe", "gamemon.des", "gamemon.exe", "gamemon64.exe", "pnkbstra.exe", "pnkbstrb.exe",
        "sguard64.exe", "sguardsvc64.exe", "vgc.exe", "vgtray.exe", "xxd-0.xem", "gameguard.des", "xigncode.exe",
        "ricochet.exe"};
    const QString lower = name.toLower();
    if (table.contains(lower))
        return true;
    return lower.contains(QLatin1String("anticheat")) || lower.contains(QLatin1String("anti-cheat"))
        || lower.contains(QLatin1String("battleye")) || lower.endsWith(QLatin1String("_be.exe"))
        || lower.endsWith(QLatin1String("_eac.exe")) || lower.endsWith(QLatin1String("_eac_eos.exe"));
}

// Gives the ids of the processors in the highest efficiency class, or nothing when all are alike
// and there is no faster group to choose. For ids 0, 1 and 2 with classes 1, 1 and 0 it gives 0
// and 1; with three classes only the top one counts.
std::vector<std::uint32_t> SystemBoost::performanceCpuSetIds(const std::vector<platform::CpuClass>& entries)
{
    // With no entries the search below would return end iterators, which must not be read.
    if (entries.empty())
        return {};
    const auto [lowest, highest] = std::minmax_element(entries.begin(), entries.end(),
        [](const platform::CpuClass& a, const platform::CpuClass& b) { return a.efficiencyClass < b.efficiencyClass; });
    if (lowest->efficiencyClass == highest->efficiencyClass)
        return {};
    std::vector<std::uint32_t> ids;
    for (const platform::CpuClass& entry : entries) {
        if (entry.efficiencyClass == highest->efficiencyClass)
            ids.push_back(entry.id);
    }
    return ids;
}

QList<BoostStepResult> SystemBoost::apply(std::uint32_t pid, const QString& exeName, const BoostOptions& options)
{
    // Must come first: the steps below overwrite the saved values, and those of an earlier game
    // would be lost with its settings still changed.
    restore();
    QList<BoostStepResult> results;
    // Set before the steps run, since they read the pid from here and not from an argument.
    m_pid = pid;
    // A process whose creation time cannot be read cannot be recognised later,
    // so it counts as one that cannot be opened.
    const auto created = m_system.creationTime(pid);
    const bool opened = created.has_value();
    // Zero stands for an unknown creation time. restore() then leaves the game alone, while the
    // power plan and the calmed processes are still put back.
    m_creationTime = created.value_or(Nanoseconds{0});
    // One result per requested option, in this order. Steps that act on the game itself are told
    // whether it could be opened; the plan step does not depend on it.
    if (options.highPriority)
        results.append(raisePriority(opened));
    if (options.noPowerThrottling)
        results.append(liftThrottling(opened));
    if (options.powerPlan)
        results.append(switchPlan());
    if (options.calmBackground)
        results.append(calmBackground(exeName));
    if (options.performanceCores)
        results.append(pinCores(opened));
    return results;
}

// Starts out as Refused, so each early return reports that unless a line before it says otherwise.
// A game at nice 0 goes to -10, and 0 is saved for restoreGame().
BoostStepResult SystemBoost::raisePriority(bool opened)
{
    BoostStepResult result{QStringLiteral("priority"), BoostStepResult::Refused, 0};
    const auto nice = opened ? m_system.niceOf(m_pid) : std::nullopt;
    if (!nice)
        return result;
    // Nothing is saved here, so restore() will not take away a priority this class did not give.
    if (m_system.isRealtime(m_pid) || *nice <= HighNice) {
        result.state = BoostStepResult::AlreadySo;
        return result;
    }
    if (!m_system.setNice(m_pid, HighNice)) {
        // Threads that did change go back; raising a nice value needs no right.
        m_system.setNice(m_pid, *nice);
        return result;
    }
    m_savedNice = *nice;
    result.state = BoostStepResult::Applied;
    return result;
}

// controlMask says which bits have been decided for the process, stateMask whether each is on. The
// game is exempt when both bits of 0x5 are decided and off.
BoostStepResult SystemBoost::liftThrottling(bool opened)
{
    BoostStepResult result{QStringLiteral("power"), BoostStepResult::Refused, 0};
    if (!m_system.throttlesProcesses()) {
        result.state = BoostStepResult::NotOnThisSystem;
        return result;
    }
    const auto state = opened ? m_system.throttling(m_pid) : std::nullopt;
    if (!state)
        return result;
    // Clear state bits are not enough: with both masks at 0 nothing has been decided yet, so the
    // call below is still made.
    if ((state->controlMask & ExemptBits) == ExemptBits && (state->stateMask & ExemptBits) == 0) {
        result.state = BoostStepResult::AlreadySo;
        return result;
    }
    // Control 0x1 with state 0x1 becomes control 0x5 with state 0x0. Other bits pass through
    // unchanged, and the old pair is saved whole.
    if (m_system.setThrottling(m_pid, {state->controlMask | ExemptBits, state->stateMask & ~ExemptBits})) {
        m_savedThrottling = state;
        result.state = BoostStepResult::Applied;
    }
    return result;
}

// Reports Unavailable both when no plan can be read and when the switch fails. The old plan is
// saved only after a successful switch, so restore() has nothing to do otherwise.
BoostStepResult SystemBoost::switchPlan()
{
    BoostStepResult result{QStringLiteral("plan"), BoostStepResult::Unavailable, 0};
    const auto active = m_system.activePowerPlan();
    if (!active || active->empty())
        return result;
    if (*active == PerformancePlan) {
        result.state = BoostStepResult::AlreadySo;
        return result;
    }
    if (m_system.activatePowerPlan(PerformancePlan)) {
        m_savedPlan = active;
        result.state = BoostStepResult::Applied;
    }
    return result;
}

// Slows down the other programs of the game's user. The result is Applied even when nobody was
// calmed; count tells how many were.
BoostStepResult SystemBoost::calmBackground(const QString& exeName)
{
    BoostStepResult result{QStringLiteral("background"), BoostStepResult::Applied, 0};
    // Without the game's user there is no session to calm: matching a failed
    // read would reach another user's (root's) processes.
    const auto gameUser = m_system.realUid(m_pid);
    if (!gameUser)
        return result;
    const std::uint32_t own = m_system.ownPid();
    // Asked once for the whole round. Only when it is false does calm() ask about each process
    // separately.
    const bool maySetAnyNice = m_system.maySetAnyNice();
    const QString gameName = exeName.toLower();
    for (const platform::ProcessEntry& entry : m_system.snapshot()) {
        const QString name = lowered(entry.exeName);
        // Leaves out system pids, this program, the game, its direct children, anything sharing
        // the game's name, and the protected and anti-cheat programs.
        if (entry.pid <= LastSystemPid || entry.pid == own || entry.pid == m_pid || entry.parentPid == m_pid
            || name == gameName || protectedProcessNames().contains(name) || isAntiCheatProcess(name))
            continue;
        // The user costs a file read of its own: asked only of what the names
        // and ids let through.
        if (m_system.realUid(entry.pid) != gameUser)
            continue;
        if (auto calmed = calm(entry, maySetAnyNice)) {
            // Kept for restore(). calm() returns a value only if something changed, so the list
            // and the count cover the same processes.
            m_calmed.push_back(*calmed);
            ++result.count;
        }
    }
    return result;
}

// Lowers one process's nice value, I/O priority and power state, each independently of the others,
// and returns what must be undone. No value means the process was left as it was.
std::optional<SystemBoost::CalmedProcess> SystemBoost::calm(const platform::ProcessEntry& entry, bool maySetAnyNice)
{
    // One stat line both proves this is still the snapshot's process and tells
    // what calming would change.
    const auto now = m_system.scheduling(entry.pid);
    // A different creation time means that the snapshot's process has ended and its pid now
    // belongs to another.
    if (!now || now->creationTime != entry.creationTime)
        return std::nullopt;
    // -1 marks an I/O priority that was not changed. Zero cannot serve for that, being a real
    // value: the default class.
    CalmedProcess process{entry.pid, now->creationTime, std::nullopt, false, -1};
    platform::PriorityChange change;
    change.threads = now->threads;
    const int nice = now->nice;
    // Nice goes up freely but comes back down only with a right to it: without
    // that right a calmed program would stay slowed after the boost.
    if (nice == NormalNice && !now->realtime && (maySetAnyNice || m_system.maySetNice(entry.pid, NormalNice)))
        change.nice = BelowNormalNice;
    // Only a normal I/O priority is lowered; one that is already low, or one that cannot be read,
    // stays.
    const auto io = m_system.ioPriority(entry.pid);
    if (io && isNormalIoPriority(*io))
        change.ioPriority = IoLowPriority;
    if (change.nice || change.ioPriority) {
        // The two values can succeed or fail separately, so each is undone or saved on its own. If
        // nice is refused but I/O is taken, only nice is written back here and only I/O is saved
        // for later.
        const platform::PriorityOutcome outcome = m_system.setPriorities(entry.pid, change);
        // Threads that did take a refused value get the old one back.
        const platform::PriorityChange undo{change.nice && !outcome.nice ? std::optional(nice) : std::nullopt,
            change.ioPriority && !outcome.ioPriority ? io : std::nullopt, change.threads};
        if (undo.nice || undo.ioPriority)
            m_system.setPriorities(entry.pid, undo);
        if (outcome.nice)
            process.savedNice = NormalNice;
        if (outcome.ioPriority)
            process.savedIoPriority = *io;
    }
    if (const auto state = m_system.throttling(entry.pid)) {
        // Marked as throttled only if the bit was off before. If it was already on, restoring must
        // not clear it, since the process had it before the boost.
        if (m_system.setThrottling(entry.pid, {state->controlMask | ExecutionSpeed, state->stateMask | ExecutionSpeed}))
            process.throttled = (state->stateMask & ExecutionSpeed) == 0;
    }
    // With nothing to undo, the process is neither kept nor counted.
    if (!process.savedNice && !process.throttled && process.savedIoPriority == -1)
        return std::nullopt;
    return process;
}

// Unavailable means there is no faster group of processors; Refused means there is one, but the
// game could not be opened or pinned.
BoostStepResult SystemBoost::pinCores(bool opened)
{
    BoostStepResult result{QStringLiteral("cores"), BoostStepResult::Unavailable, 0};
    const auto ids = performanceCpuSetIds(m_system.cpuClasses());
    if (ids.empty())
        return result;
    result.state = BoostStepResult::Refused;
    if (!opened)
        return result;
    if (auto masks = m_system.pinThreads(m_pid, ids)) {
        // What pinThreads() hands back is kept and given to restoreThreads() when the boost ends.
        m_savedMasks = std::move(masks);
        result.state = BoostStepResult::Applied;
    }
    return result;
}

// Guards against a reused pid. A process that has ended has no creation time to read, so the
// answer is false.
bool SystemBoost::isSameProcess(std::uint32_t pid, Nanoseconds creationTime) const
{
    const auto now = m_system.creationTime(pid);
    return now && *now == creationTime;
}

// Can be called at any time, even twice or with nothing applied: everything saved is cleared at
// the end, so a second call finds nothing to do. The plan and the calmed processes are put back
// even if the game has already ended.
void SystemBoost::restore()
{
    if (m_pid != 0 && m_creationTime != Nanoseconds{0} && isSameProcess(m_pid, m_creationTime))
        restoreGame();
    // Only if the performance plan is still active. If another was chosen during the boost, or the
    // plan cannot be read, that stands.
    if (m_savedPlan && m_system.activePowerPlan() == std::optional<std::string>(PerformancePlan))
        m_system.activatePowerPlan(*m_savedPlan);
    for (const CalmedProcess& process : m_calmed)
        restoreCalmed(process);
    // Cleared whether or not the calls above succeeded, so no failed restore is tried again later.
    m_calmed.clear();
    m_pid = 0;
    m_creationTime = Nanoseconds{0};
    m_savedNice.reset();
    m_savedThrottling.reset();
    m_savedMasks.reset();
    m_savedPlan.reset();
}

// Relies on restore() having just checked that the pid is still the game's. Steps that were not
// applied saved nothing and are skipped.
void SystemBoost::restoreGame()
{
    if (m_savedNice)
        m_system.setNice(m_pid, *m_savedNice);
    if (m_savedThrottling)
        m_system.setThrottling(m_pid, *m_savedThrottling);
    if (m_savedMasks)
        m_system.restoreThreads(m_pid, *m_savedMasks);
}

void SystemBoost::restoreCalmed(const CalmedProcess& process)
{
    // Read afresh for two reasons: to confirm the process is the one that was calmed, and to get
    // its present threads, which may differ from those at calming time.
    const auto now = m_system.scheduling(process.pid);
    if (!now || now->creationTime != process.creationTime)
        return;
    const platform::PriorityChange change{process.savedNice,
        process.savedIoPriority != -1 ? std::optional(process.savedIoPriority) : std::nullopt, now->threads};
    if (change.nice || change.ioPriority)
        m_system.setPriorities(process.pid, change);
    if (process.throttled) {
        // Clears just the one bit in the current state, so other bits that changed during the
        // boost are kept.
        if (const auto state = m_system.throttling(process.pid))
            m_system.setThrottling(process.pid, {state->controlMask, state->stateMask & ~ExecutionSpeed});
    }
}

// Like the other static functions that take a system, this one works on the real machine when the
// pointer is null.
platform::MemoryFigures SystemBoost::memoryStatus(platform::BoostSystem* system)
{
    return (system ? *system : machine()).memory();
}

std::vector<platform::ProcessEntry> SystemBoost::processSnapshot(platform::BoostSystem* system)
{
    return (system ? *system : machine()).snapshot();
}

// Returns the first match in snapshot order, or 0 when there is none or the name is empty. Case is
// ignored, and the user must match, so another user's copy of the same program is not picked.
std::uint32_t SystemBoost::findProcessId(const QString& exeName, std::uint32_t user, platform::BoostSystem* system)
{
    if (exeName.isEmpty())
        return 0;
    for (const platform::ProcessEntry& entry : processSnapshot(system)) {
        if (entry.realUid == user && QString::fromStdString(entry.exeName).compare(exeName, Qt::CaseInsensitive) == 0)
            return entry.pid;
    }
    return 0;
}

// Collects the pids to leave alone when memory is trimmed: the game, its direct children and
// anti-cheat programs.
QSet<std::uint32_t> SystemBoost::trimSkipSet(std::uint32_t gamePid, const std::vector<platform::ProcessEntry>& entries)
{
    QSet<std::uint32_t> skip;
    if (gamePid != 0)
        skip.insert(gamePid);
    for (const platform::ProcessEntry& entry : entries) {
        // The test for 0 matters without a game: top-level processes have parent 0 and would
        // otherwise be taken for its children.
        if ((gamePid != 0 && entry.parentPid == gamePid) || isAntiCheatProcess(QString::fromStdString(entry.exeName)))
            skip.insert(entry.pid);
    }
    return skip;
}

// Asks the system to trim each process that is not excluded and counts the outcomes.
SystemBoost::TrimStats SystemBoost::trimWorkingSets(const QSet<std::uint32_t>& skip, platform::BoostSystem* system)
{
    platform::BoostSystem& machineOrFake = system ? *system : machine();
    const std::uint32_t own = machineOrFake.ownPid();
    TrimStats stats;
    // This snapshot is newer than the one the skip set was built from, so anti-cheat programs are
    // checked for again by name.
    for (const platform::ProcessEntry& entry : machineOrFake.snapshot()) {
        if (entry.pid <= LastSystemPid || entry.pid == own || skip.contains(entry.pid)
            || isAntiCheatProcess(QString::fromStdString(entry.exeName)))
            continue;
        // Counts attempts. Failures have no counter of their own: with 10 processes, 7 trimmed, 2
        // not permitted and none unsupported, 1 failed.
        ++stats.processes;
        switch (machineOrFake.trim(entry.pid)) {
        case platform::TrimOutcome::Trimmed:
            ++stats.trimmed;
            break;
        case platform::TrimOutcome::NotPermitted:
            ++stats.notPermitted;
            break;
        case platform::TrimOutcome::Unsupported:
            ++stats.unsupported;
            break;
        case platform::TrimOutcome::Failed:
            break;
        }
    }
    return stats;
}

// The purge is tried only once the privilege is granted. False can mean either step failed.
bool SystemBoost::purgeStandbyList(platform::BoostSystem* system)
{
    platform::BoostSystem& target = system ? *system : machine();
    return target.enablePrivilege("SeProfileSingleProcessPrivilege") && target.purgeStandby();
}

// Works the same way with a different privilege: without it the flush is not attempted.
bool SystemBoost::flushFileCache(platform::BoostSystem* system)
{
    platform::BoostSystem& target = system ? *system : machine();
    return target.enablePrivilege("SeIncreaseQuotaPrivilege") && target.flushFileCache();
}

bool SystemBoost::enablePrivilege(const QString& name, platform::BoostSystem* system)
{
    return (system ? *system : machine()).enablePrivilege(name.toStdString());
}

bool SystemBoost::mayTrimOthers(platform::BoostSystem* system)
{
    return (system ? *system : machine()).mayPageOutOthers();
}

bool SystemBoost::isElevated(platform::BoostSystem* system)
{
    return (system ? *system : machine()).isElevated();
}

bool SystemBoost::throttlesProcesses(platform::BoostSystem* system)
{
    return (system ? *system : machine()).throttlesProcesses();
}

// Names the steps this machine cannot offer, by the keys apply() uses in its results, without
// changing anything. Each test repeats the one its step makes, so the two must change together: a
// machine whose processors are all alike lists "cores", just as pinCores() would report
// Unavailable. The priority and background steps are not tested here.
QStringList SystemBoost::missingSteps(platform::BoostSystem* system)
{
    platform::BoostSystem& on = system ? *system : machine();
    QStringList keys;
    if (!on.throttlesProcesses())
        keys.append(QStringLiteral("power"));
    const auto plan = on.activePowerPlan();
    if (!plan || plan->empty())
        keys.append(QStringLiteral("plan"));
    if (performanceCpuSetIds(on.cpuClasses()).empty())
        keys.append(QStringLiteral("cores"));
    return keys;
}
