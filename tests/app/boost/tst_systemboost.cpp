// The game boost and the memory operations against a machine in a table.
#include "FakeBoostSystem.h"
#include "boost/SystemBoost.h"

#include <QtTest>

namespace {

// The game's id in most tests. It lies above 4, because ids up to 4 count as the system's and are
// passed over.
constexpr std::uint32_t Game = 500;
// The I/O class sits in the bits from 13 up and the level in the low ones: class 2, best effort,
// with level 7, the lowest, gives 16384 + 7 = 16391.
constexpr int LowIo = (2 << 13) | 7;

// Turns on the one step whose result key is given, so a test sees that step's effect alone. A key
// that matches none leaves all five off.
BoostOptions only(const QString& step)
{
    BoostOptions options;
    options.highPriority = step == QLatin1String("priority");
    options.noPowerThrottling = step == QLatin1String("power");
    options.powerPlan = step == QLatin1String("plan");
    options.calmBackground = step == QLatin1String("background");
    options.performanceCores = step == QLatin1String("cores");
    return options;
}

BoostOptions all()
{
    // The values go in by position, so an option added to BoostOptions later would not be switched
    // on here without a value of its own.
    return {true, true, true, true, true};
}

// Reduces the results to their state numbers, so that data rows can hold them as plain integers.
// As the rows below use them, 0 is changed, 1 is already as wanted, 2 is refused or unreadable,
// and 3 is not to be had on this machine.
QList<int> states(const QList<BoostStepResult>& results)
{
    QList<int> list;
    for (const BoostStepResult& result : results)
        list.append(result.state);
    return list;
}

} // namespace

// Each test fills a FakeBoostSystem with processes, lets SystemBoost apply its steps to it, reads
// the fake's values, then restores and reads them again. The fake is declared before the boost in
// each test: locals are destroyed in reverse order, and the boost still uses the system in its
// destructor to put things back.
class SystemBoostTest : public QObject {
    Q_OBJECT

private slots:
    void stepsFollowTheOptionsInOrder()
    {
        FakeBoostSystem system;
        system.add(Game, "game.exe");
        SystemBoost boost(&system);
        // With every option off there is nothing to report, yet the game's id is remembered. The
        // second apply then shows that the results come in a fixed order.
        QVERIFY(boost.apply(Game, "game.exe", BoostOptions{}).isEmpty());
        QCOMPARE(boost.pid(), Game);
        const auto results = boost.apply(Game, "game.exe", all());
        QStringList keys;
        for (const BoostStepResult& result : results)
            keys << result.key;
        QCOMPARE(keys, QStringList({"priority", "power", "plan", "background", "cores"}));
    }

    // The step only ever raises the priority: 0 becomes -10, while -15 stays at -15 and is not
    // pulled down to -10. A real-time process counts as high already, and its nice value is left
    // alone.
    void priorityStates_data()
    {
        QTest::addColumn<int>("nice");
        QTest::addColumn<bool>("realtime");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("boostedNice");
        QTest::newRow("normal") << 0 << false << false << true << 0 << -10;
        QTest::newRow("already high") << -10 << false << false << true << 1 << -10;
        QTest::newRow("higher still") << -15 << false << false << true << 1 << -15;
        QTest::newRow("real-time") << 0 << true << false << true << 1 << 0;
        QTest::newRow("refused") << 0 << false << true << true << 2 << 0;
        QTest::newRow("not openable") << 0 << false << false << false << 2 << 0;
    }
    void priorityStates()
    {
        QFETCH(int, nice);
        QFETCH(bool, realtime);
        QFETCH(bool, refused);
        QFETCH(bool, readable);
        QFETCH(int, state);
        QFETCH(int, boostedNice);
        FakeBoostSystem system;
        auto& game = system.add(Game, "game.exe");
        game.nice = nice;
        game.realtime = realtime;
        game.niceRefused = refused;
        // Without a readable creation time the process cannot be told from a later one with the
        // same id. The step then reports 2 and changes nothing, even though setting nice would
        // have worked.
        game.creationReadable = readable;
        SystemBoost boost(&system);
        QCOMPARE(states(boost.apply(Game, "game.exe", only("priority"))), QList<int>{state});
        QCOMPARE(system.process(Game).nice, boostedNice);
        boost.restore();
        // Holds for all rows: where nothing was changed, restoring must not write anything else
        // either.
        QCOMPARE(system.process(Game).nice, nice);
    }

    void powerStates_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::addColumn<quint32>("control");
        QTest::addColumn<quint32>("stateMask");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<int>("state");
        // This row cannot be written and still gives 1, so the answer comes from reading alone.
        // The next two rows share their masks and differ only in the write being allowed: 2
        // without it, 0 with it.
        QTest::newRow("exempt as read here") << true << 0x5u << 0x0u << false << 1;
        QTest::newRow("throttled, refused") << true << 0x1u << 0x1u << false << 2;
        QTest::newRow("throttled, lifted") << true << 0x1u << 0x1u << true << 0;
        QTest::newRow("unreadable") << false << 0u << 0u << true << 2;
    }
    void powerStates()
    {
        QFETCH(bool, readable);
        QFETCH(quint32, control);
        QFETCH(quint32, stateMask);
        QFETCH(bool, writable);
        QFETCH(int, state);
        FakeBoostSystem system;
        auto& game = system.add(Game, "game.exe");
        game.throttling = readable ? std::optional(platform::ThrottlingState{control, stateMask}) : std::nullopt;
        game.throttlingWritable = writable;
        SystemBoost boost(&system);
        QCOMPARE(states(boost.apply(Game, "game.exe", only("power"))), QList<int>{state});
        boost.restore();
        // In the unreadable row throttling is an empty optional with no masks to compare; reading
        // through it would be undefined behaviour.
        if (readable) {
            QCOMPARE(system.process(Game).throttling->controlMask, control);
            QCOMPARE(system.process(Game).throttling->stateMask, stateMask);
        }
    }

    void planStates_data()
    {
        QTest::addColumn<QString>("active");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("userPicksMeanwhile");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("afterRestore");
        QTest::newRow("switched and back") << "balanced" << true << "" << 0 << "balanced";
        QTest::newRow("already performance") << "performance" << true << "" << 1 << "performance";
        // Restoring goes back to the earlier plan only while the boost's own choice is still
        // active. The user moved from performance to power-saver meanwhile, so power-saver stays.
        QTest::newRow("user's later choice stays") << "balanced" << true << "power-saver" << 0 << "power-saver";
        QTest::newRow("no plan here") << "" << true << "" << 3 << "";
        // A refused switch gives 3, as a machine without plans does, and not the 2 that the steps
        // on the game's process report.
        QTest::newRow("switch refused") << "balanced" << false << "" << 3 << "balanced";
    }
    void planStates()
    {
        QFETCH(QString, active);
        QFETCH(bool, writable);
        QFETCH(QString, userPicksMeanwhile);
        QFETCH(int, state);
        QFETCH(QString, afterRestore);
        FakeBoostSystem system;
        system.add(Game, "game.exe");
        system.plan = active.isEmpty() ? std::nullopt : std::optional(active.toStdString());
        system.planWritable = writable;
        SystemBoost boost(&system);
        QCOMPARE(states(boost.apply(Game, "game.exe", only("plan"))), QList<int>{state});
        // Stands for the user changing the plan while the game runs, so it has to happen between
        // apply and restore.
        if (!userPicksMeanwhile.isEmpty())
            system.plan = userPicksMeanwhile.toStdString();
        boost.restore();
        QCOMPARE(QString::fromStdString(system.plan.value_or("")), afterRestore);
    }

    void planAndBackgroundWorkWhenTheGameCannotBeOpened()
    {
        FakeBoostSystem system;
        system.add(Game, "game.exe").creationReadable = false;
        system.add(600, "browser");
        SystemBoost boost(&system);
        // In step order: priority, power and cores need the game's process and fail with 2, while
        // plan and background do not need it and succeed.
        QCOMPARE(states(boost.apply(Game, "game.exe", all())), QList<int>({2, 2, 0, 0, 2}));
        QCOMPARE(system.process(600).nice, 10);
        // Both cores now have the same class, so there is no faster group to pin to. The answer
        // changes from 2 to 3 although the game still cannot be opened: the cores are looked at
        // before the process.
        system.cores = {{0, 1}, {1, 1}};
        QCOMPARE(states(boost.apply(Game, "game.exe", only("cores"))), QList<int>{3});
    }

    void backgroundCalmsOnlyOrdinaryProcessesOfTheGamesUser()
    {
        FakeBoostSystem system;
        // The game is written in three ways, "Game.exe" here, "GAME.EXE" at 502 and "game.exe" in
        // the call, so the match by name must ignore case.
        system.add(Game, "Game.exe");
        system.add(3, "init-like");                 // pid 4 or below
        system.add(system.own, "quorvel-test");     // this program
        system.add(501, "helper", Game);            // the game's child
        system.add(502, "GAME.EXE");                // the game's name
        system.add(503, "dwm.exe");                 // protected
        system.add(504, "pipewire");                // protected here
        system.add(505, "EasyAntiCheat.exe");       // anti-cheat
        system.add(506, "daemon", 1, 0);            // another user
        system.add(507, "grandchild", 501);         // calmed: only direct children are spared
        system.add(508, "browser");                 // calmed
        system.add(509, "unknown").creationReadable = false; // never calmed without its identity
        system.add(510, "ending").uid.reset();      // its user cannot be read
        system.add(511, "successor").replacedAfterSnapshot = true; // the id was reused since
        SystemBoost boost(&system);
        const auto results = boost.apply(Game, "game.exe", only("background"));
        // The last number counts the calmed processes: of all those added, only 507 and 508
        // qualify.
        QCOMPARE(results, QList<BoostStepResult>({{"background", 0, 2}}));
        // The user is read for the game and for what the names and ids let through.
        QCOMPARE(system.uidReads, std::vector<std::uint32_t>({Game, 506, 507, 508, 509, 510, 511}));
        // Both values are checked for every spared process, since lowering only its I/O would be a
        // change as well.
        for (const std::uint32_t pid : {3u, system.own, 501u, 502u, 503u, 504u, 505u, 506u, 509u, 510u, 511u}) {
            QCOMPARE(system.process(pid).nice, 0);
            QCOMPARE(system.process(pid).io, 0);
        }
        for (const std::uint32_t pid : {507u, 508u}) {
            QCOMPARE(system.process(pid).nice, 10);
            QCOMPARE(system.process(pid).io, LowIo);
        }
        boost.restore();
        for (const std::uint32_t pid : {507u, 508u}) {
            QCOMPARE(system.process(pid).nice, 0);
            QCOMPARE(system.process(pid).io, 0);
        }
    }

    // Nice moves only from exactly 0, and I/O only from a level above best effort 5: 0 and best
    // effort 4 drop to LowIo, while best effort 5 and idle are low enough already. The count is of
    // processes and not of changes, so "normal", where both values move, still counts 1.
    void backgroundChangesOnlyWhatItCanPutBack_data()
    {
        QTest::addColumn<int>("nice");
        QTest::addColumn<int>("io");
        QTest::addColumn<bool>("mayLowerNice");
        QTest::addColumn<bool>("capability");
        QTest::addColumn<bool>("niceRefused");
        QTest::addColumn<bool>("realtime");
        QTest::addColumn<int>("calmedNice");
        QTest::addColumn<int>("calmedIo");
        QTest::addColumn<int>("count");
        const int be4 = (2 << 13) | 4;
        const int be5 = (2 << 13) | 5;
        const int idle = 3 << 13;
        QTest::newRow("normal") << 0 << 0 << true << false << false << false << 10 << LowIo << 1;
        QTest::newRow("best effort 4") << 0 << be4 << true << false << false << false << 10 << LowIo << 1;
        QTest::newRow("already below normal keeps its class") << 5 << 0 << true << false << false << false << 5 << LowIo << 1;
        QTest::newRow("above normal keeps its class") << -5 << 0 << true << false << false << false << -5 << LowIo << 1;
        QTest::newRow("low I/O kept") << 0 << be5 << true << false << false << false << 10 << be5 << 1;
        QTest::newRow("idle I/O kept") << 0 << idle << true << false << false << false << 10 << idle << 1;
        QTest::newRow("nothing to change") << 5 << be5 << true << false << false << false << 5 << be5 << 0;
        // Raising nice is easy, but lowering it again needs a right. Without that right the step
        // would leave the process slow for good, so nice is not touched and only the I/O, which
        // can be undone, is lowered.
        QTest::newRow("nice one-way: only I/O") << 0 << 0 << false << false << false << false << 0 << LowIo << 1;
        QTest::newRow("the capability alone undoes nice") << 0 << 0 << false << true << false << false << 10 << LowIo << 1;
        QTest::newRow("nice refused: only I/O") << 0 << 0 << true << false << true << false << 0 << LowIo << 1;
        QTest::newRow("real time keeps its nice") << 0 << 0 << true << false << false << true << 0 << LowIo << 1;
    }
    void backgroundChangesOnlyWhatItCanPutBack()
    {
        QFETCH(int, nice);
        QFETCH(int, io);
        QFETCH(bool, mayLowerNice);
        QFETCH(bool, capability);
        QFETCH(bool, niceRefused);
        QFETCH(bool, realtime);
        QFETCH(int, calmedNice);
        QFETCH(int, calmedIo);
        QFETCH(int, count);
        FakeBoostSystem system;
        // Either of these two is enough to undo a raised nice, and the rows try each without the
        // other.
        system.mayLowerNice = mayLowerNice;
        system.niceCapability = capability;
        system.add(Game, "game.exe");
        auto& other = system.add(600, "editor");
        other.nice = nice;
        other.io = io;
        other.niceRefused = niceRefused;
        other.realtime = realtime;
        SystemBoost boost(&system);
        // Only the background step is on, so the first result is the only one.
        QCOMPARE(boost.apply(Game, "game.exe", only("background")).constFirst().count, count);
        QCOMPARE(system.process(600).nice, calmedNice);
        QCOMPARE(system.process(600).io, calmedIo);
        boost.restore();
        // The starting values must come back exactly, also for a value the step had left alone,
        // such as the nice of 5 or the idle I/O.
        QCOMPARE(system.process(600).nice, nice);
        QCOMPARE(system.process(600).io, io);
    }

    // Each change goes to as many threads as the process had when it was read
    // last: a process that started threads while calmed gets them all back.
    void calmingAndRestoreUseTheThreadCountJustRead()
    {
        FakeBoostSystem system;
        system.add(Game, "game.exe");
        system.add(600, "single");
        system.add(601, "threaded").threads = 4;
        SystemBoost boost(&system);
        QCOMPARE(boost.apply(Game, "game.exe", only("background")).constFirst().count, 2);
        QCOMPARE(system.process(600).threadHints, std::vector<std::uint32_t>{1});
        QCOMPARE(system.process(601).threadHints, std::vector<std::uint32_t>{4});
        // The process grows from one thread to three while it is calmed. Restoring with the
        // remembered count of 1 would miss the two new ones, so the hints must read 1, then 3.
        // Process 601 does not change and gets 4 both times.
        system.process(600).threads = 3;
        boost.restore();
        QCOMPARE(system.process(600).threadHints, (std::vector<std::uint32_t>{1, 3}));
        QCOMPARE(system.process(601).threadHints, (std::vector<std::uint32_t>{4, 4}));
    }

    void restoreLeavesReusedIdsAlone()
    {
        FakeBoostSystem system;
        system.add(Game, "game.exe");
        system.add(600, "editor");
        SystemBoost boost(&system);
        boost.apply(Game, "game.exe", {true, false, false, true, false});
        QCOMPARE(system.process(Game).nice, -10);
        // The newcomer has the very nice value that calming had set. A restore that compared only
        // the value would take it for the old process and reset it to 0, so the identity has to be
        // compared as well.
        system.reuse(600, "newcomer").nice = 10;
        system.reuse(Game, "other").nice = 3;
        boost.restore();
        QCOMPARE(system.process(600).nice, 10);
        QCOMPARE(system.process(600).io, 0);
        QCOMPARE(system.process(Game).nice, 3);
        // An id of 0 means that no game is boosted. It is cleared even though neither process
        // could be put back.
        QCOMPARE(boost.pid(), 0u);
    }

    void coresPinTheFastestClassAndComeBack()
    {
        FakeBoostSystem system;
        // The game starts pinned to four cores, of which 2 and 3 are the fastest in the fake.
        // Restoring has to bring back this list, not merely lift the pin.
        system.add(Game, "game.exe").pinnedTo = {0, 1, 2, 3};
        SystemBoost boost(&system);
        QCOMPARE(states(boost.apply(Game, "game.exe", only("cores"))), QList<int>{0});
        QCOMPARE(system.process(Game).pinnedTo, (std::vector<std::uint32_t>{2, 3}));
        boost.restore();
        QCOMPARE(system.process(Game).pinnedTo, (std::vector<std::uint32_t>{0, 1, 2, 3}));
        system.process(Game).pinRefused = true;
        QCOMPARE(states(boost.apply(Game, "game.exe", only("cores"))), QList<int>{2});
        // With a single class the step ends at 3, although pinning is still refused: it is not
        // tried when there is nothing to choose between.
        system.cores = {{0, 2}, {1, 2}};
        QCOMPARE(states(boost.apply(Game, "game.exe", only("cores"))), QList<int>{3});
    }

    void applyTwiceRestoresFirstAndRestoreTwiceIsHarmless()
    {
        FakeBoostSystem system;
        system.add(Game, "game.exe");
        system.add(700, "second.exe").nice = 2;
        system.add(600, "editor");
        SystemBoost boost(&system);
        boost.apply(Game, "game.exe", {true, false, true, true, false});
        // The second game's apply first undoes the first one's: nice back to 0 for the old game
        // and the editor, and the plan back to balanced. Otherwise the calmed values would be
        // taken for the original ones.
        boost.apply(700, "second.exe", {true, false, false, false, false});
        QCOMPARE(system.process(Game).nice, 0);
        QCOMPARE(system.process(600).nice, 0);
        QCOMPARE(QString::fromStdString(*system.plan), QStringLiteral("balanced"));
        QCOMPARE(system.process(700).nice, -10);
        boost.restore();
        // The first restore has already dropped its records. A second one that still had them
        // would write the old nice of 2 over this 7.
        system.process(700).nice = 7;
        boost.restore();
        QCOMPARE(system.process(700).nice, 7);
    }

    void destructionRestores()
    {
        FakeBoostSystem system;
        system.add(Game, "game.exe");
        {
            // The inner scope ends the boost while the fake lives on, so the value its destructor
            // put back can still be read.
            SystemBoost boost(&system);
            boost.apply(Game, "game.exe", only("priority"));
        }
        QCOMPARE(system.process(Game).nice, 0);
    }

    void antiCheatNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("antiCheat");
        QTest::newRow("table, mixed case") << "EasyAntiCheat.exe" << true;
        QTest::newRow("table") << "vgc.exe" << true;
        // The suffix counts before the ".exe" and in either case, as this row and the next show
        // with "_EAC" and "_eac_eos".
        QTest::newRow("_EAC suffix") << "Game_EAC.exe" << true;
        QTest::newRow("_eac_eos suffix") << "x_eac_eos.exe" << true;
        QTest::newRow("_BE suffix") << "shooter_BE.exe" << true;
        QTest::newRow("Anti-Cheat inside") << "Some Anti-Cheat Service" << true;
        QTest::newRow("battleye inside") << "BattlEye Launcher" << true;
        QTest::newRow("underscore is not a dash") << "anti_cheat.exe" << false;
        QTest::newRow("ordinary") << "game.exe" << false;
    }
    void antiCheatNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, antiCheat);
        QCOMPARE(SystemBoost::isAntiCheatProcess(name), antiCheat);
    }

    // One run asks for the names of both systems, so the set does not depend on the platform it
    // was built for. Losing one of these names would let the background step slow down that part
    // of the desktop or of the program itself.
    void protectedNamesHoldBothDesktops()
    {
        const auto& names = SystemBoost::protectedProcessNames();
        for (const char* name : {"dwm.exe", "explorer.exe", "svchost.exe", "quorvel.exe", "sluicer.exe", "obs64.exe",
                 "xorg", "xwayland", "gnome-shell", "pipewire", "dbus-daemon", "systemd", "quorvel", "sluicer"})
            QVERIFY2(names.contains(QString::fromLatin1(name)), name);
    }

    void skipSetHoldsGameChildrenAndAntiCheat()
    {
        FakeBoostSystem system;
        system.add(Game, "game.exe");
        system.add(501, "child", Game);
        system.add(502, "grandchild", 501);
        system.add(503, "BEService.exe");
        system.add(504, "browser");
        const auto entries = system.snapshot();
        // With 0 as the game there are no children to spare, and only the anti-cheat process
        // remains. With the game's id, the game and its direct child 501 join it; the grandchild
        // 502 does not.
        QCOMPARE(SystemBoost::trimSkipSet(0, entries), QSet<std::uint32_t>({503}));
        QCOMPARE(SystemBoost::trimSkipSet(Game, entries), QSet<std::uint32_t>({Game, 501, 503}));
    }

    void trimPassesOverSystemOwnSkippedAndAntiCheat()
    {
        FakeBoostSystem system;
        system.add(2, "kernel-ish");
        system.add(system.own, "self");
        system.add(600, "skipped");
        system.add(601, "faceit.exe");
        system.add(602, "browser");
        system.add(603, "locked").trimAllowed = false;
        const auto stats = SystemBoost::trimWorkingSets({600}, &system);
        // Two processes are tried, 602 and 603, and one succeeds because 603 refuses. The four
        // before them are passed over without a call, which the list of calls confirms.
        QCOMPARE(stats.processes, 2u);
        QCOMPARE(stats.trimmed, 1u);
        QCOMPARE(system.trimCalls, (std::vector<std::uint32_t>{602, 603}));
    }

    // First means first in the list, not the lowest id: 40 was added before 30 and wins. An empty
    // or unknown name gives 0, which stands for no process.
    void findProcessIdTakesTheFirstMatchAnyCase()
    {
        FakeBoostSystem system;
        system.add(40, "Game.exe");
        system.add(30, "game.EXE");
        const std::uint32_t user = FakeBoostSystem::DefaultUser;
        QCOMPARE(SystemBoost::findProcessId("GAME.exe", user, &system), 40u);
        QCOMPARE(SystemBoost::findProcessId("", user, &system), 0u);
        QCOMPARE(SystemBoost::findProcessId("absent", user, &system), 0u);
    }

    // Another account's program of the game's name, or one whose user could
    // not be read, is never the game, wherever it stands in the list.
    void findProcessIdTakesOnlyTheUsersOwnProcess_data()
    {
        QTest::addColumn<QList<std::uint32_t>>("uids"); // of pids 20, 30, 40, all "TslGame.exe"
        QTest::addColumn<std::uint32_t>("found");
        QTest::newRow("the user's last") << QList<std::uint32_t>{2000, 0, 1000} << 40u;
        // The search stops at the user's first match: 20 and 40 both belong to user 1000, and 20
        // is returned.
        QTest::newRow("the user's first") << QList<std::uint32_t>{1000, 2000, 1000} << 20u;
        QTest::newRow("only others'") << QList<std::uint32_t>{2000, 0, 2001} << 0u;
    }

    void findProcessIdTakesOnlyTheUsersOwnProcess()
    {
        QFETCH(QList<std::uint32_t>, uids);
        QFETCH(std::uint32_t, found);
        FakeBoostSystem system;
        // A process whose user cannot be read heads the list in every row, so a search that took
        // it for the user's would return 10 each time.
        system.add(10, "TslGame.exe").uid = std::nullopt;
        // The position gives the id: entries 0, 1 and 2 become 20, 30 and 40.
        for (qsizetype i = 0; i < uids.size(); ++i)
            system.add(static_cast<std::uint32_t>(20 + 10 * i), "TslGame.exe", 1, uids.at(i));
        QCOMPARE(SystemBoost::findProcessId("tslgame.exe", 1000, &system), found);
    }

    void purgeAndFlushNeedTheirPrivilege()
    {
        FakeBoostSystem system;
        system.privilege = false;
        QVERIFY(!SystemBoost::purgeStandbyList(&system));
        QVERIFY(!SystemBoost::flushFileCache(&system));
        // Without the privilege both calls return false before they reach the system, so neither
        // counter moves.
        QCOMPARE(system.purgeCalls.load() + system.flushCalls.load(), 0);
        system.privilege = true;
        QVERIFY(SystemBoost::purgeStandbyList(&system));
        QVERIFY(SystemBoost::flushFileCache(&system));
    }

    void performanceIds_data()
    {
        QTest::addColumn<QList<int>>("classes");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("none") << QList<int>{} << QList<int>{};
        // When all cores are alike the result is empty and not the full list; callers can read
        // that as nothing to pin to.
        QTest::newRow("one class") << QList<int>{1, 1, 1} << QList<int>{};
        QTest::newRow("hybrid") << QList<int>{0, 1, 0, 1} << QList<int>{1, 3};
        // Only the highest class counts. Cores 1 and 3 are of class 2; core 2, of the middle
        // class, is left out with core 0.
        QTest::newRow("three classes") << QList<int>{0, 2, 1, 2} << QList<int>{1, 3};
    }
    void performanceIds()
    {
        QFETCH(QList<int>, classes);
        QFETCH(QList<int>, ids);
        std::vector<platform::CpuClass> entries;
        // The position in the row serves as the core's id, so {0, 1, 0, 1} makes cores 1 and 3 the
        // faster ones.
        for (int i = 0; i < classes.size(); ++i)
            entries.push_back({std::uint32_t(i), std::uint8_t(classes[i])});
        QList<int> got;
        for (const std::uint32_t id : SystemBoost::performanceCpuSetIds(entries))
            got.append(int(id));
        QCOMPARE(got, ids);
    }
};

QTEST_GUILESS_MAIN(SystemBoostTest)
#include "tst_systemboost.moc"
