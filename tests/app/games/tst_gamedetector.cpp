/*
 * Tests how GameDetector picks the running game from a process list, a Steam library and a
 * catalogue. Most tests build a detector through makeDetector(), whose sources read the fixture's
 * members, so a test changes those members and calls scan() to play the next moment. Profile games
 * have keys starting with "p:" and Steam games "s:". The library scan runs on the global thread
 * pool and its result comes back through the event loop, so Steam tests scan, wait, and scan
 * again. The last two tests use real processes instead.
 */
#include "SpawnedProgram.h"
#include "games/GameDetector.h"
#include "games/SearchText.h"
#include "games/SteamLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <memory>
#include <unistd.h>

namespace {

constexpr quint64 MiB = 1024 * 1024;

// The player's own processes unless a test says whose.
ProcessInfo process(const char* exe, quint32 pid = 0, const QString& path = {}, quint64 workingSet = 0)
{
    return {pid, QString::fromLatin1(exe), path, workingSet, ::getuid()};
}

// Process ids count up from 100 in list order. The paths stay empty, so these processes can match
// a profile by name but cannot lie in a Steam folder.
QList<ProcessInfo> named(const QStringList& exes)
{
    QList<ProcessInfo> list;
    quint32 pid = 100;
    for (const QString& exe : exes)
        list.append({pid++, exe, QString(), 1000, ::getuid()});
    return list;
}

// Paths are compared in this form, with backslashes and lower case even on Linux. The closing
// backslash lets tests append a folder name directly.
const QString SteamCommon = QStringLiteral("\\home\\u\\.steam\\steam\\steamapps\\common\\");

// A catalogue as the detector asks it: names by Steam id, Steam
// ids by name, and the row's own name for any name the catalogue knows.
struct FakeCatalogue {
    // Ids 101 and 300 are left out on purpose: the fixture's library has both installed, and
    // neither has a name here.
    QHash<int, QString> names{{100, QStringLiteral("Alpha")}, {200, QStringLiteral("Beta")}};
    // Keys are already normalized, because lookups() normalizes the name it is asked for before
    // searching; a key such as "Alpha" would not be found.
    QHash<QString, QList<int>> ids{{QStringLiteral("alpha"), {100}},
                                   {QStringLiteral("beta"), {200}},
                                   {QStringLiteral("alpha collection"), {100, 101}}};
    QHash<QString, QString> rows{{QStringLiteral("gta v fivem"), QStringLiteral("GTA V / FiveM (GTA RP)")},
                                 {QStringLiteral("call of duty"), QStringLiteral("Call of Duty: Warzone")},
                                 {QStringLiteral("counter strike 2"), QStringLiteral("Counter-Strike 2")}};

    // The functions capture this object, so it must outlive the detector that holds them. An
    // unknown id or name gives an empty string or list.
    GameDetector::CatalogueLookups lookups() const
    {
        return {[this](int id) { return names.value(id); },
                [this](const QString& name) { return ids.value(normalizeSearchText(name)); },
                [this](const QString& name) { return rows.value(normalizeSearchText(name)); }};
    }
};

} // namespace

class TestGameDetector : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void profileRules_data();
    void profileRules();
    void stemRule_data();
    void stemRule();
    void reportedGameKeepsItsPlace();
    void otherAccountsProcessesAreNoGame_data();
    void otherAccountsProcessesAreNoGame();
    void signalsFollowChanges();
    void reportsTheCatalogueName();
    void applicationsRunButAreNeverReported();
    void queriesBeforeAnyScan();
    void steamGameAfterTheLibraryScan();
    void steamWeightsAndStickiness();
    void steamSkipsAuxiliaryAndUnnamed();
    void steamQueries();
    void steamNeedsTheCatalogue();
    void libraryScanEveryTwentiethScan();
    void libraryScanOutlivedByNobody();
    void timerScansAgain();
    void liveProcesses();
    void liveSteamGame();

private:
    // The process source is called at scan time, so a test can change m_processes after building
    // the detector. Without the catalogue the detector gets empty lookup functions, not lookups
    // that find nothing.
    std::unique_ptr<GameDetector> makeDetector(bool withCatalogue = true)
    {
        auto detector = std::make_unique<GameDetector>(withCatalogue ? m_catalogue.lookups()
                                                                     : GameDetector::CatalogueLookups{});
        detector->setProcessSource([this] { return m_processes; });
        // Runs on a pool thread and reads m_steamFolders there, so a test must not change the
        // folders while a library scan is under way.
        detector->setSteamLibraryScan([this] {
            ++m_libraryScans;
            return m_steamFolders;
        });
        return detector;
    }
    // Runs the first scan and lets its library scan come back.
    void loadSteamLibrary(GameDetector& detector)
    {
        detector.scan();
        // This ends the worker, but the result is still to be delivered. QTRY_VERIFY runs the
        // event loop until it is, which needs "Alpha" to have both an id in the catalogue and a
        // folder in m_steamFolders.
        QThreadPool::globalInstance()->waitForDone();
        QTRY_VERIFY(!detector.processDirsFor(QStringLiteral("Alpha")).isEmpty());
    }

    QList<ProcessInfo> m_processes;
    SteamFolders m_steamFolders;
    // Atomic because the pool thread counts up while the test thread reads.
    std::atomic<int> m_libraryScans{0};
    FakeCatalogue m_catalogue;
};

void TestGameDetector::init()
{
    m_processes.clear();
    // Ids 100 and 101 share one folder, to test that it is listed once. Id 300 is installed but
    // has no catalogue name, to test that such a game is passed over.
    m_steamFolders = {{100, SteamCommon + QLatin1String("alpha\\")},
                      {101, SteamCommon + QLatin1String("alpha\\")},
                      {200, SteamCommon + QLatin1String("beta\\")},
                      {300, SteamCommon + QLatin1String("nameless\\")}};
    m_libraryScans = 0;
}

void TestGameDetector::cleanup()
{
    // A library scan still running would read members that the next init() rewrites.
    QThreadPool::globalInstance()->waitForDone();
}

void TestGameDetector::profileRules_data()
{
    QTest::addColumn<QStringList>("running");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("process");
    QTest::newRow("nothing runs") << QStringList() << "" << "" << "";
    QTest::newRow("unrelated processes") << QStringList{"bash", "steam", "sleep"} << "" << "" << "";
    // An exact match, ignoring case, reports the executable as the profile spells it. A match by
    // stem has no such spelling to give, so the process's own name is reported, as with
    // "cs2-beta.exe" below.
    QTest::newRow("exact name keeps the profile's spelling")
        << QStringList{"valorant.exe"} << "p:valorant" << "Valorant" << "VALORANT.exe";
    QTest::newRow("executable with a blank") << QStringList{"league of legends.exe"} << "p:lol"
                                             << "League of Legends" << "League of Legends.exe";
    QTest::newRow("second executable of a profile") << QStringList{"wowclassic.exe"} << "p:wow"
                                                    << "World of Warcraft" << "WowClassic.exe";
    QTest::newRow("by stem: lower-case process name")
        << QStringList{"cs2-beta.exe"} << "p:cs2" << "Counter-Strike 2" << "cs2-beta.exe";
    QTest::newRow("native Linux executable") << QStringList{"cs2"} << "p:cs2" << "Counter-Strike 2" << "cs2";
    // The order of the profiles decides, not that of the processes: dota2.exe comes first in the
    // list and still loses to cs2.exe.
    QTest::newRow("earlier row wins") << QStringList{"dota2.exe", "cs2.exe"} << "p:cs2" << "Counter-Strike 2"
                                      << "cs2.exe";
    QTest::newRow("game beside voice chat and browser")
        << QStringList{"discord.exe", "chrome.exe", "r5apex.exe"} << "p:apex" << "Apex Legends" << "r5apex.exe";
    // These have profiles as well, so the expected empty result comes from their being
    // applications, not from their being unknown.
    QTest::newRow("only applications") << QStringList{"discord.exe", "firefox", "msedge.exe"} << "" << "" << "";
}

void TestGameDetector::profileRules()
{
    QFETCH(QStringList, running);
    QFETCH(QString, key);
    QFETCH(QString, game);
    QFETCH(QString, process);
    auto detector = makeDetector();
    m_processes = named(running);
    detector->scan();
    QCOMPARE(detector->detectedGame().key, key);
    QCOMPARE(detector->runningGame(), game);
    QCOMPARE(detector->runningProcess(), process);
}

void TestGameDetector::stemRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    QTest::newRow("stem.exe") << "cs2.exe" << true;
    QTest::newRow("dash") << "cs2-beta.exe" << true;
    QTest::newRow("underscore") << "cs2_x.exe" << true;
    QTest::newRow("blank") << "cs2 launcher.exe" << true;
    // The tail ".old.exe" has eight characters and is accepted. The four of ".exx" and the two of
    // ".x" below are refused, while ".exe", also four, is the plain match.
    QTest::newRow("dot, long tail") << "cs2.old.exe" << true;
    QTest::newRow("bare stem (native)") << "cs2" << true;
    // The stem must end at a separator. Otherwise every program whose name merely begins with
    // "cs2" would count as the game.
    QTest::newRow("letter after stem") << "cs2x.exe" << false;
    QTest::newRow("dot, short tail") << "cs2.x" << false;
    QTest::newRow("dot, four after stem") << "cs2.exx" << false;
    QTest::newRow("shorter") << "cs" << false;
    QTest::newRow("other") << "dota2.exe" << false;
}

void TestGameDetector::stemRule()
{
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(GameDetector::exeNameMatches(name, QStringLiteral("cs2")), matches);
}

void TestGameDetector::reportedGameKeepsItsPlace()
{
    auto detector = makeDetector();
    m_processes = named({"dota2.exe"});
    detector->scan();
    QCOMPARE(detector->detectedGame().key, QStringLiteral("p:dota2"));
    // Counter-Strike 2 has the earlier profile and would win a fresh choice, but the game already
    // reported stays while it runs. Once dota2.exe is gone cs2 takes over, and it then keeps the
    // place when dota2.exe returns.
    m_processes = named({"cs2.exe", "dota2.exe"});
    detector->scan();
    QCOMPARE(detector->detectedGame().key, QStringLiteral("p:dota2"));
    m_processes = named({"cs2.exe"});
    detector->scan();
    QCOMPARE(detector->detectedGame().key, QStringLiteral("p:cs2"));
    m_processes = named({"cs2.exe", "dota2.exe"});
    detector->scan();
    QCOMPARE(detector->detectedGame().key, QStringLiteral("p:cs2"));
}

// Another account's program named like a game (or one whose user could not
// be read) is never the player's game: not reported, not running, none of the
// game's processes. Among the player's own, the choice is the usual one.
void TestGameDetector::otherAccountsProcessesAreNoGame_data()
{
    QTest::addColumn<QList<ProcessInfo>>("processes");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QSet<quint32>>("pubgProcesses");
    const quint32 player = ::getuid();
    // Any id that differs from the player's will do; the account need not exist.
    const quint32 other = player + 1;
    const ProcessInfo othersPubg{7, QStringLiteral("tslgame.exe"), {}, 1000, other};
    // An empty user means that the owner could not be read, and is treated like another account.
    const ProcessInfo unknownPubg{8, QStringLiteral("tslgame.exe"), {}, 1000, std::nullopt};
    const ProcessInfo playersPubg{9, QStringLiteral("tslgame.exe"), {}, 1000, player};
    const ProcessInfo playersCs2{10, QStringLiteral("cs2.exe"), {}, 1000, player};
    QTest::newRow("another account's") << QList<ProcessInfo>{othersPubg} << QString() << QSet<quint32>{};
    QTest::newRow("an unknown user's") << QList<ProcessInfo>{unknownPubg} << QString() << QSet<quint32>{};
    QTest::newRow("the player's beside another's")
        << QList<ProcessInfo>{othersPubg, playersPubg} << QStringLiteral("p:pubg") << QSet<quint32>{9};
    QTest::newRow("the player's other game beside another's")
        << QList<ProcessInfo>{othersPubg, playersCs2} << QStringLiteral("p:cs2") << QSet<quint32>{};
    QTest::newRow("two of the player's games: the earlier profile")
        << QList<ProcessInfo>{playersPubg, othersPubg, playersCs2} << QStringLiteral("p:cs2") << QSet<quint32>{9};
}

void TestGameDetector::otherAccountsProcessesAreNoGame()
{
    QFETCH(QList<ProcessInfo>, processes);
    QFETCH(QString, key);
    QFETCH(QSet<quint32>, pubgProcesses);
    auto detector = makeDetector();
    m_processes = processes;
    detector->scan();
    QCOMPARE(detector->detectedGame().key, key);
    // Running and reported are separate answers. In the last row cs2 is the reported game, while
    // PUBG is still running with process 9.
    QCOMPARE(detector->isRunning(QStringLiteral("PUBG")), !pubgProcesses.isEmpty());
    QCOMPARE(detector->processesFor(QStringLiteral("PUBG")), pubgProcesses);
}

void TestGameDetector::signalsFollowChanges()
{
    auto detector = makeDetector();
    QSignalSpy changed(detector.get(), &GameDetector::runningGameChanged);
    QSignalSpy scanned(detector.get(), &GameDetector::scanned);

    detector->scan();
    QCOMPARE(scanned.size(), 1);
    // Every scan sends scanned(), but runningGameChanged() needs a difference: going from no game
    // to no game is none.
    QCOMPARE(changed.size(), 0);

    m_processes = named({"cs2.exe"});
    detector->scan();
    QCOMPARE(changed.size(), 1);
    detector->scan();
    QCOMPARE(changed.size(), 1); // nothing changed

    m_processes = named({"cs2-beta.exe"}); // same game, other process
    detector->scan();
    QCOMPARE(changed.size(), 2);
    QCOMPARE(detector->runningProcess(), QStringLiteral("cs2-beta.exe"));

    m_processes = named({"cs2-beta.exe", "valorant.exe"}); // a second game does not take over
    detector->scan();
    QCOMPARE(changed.size(), 2);

    m_processes.clear();
    detector->scan();
    QCOMPARE(changed.size(), 3);
    QCOMPARE(detector->runningGame(), QString());
    // Six scans ran and three of them changed something: cs2 appeared, its process changed, and it
    // went away.
    QCOMPARE(scanned.size(), 6);
}

// The profiles call two games otherwise than their catalogue rows; the running
// game is reported under the row's name, which every other lookup also takes.
void TestGameDetector::reportsTheCatalogueName()
{
    auto detector = makeDetector();
    // Both executables belong to one profile. GTA5.exe is reported although fivem.exe comes first
    // in the list, and processesFor() returns the two ids together.
    m_processes = {process("fivem.exe", 7), process("gta5.exe", 8)};
    detector->scan();
    QCOMPARE(detector->runningGame(), QStringLiteral("GTA V / FiveM (GTA RP)"));
    QCOMPARE(detector->detectedGame().key, QStringLiteral("p:gtav"));
    QCOMPARE(detector->runningProcess(), QStringLiteral("GTA5.exe"));
    QVERIFY(detector->isRunning(detector->runningGame()));
    QCOMPARE(detector->processesFor(detector->runningGame()), (QSet<quint32>{7, 8}));

    m_processes = {process("modernwarfare.exe", 9)};
    detector->scan();
    QCOMPARE(detector->runningGame(), QStringLiteral("Call of Duty: Warzone"));
    QVERIFY(detector->isRunning(detector->runningGame()));

    m_processes = {process("rustclient.exe", 10)}; // the catalogue has no row for it
    detector->scan();
    QCOMPARE(detector->runningGame(), QStringLiteral("Rust"));

    // With no lookups there is no row to take a name from, so the profile's own name is reported,
    // without the "(GTA RP)" of the row.
    auto bare = makeDetector(false); // no lookups installed
    m_processes = {process("fivem.exe", 7)};
    bare->scan();
    QCOMPARE(bare->runningGame(), QStringLiteral("GTA V / FiveM"));
}

void TestGameDetector::applicationsRunButAreNeverReported()
{
    auto detector = makeDetector();
    // Queries cover applications although the reported game does not. "discordcanary.exe" has to
    // count as Discord, and the two chrome processes must both be returned for one name.
    m_processes = {process("discordcanary.exe", 3), process("chrome", 4), process("chrome", 5)};
    detector->scan();
    QCOMPARE(detector->runningGame(), QString());
    QVERIFY(detector->isRunning(QStringLiteral("Discord")));
    QVERIFY(detector->isRunning(QStringLiteral("Google Chrome")));
    QVERIFY(!detector->isRunning(QStringLiteral("Mozilla Firefox")));
    QCOMPARE(detector->processesFor(QStringLiteral("chrome")), (QSet<quint32>{4, 5}));
    // A blank name must match nothing. If it were compared like any other, an empty search text
    // could fit every entry.
    QVERIFY(!detector->isRunning(QStringLiteral("   ")));
    QVERIFY(!detector->isRunning(QString()));
}

void TestGameDetector::queriesBeforeAnyScan()
{
    auto detector = makeDetector();
    // The process list already holds a game, so the empty answers below show that queries use the
    // last scan's snapshot and do not start a scan themselves.
    m_processes = named({"cs2.exe"});
    QVERIFY(!detector->started());
    QVERIFY(!detector->isRunning(QStringLiteral("Counter-Strike 2"))); // no snapshot yet
    QVERIFY(detector->processesFor(QStringLiteral("cs2")).isEmpty());
    QVERIFY(detector->processDirsFor(QStringLiteral("Alpha")).isEmpty());
    QCOMPARE(detector->runningGame(), QString());
}

void TestGameDetector::steamGameAfterTheLibraryScan()
{
    auto detector = makeDetector();
    // The program lies one folder deeper, in "bin", so a process belongs to a game when its path
    // is anywhere below the game's folder.
    m_processes = {process("alpha.exe", 1, SteamCommon + QLatin1String("alpha\\bin\\alpha.exe"), 300 * MiB)};
    detector->scan(); // starts the library scan; its result counts from the next scan on
    QCOMPARE(detector->runningGame(), QString());
    QThreadPool::globalInstance()->waitForDone();
    QTRY_VERIFY(!detector->processDirsFor(QStringLiteral("Alpha")).isEmpty());
    detector->scan();
    // Ids 100 and 101 share this folder, and the catalogue names just 100, so that is the id in
    // the key.
    QCOMPARE(detector->detectedGame().key, QStringLiteral("s:100"));
    QCOMPARE(detector->runningGame(), QStringLiteral("Alpha"));
    QCOMPARE(detector->runningProcess(), QStringLiteral("alpha.exe"));
}

void TestGameDetector::steamWeightsAndStickiness()
{
    auto detector = makeDetector();
    loadSteamLibrary(*detector);
    const QString alpha = SteamCommon + QLatin1String("alpha\\alpha.exe");
    const QString beta = SteamCommon + QLatin1String("beta\\beta.exe");

    // No game is reported yet, so the larger working set wins: 300 MiB against 200.
    m_processes = {process("alpha.exe", 1, alpha, 300 * MiB), process("beta.exe", 2, beta, 200 * MiB)};
    detector->scan();
    QCOMPARE(detector->runningGame(), QStringLiteral("Alpha"));

    // Beta is now larger, but replacing a reported Steam game takes about twice its memory: 500
    // MiB is below 2 x 300 = 600. The next step uses 700, which is above it. This keeps the report
    // from flipping between two games of similar size.
    m_processes = {process("alpha.exe", 1, alpha, 300 * MiB), process("beta.exe", 2, beta, 500 * MiB)};
    detector->scan();
    QCOMPARE(detector->runningGame(), QStringLiteral("Alpha")); // less than twice: stays

    m_processes = {process("alpha.exe", 1, alpha, 300 * MiB), process("beta.exe", 2, beta, 700 * MiB)};
    detector->scan();
    QCOMPARE(detector->runningGame(), QStringLiteral("Beta"));

    // The process reported is the largest of the game's, the first among equals.
    m_processes = {process("beta-helper.exe", 3, SteamCommon + QLatin1String("beta\\helper.exe"), 10 * MiB),
                   process("beta.exe", 2, beta, 700 * MiB), process("beta-twin.exe", 4, beta, 700 * MiB)};
    // The helper comes first in the list with 10 MiB and is passed over. The twin equals beta.exe
    // at 700 MiB but comes later, so beta.exe stays.
    detector->scan();
    QCOMPARE(detector->runningProcess(), QStringLiteral("beta.exe"));

    // A profile game outranks any Steam game.
    m_processes.append(process("rocketleague.exe", 5));
    detector->scan();
    // The added process has a working set of 0, so its memory plays no part in winning over the
    // 700 MiB of Beta.
    QCOMPARE(detector->detectedGame().key, QStringLiteral("p:rocketleague"));
}

void TestGameDetector::steamSkipsAuxiliaryAndUnnamed()
{
    auto detector = makeDetector();
    loadSteamLibrary(*detector);
    // Alpha is the smallest at 100 MiB, so it can win only if each of the others is excluded: a
    // crash handler, a game without a catalogue name, a program outside the library in a folder
    // that is also called "beta", and a process whose path could not be read.
    m_processes = {
        process("alpha.exe", 1, SteamCommon + QLatin1String("alpha\\alpha.exe"), 100 * MiB),
        process("unitycrashhandler64.exe", 2, SteamCommon + QLatin1String("beta\\unitycrashhandler64.exe"), 4096 * MiB),
        process("nameless.exe", 3, SteamCommon + QLatin1String("nameless\\nameless.exe"), 8192 * MiB),
        process("outside.exe", 4, QStringLiteral("\\home\\u\\games\\beta\\outside.exe"), 9000 * MiB),
        process("unreadable.exe", 5, QString(), 9000 * MiB),
    };
    detector->scan();
    QCOMPARE(detector->runningGame(), QStringLiteral("Alpha"));
    QVERIFY(!detector->isRunning(QStringLiteral("Beta"))); // only its crash handler runs

    // Removes alpha.exe, leaving just the processes that must not be chosen.
    m_processes.removeFirst();
    detector->scan();
    QCOMPARE(detector->detectedGame().key, QString()); // the nameless game is never chosen
}

void TestGameDetector::steamQueries()
{
    auto detector = makeDetector();
    loadSteamLibrary(*detector);
    // The crash handler lies in Alpha's folder, yet process 12 is missing from the ids expected
    // below: auxiliary programs are not counted among a game's processes.
    m_processes = {process("alpha.exe", 11, SteamCommon + QLatin1String("alpha\\alpha.exe"), MiB),
                   process("crashpad_handler", 12, SteamCommon + QLatin1String("alpha\\crashpad_handler"), MiB),
                   process("beta.exe", 13, SteamCommon + QLatin1String("beta\\beta.exe"), MiB)};
    detector->scan();
    QVERIFY(detector->isRunning(QStringLiteral("Alpha")));
    QCOMPARE(detector->processesFor(QStringLiteral("alpha")), (QSet<quint32>{11}));
    // Two ids of one row installed in the same folder: the folder once.
    QCOMPARE(detector->processDirsFor(QStringLiteral("Alpha Collection")),
             (QStringList{SteamCommon + QLatin1String("alpha\\")}));
    QVERIFY(detector->processDirsFor(QStringLiteral("Unknown")).isEmpty());
}

void TestGameDetector::steamNeedsTheCatalogue()
{
    auto detector = makeDetector(false);
    m_processes = {process("alpha.exe", 11, SteamCommon + QLatin1String("alpha\\alpha.exe"), MiB)};
    detector->scan();
    QThreadPool::globalInstance()->waitForDone();
    // QTRY_VERIFY is no use here, since nothing visible changes when the result arrives. One pass
    // of the event loop delivers it, and the second scan then has the folders but no names for
    // them.
    QCoreApplication::processEvents();
    detector->scan();
    QCOMPARE(detector->runningGame(), QString());
    QVERIFY(!detector->isRunning(QStringLiteral("Alpha")));
    QVERIFY(detector->processDirsFor(QStringLiteral("Alpha")).isEmpty());
    QVERIFY(detector->processesFor(QStringLiteral("Alpha")).isEmpty());
}

void TestGameDetector::libraryScanEveryTwentiethScan()
{
    auto detector = makeDetector();
    detector->scan();
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(m_libraryScans.load(), 1);
    QCoreApplication::processEvents(); // the result arrives: a library scan may start again
    for (int i = 1; i < 20; ++i)
        detector->scan();
    // Waiting before the count lets a library scan that was started too early finish and be
    // counted. Up to here there was one scan and then nineteen more, twenty in all.
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(m_libraryScans.load(), 1);
    detector->scan(); // the 21st
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(m_libraryScans.load(), 2);
}

void TestGameDetector::libraryScanOutlivedByNobody()
{
    // The worker refers to these two locals, so the test must wait for the pool before it returns.
    QSemaphore release;
    std::atomic<int> started{0};
    auto detector = makeDetector();
    detector->setSteamLibraryScan([&release, &started] {
        ++started;
        release.acquire();
        return SteamFolders{{100, SteamCommon + QLatin1String("alpha\\")}};
    });
    // The worker now blocks until the semaphore is released. The 40 scans that follow pass the
    // twenty-scan interval twice, so it is the running library scan, not the count, that holds
    // back a second one.
    detector->scan();
    // Scans while the library scan runs start no second one.
    for (int i = 0; i < 40; ++i)
        detector->scan();
    // The detector is destroyed while its worker is still blocked. Its destructor must not wait
    // for the worker, because the release comes only after it and the test would hang.
    detector.reset();
    release.release();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents(); // the result finds no detector and is dropped
    QCOMPARE(started.load(), 1);
}

void TestGameDetector::timerScansAgain()
{
    auto detector = makeDetector();
    QSignalSpy scanned(detector.get(), &GameDetector::scanned);
    m_processes = named({"valorant.exe"});
    detector->start(5);
    QVERIFY(detector->started());
    // Checked before the event loop runs, so this scan came from start() itself and not from the
    // timer.
    QCOMPARE(scanned.size(), 1); // the first scan runs at once
    QCOMPARE(detector->runningGame(), QStringLiteral("Valorant"));
    QVERIFY(scanned.wait());
    // At least two rather than exactly two, since the timer may fire more than once while waiting.
    QVERIFY(scanned.size() >= 2);
}

// Real processes, read from /proc through the platform's naming rule: copies of
// a system program named like a game's executable, and a Wine loader running a
// Windows program.
void TestGameDetector::liveProcesses()
{
    // Declared first and so destroyed last, after the programs that were started from it.
    TemporaryFolder folder;
    QVERIFY(folder.isValid());
    // No process source is set, so the detector reads the machine's real processes.
    GameDetector detector(m_catalogue.lookups());
    detector.setSteamLibraryScan([] { return SteamFolders(); });

    // The copy's file name and its first argument are both "cs2"; "300" is the number of seconds
    // that sleep stays alive, far longer than the test needs.
    SpawnedProgram cs2("/bin/sleep", folder.path(), "cs2", {"cs2", "300"});
    QVERIFY(cs2.isRunning());
    detector.scan();
    QCOMPARE(detector.detectedGame().key, QStringLiteral("p:cs2"));
    QCOMPARE(detector.runningProcess(), QStringLiteral("cs2"));
    // Asks for this process among the game's, not for an exact set, because the machine may run
    // others that match.
    QVERIFY(detector.processesFor(QStringLiteral("Counter-Strike 2")).contains(static_cast<quint32>(cs2.pid())));

    // Wine puts the Windows program where the loader's name was.
    SpawnedProgram valorant("/bin/sleep", folder.path(), "wine64-preloader",
                            {"C:\\Riot Games\\VALORANT\\live\\VALORANT.exe", "300"});
    QVERIFY(valorant.isRunning());
    detector.scan();
    QCOMPARE(detector.detectedGame().key, QStringLiteral("p:cs2")); // the reported game keeps its place
    QVERIFY(detector.isRunning(QStringLiteral("Valorant")));

    cs2.stop();
    detector.scan();
    // Valorant was already running but not reported; it moves up once the reported game has ended.
    // Its process name is the last part of the Windows path, in the spelling given there.
    QCOMPARE(detector.detectedGame().key, QStringLiteral("p:valorant"));
    QCOMPARE(detector.runningProcess(), QStringLiteral("VALORANT.exe"));

    valorant.stop();
    detector.scan();
    QCOMPARE(detector.runningGame(), QString());
}

void TestGameDetector::liveSteamGame()
{
    TemporaryFolder folder;
    QVERIFY(folder.isValid());
    const QString steam = QString::fromStdString(folder.path().string()) + QLatin1String("/Steam");
    // The folder name must equal the manifest's "installdir", because the library reader joins the
    // two to find the game.
    const QString gameFolder = steam + QLatin1String("/steamapps/common/Alpha Game");
    QVERIFY(QDir().mkpath(gameFolder));
    QFile manifest(steam + QLatin1String("/steamapps/appmanifest_100.acf"));
    QVERIFY(manifest.open(QIODevice::WriteOnly));
    // Only the id and the folder are written. The name comes from the catalogue, which knows id
    // 100 as "Alpha", not from the manifest.
    manifest.write("\"AppState\"\n{\n\t\"appid\"\t\t\"100\"\n\t\"installdir\"\t\t\"Alpha Game\"\n}\n");
    manifest.close();

    GameDetector detector(m_catalogue.lookups());
    // The real library reader runs here, on the temporary root instead of the user's own Steam
    // folder.
    detector.setSteamLibraryScan([steam] { return steamGameFolders(steam); });
    // The name "alphagame" fits no profile, so the program can be recognised by its location
    // alone.
    SpawnedProgram game("/bin/sleep", gameFolder.toStdString(), "alphagame", {"alphagame", "300"});
    QVERIFY(game.isRunning());

    detector.scan();
    QThreadPool::globalInstance()->waitForDone();
    QTRY_VERIFY(!detector.processDirsFor(QStringLiteral("Alpha")).isEmpty());
    detector.scan();
    QCOMPARE(detector.detectedGame().key, QStringLiteral("s:100"));
    QCOMPARE(detector.runningGame(), QStringLiteral("Alpha"));
    QCOMPARE(detector.runningProcess(), QStringLiteral("alphagame"));
    // An exact set is possible here, because no other program runs from this temporary folder.
    QCOMPARE(detector.processesFor(QStringLiteral("Alpha")), (QSet<quint32>{static_cast<quint32>(game.pid())}));
}

QTEST_GUILESS_MAIN(TestGameDetector)
#include "tst_gamedetector.moc"
