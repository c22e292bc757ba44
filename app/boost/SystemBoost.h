#pragma once

#include "boost/BoostOptions.h"
#include "boost/BoostStepResult.h"

#include "boost/BoostSystem.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

// Puts the machine behind the running game and quietens the processes around
// it, then puts everything back as it found it. Every process touched later is
// first matched by its creation time, so a process that ended and whose id was
// reused is never changed; a process whose creation time cannot be read is
// never changed at all.
//
// Linux forms: priority classes are nice values (NORMAL 0, BELOW_NORMAL 10,
// HIGH -10), the I/O priority is the kernel's ioprio, performance cores are the
// fastest class of cores, the "game's session" is its real user.
class SystemBoost {
public:
    struct TrimStats {
        std::uint32_t processes = 0;
        std::uint32_t trimmed = 0;
        // Of the processes not trimmed: refused for want of rights, and
        // refused because the kernel cannot do it.
        std::uint32_t notPermitted = 0;
        std::uint32_t unsupported = 0;
    };

    using Nanoseconds = std::chrono::nanoseconds;

    // system: the machine's when null.
    explicit SystemBoost(platform::BoostSystem* system = nullptr);
    ~SystemBoost();
    SystemBoost(const SystemBoost&) = delete;
    SystemBoost& operator=(const SystemBoost&) = delete;

    // One result per enabled option, in step order; any boost still applied is
    // restored first.
    QList<BoostStepResult> apply(std::uint32_t pid, const QString& exeName, const BoostOptions& options);
    // Undoes everything recorded; harmless when nothing is applied.
    void restore();

    // The boosted game's process id; 0 when no boost is applied.
    std::uint32_t pid() const { return m_pid; }
    int calmedCount() const { return static_cast<int>(m_calmed.size()); }

    static const QSet<QString>& protectedProcessNames();
    static bool isAntiCheatProcess(const QString& name);
    // The ids of the fastest class of cores; none when every core is of one class.
    static std::vector<std::uint32_t> performanceCpuSetIds(const std::vector<platform::CpuClass>& entries);

    // Stateless operations, on the machine unless a system is given.
    static platform::MemoryFigures memoryStatus(platform::BoostSystem* system = nullptr);
    static std::vector<platform::ProcessEntry> processSnapshot(platform::BoostSystem* system = nullptr);
    // The first of the user's own processes (by real user) of that name, any
    // case; 0 for none. Another account's program of the game's name is no game.
    static std::uint32_t findProcessId(const QString& exeName, std::uint32_t user,
        platform::BoostSystem* system = nullptr);
    static QSet<std::uint32_t> trimSkipSet(std::uint32_t gamePid, const std::vector<platform::ProcessEntry>& entries);
    static TrimStats trimWorkingSets(const QSet<std::uint32_t>& skip, platform::BoostSystem* system = nullptr);
    static bool purgeStandbyList(platform::BoostSystem* system = nullptr);
    static bool flushFileCache(platform::BoostSystem* system = nullptr);
    static bool enablePrivilege(const QString& name, platform::BoostSystem* system = nullptr);
    static bool isElevated(platform::BoostSystem* system = nullptr);
    static bool mayTrimOthers(platform::BoostSystem* system = nullptr);
    // Whether the system slows processes down for power on its own: without
    // that the power step has nothing to lift.
    static bool throttlesProcesses(platform::BoostSystem* system = nullptr);
    // The keys of the steps that would come back unavailable here, asked
    // without applying anything: no throttling to lift ("power"), no power
    // plan to switch ("plan"), cores all of one class ("cores"). Reading the
    // plan may run a tool: not for the window's thread.
    static QStringList missingSteps(platform::BoostSystem* system = nullptr);

    static platform::BoostSystem& machine();

private:
    struct CalmedProcess {
        std::uint32_t pid = 0;
        Nanoseconds creationTime{0};
        std::optional<int> savedNice;
        bool throttled = false;
        int savedIoPriority = -1;
    };

    BoostStepResult raisePriority(bool opened);
    BoostStepResult liftThrottling(bool opened);
    BoostStepResult switchPlan();
    BoostStepResult calmBackground(const QString& exeName);
    BoostStepResult pinCores(bool opened);
    std::optional<CalmedProcess> calm(const platform::ProcessEntry& entry, bool maySetAnyNice);
    bool isSameProcess(std::uint32_t pid, Nanoseconds creationTime) const;
    void restoreGame();
    void restoreCalmed(const CalmedProcess& process);

    platform::BoostSystem& m_system;
    std::uint32_t m_pid = 0;
    Nanoseconds m_creationTime{0};
    std::optional<int> m_savedNice;
    std::optional<platform::ThrottlingState> m_savedThrottling;
    std::optional<platform::ThreadMasks> m_savedMasks;
    std::optional<std::string> m_savedPlan;
    std::vector<CalmedProcess> m_calmed;
};
