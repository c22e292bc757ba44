// The boost on real processes: a stand-in game with threads and a quiet
// neighbour, both children of this test. The background step sees only this
// test's children, never the machine's process table. Run as root and once
// as an unprivileged user (setpriv), where raising a priority is refused and
// a nice value that could not be put back is never changed.
#include "boost/SystemBoost.h"

#include "NormalPriority.h"
#include "SpawnedProgram.h"
#include "boost/LinuxBoostSystem.h"

#include <QtTest>

#include <dirent.h>
#include <fstream>
#include <sys/resource.h>
#include <sys/syscall.h>

namespace {

constexpr int IoprioWhoProcess = 1;
constexpr int LowIo = (2 << 13) | 7;

// The machine, with a process table cut down to the test's own children and
// a fake sysfs that makes CPU 1 the only fast core.
class ChildrenOnly : public platform::LinuxBoostSystem {
public:
    ChildrenOnly(std::string sysRoot, std::vector<pid_t> children)
        : LinuxBoostSystem({"/proc", std::move(sysRoot), "/nonexistent-tool"})
        , m_children(std::move(children))
    {
    }
    std::vector<platform::ProcessEntry> snapshot() override
    {
        std::vector<platform::ProcessEntry> list;
        for (const pid_t pid : m_children) {
            if (auto entry = platform::readProcess(static_cast<std::uint32_t>(pid))) {
                // An earlier process under the same id, as a snapshot taken
                // just before it ended would list it.
                if (pid == staleInSnapshot)
                    entry->creationTime -= std::chrono::seconds(1);
                list.push_back(*entry);
            }
        }
        return list;
    }
    // A later process under the same id, as after the calmed one ended.
    std::optional<platform::ProcessScheduling> scheduling(std::uint32_t pid) override
    {
        auto now = LinuxBoostSystem::scheduling(pid);
        if (now && static_cast<pid_t>(pid) == replacedLater)
            now->creationTime += std::chrono::seconds(1);
        return now;
    }

    pid_t staleInSnapshot = 0;
    pid_t replacedLater = 0;

private:
    std::vector<pid_t> m_children;
};

std::vector<pid_t> threadsOf(pid_t pid)
{
    std::vector<pid_t> tids;
    const std::string path = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* folder = ::opendir(path.c_str())) {
        while (const dirent* item = ::readdir(folder)) {
            if (item->d_name[0] != '.')
                tids.push_back(std::stoi(item->d_name));
        }
        ::closedir(folder);
    }
    return tids;
}

QList<int> nices(pid_t pid)
{
    QList<int> list;
    for (const pid_t tid : threadsOf(pid))
        list.append(::getpriority(PRIO_PROCESS, static_cast<id_t>(tid)));
    return list;
}

QList<long> ioPriorities(pid_t pid)
{
    QList<long> list;
    for (const pid_t tid : threadsOf(pid))
        list.append(::syscall(SYS_ioprio_get, IoprioWhoProcess, tid));
    return list;
}

QList<QList<int>> affinities(pid_t pid)
{
    QList<QList<int>> list;
    for (const pid_t tid : threadsOf(pid)) {
        cpu_set_t mask;
        CPU_ZERO(&mask);
        ::sched_getaffinity(tid, sizeof mask, &mask);
        QList<int> cpus;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &mask))
                cpus.append(cpu);
        }
        list.append(cpus);
    }
    return list;
}

template <typename T>
QList<T> repeated(T value, qsizetype count)
{
    return QList<T>(count, value);
}

} // namespace

class BoostProcessesTest : public QObject {
    Q_OBJECT

    TemporaryFolder m_folder;
    std::unique_ptr<SpawnedProgram> m_game;
    std::unique_ptr<SpawnedProgram> m_neighbour;
    bool m_root = ::geteuid() == 0;

    std::string sysRoot() const { return (m_folder.path() / "sys").string(); }

    std::unique_ptr<ChildrenOnly> system() const
    {
        return std::make_unique<ChildrenOnly>(sysRoot(), std::vector<pid_t>{m_game->pid(), m_neighbour->pid()});
    }

private slots:
    void initTestCase()
    {
        if (!runAtNormalPriority())
            QSKIP("needs a start at nice 0");
        QVERIFY(m_folder.isValid());
        for (int cpu = 0; cpu < 2; ++cpu) {
            const auto folder = m_folder.path() / "sys/devices/system/cpu" / ("cpu" + std::to_string(cpu));
            std::filesystem::create_directories(folder);
            std::ofstream(folder / "cpu_capacity") << (cpu == 0 ? "512\n" : "1024\n");
        }
        if (std::thread::hardware_concurrency() < 2)
            QSKIP("pinning needs two cores");
    }

    void init()
    {
        m_game = std::make_unique<SpawnedProgram>(QUORVEL_TEST_GAME, m_folder.path(), "game.exe",
            std::vector<std::string>{"game.exe"});
        // The neighbour has threads too: calming reaches every one of them.
        m_neighbour = std::make_unique<SpawnedProgram>(QUORVEL_TEST_GAME, m_folder.path(), "neighbour",
            std::vector<std::string>{"neighbour"});
        QVERIFY(m_game->isRunning() && m_neighbour->isRunning());
        QTRY_COMPARE(threadsOf(m_game->pid()).size(), std::size_t(4));
        QTRY_COMPARE(threadsOf(m_neighbour->pid()).size(), std::size_t(4));
    }

    void cleanup()
    {
        m_game.reset();
        m_neighbour.reset();
    }

    void applyAndRestoreRoundTrip()
    {
        const QList<int> gameNice = nices(m_game->pid());
        const QList<long> gameIo = ioPriorities(m_game->pid());
        const QList<QList<int>> gameCpus = affinities(m_game->pid());
        const QList<long> neighbourIo = ioPriorities(m_neighbour->pid());
        auto machine = system();
        SystemBoost boost(machine.get());
        const auto results = boost.apply(static_cast<std::uint32_t>(m_game->pid()), "game.exe",
            {true, true, false, true, true});
        QCOMPARE(results.size(), 4);
        QCOMPARE(results[0].state, m_root ? 0 : 2);
        QCOMPARE(results[1].state, BoostStepResult::NotOnThisSystem);
        QCOMPARE(results[2].count, 1);
        QCOMPARE(results[3].state, 0);
        QCOMPARE(nices(m_game->pid()), repeated(m_root ? -10 : 0, 4));
        QCOMPARE(affinities(m_game->pid()), repeated(QList<int>{1}, 4));
        QCOMPARE(ioPriorities(m_neighbour->pid()), repeated(long(LowIo), 4));
        // Without the right to lower it again, the neighbour's nice value stays.
        QCOMPARE(nices(m_neighbour->pid()), repeated(m_root ? 10 : 0, 4));
        QCOMPARE(ioPriorities(m_game->pid()), gameIo);

        boost.restore();
        QCOMPARE(nices(m_game->pid()), gameNice);
        QCOMPARE(affinities(m_game->pid()), gameCpus);
        QCOMPARE(nices(m_neighbour->pid()), repeated(0, 4));
        QCOMPARE(ioPriorities(m_neighbour->pid()), neighbourIo);
    }

    void aNeighbourWhoseIdWasReusedIsNeitherCalmedNorRestored()
    {
        const auto gamePid = static_cast<std::uint32_t>(m_game->pid());
        const QList<long> neighbourIo = ioPriorities(m_neighbour->pid());
        {
            auto machine = system();
            machine->staleInSnapshot = m_neighbour->pid();
            SystemBoost boost(machine.get());
            QCOMPARE(boost.apply(gamePid, "game.exe", {false, false, false, true, false}).constFirst().count, 0);
            QCOMPARE(ioPriorities(m_neighbour->pid()), neighbourIo);
            QCOMPARE(nices(m_neighbour->pid()), repeated(0, 4));
        }
        auto machine = system();
        SystemBoost boost(machine.get());
        QCOMPARE(boost.apply(gamePid, "game.exe", {false, false, false, true, false}).constFirst().count, 1);
        QCOMPARE(ioPriorities(m_neighbour->pid()), repeated(long(LowIo), 4));
        machine->replacedLater = m_neighbour->pid();
        boost.restore();
        QCOMPARE(ioPriorities(m_neighbour->pid()), repeated(long(LowIo), 4));
        QCOMPARE(boost.calmedCount(), 0);
    }

    // Paging another program out needs root here: as root both children are
    // trimmed, and without it both refusals are told as such.
    void aTrimSaysWhetherTheRightWasThere()
    {
        auto machine = system();
        const SystemBoost::TrimStats stats = SystemBoost::trimWorkingSets({}, machine.get());
        QCOMPARE(stats.processes, 2u);
        QCOMPARE(stats.trimmed, m_root ? 2u : 0u);
        QCOMPARE(stats.notPermitted, m_root ? 0u : 2u);
        QCOMPARE(stats.unsupported, 0u);
    }

    void aGoneGameIsRefusedAndAReplacedNeighbourLeftAlone()
    {
        auto machine = system();
        const auto gamePid = static_cast<std::uint32_t>(m_game->pid());
        m_game->stop();
        SystemBoost boost(machine.get());
        const auto results = boost.apply(gamePid, "game.exe", {true, true, false, false, true});
        QCOMPARE(results.size(), 3);
        QCOMPARE(results[0].state, BoostStepResult::Refused);
        QCOMPARE(results[1].state, BoostStepResult::NotOnThisSystem);
        QCOMPARE(results[2].state, BoostStepResult::Refused);
        boost.restore();
        QCOMPARE(boost.pid(), 0u);
    }
};

QTEST_GUILESS_MAIN(BoostProcessesTest)
#include "tst_boostprocesses.moc"
