// The boost page's back end against a machine in a table, settings in a
// sandbox, an injected clock and clean-up folders in a fixture tree.
#include "FakeBoostSystem.h"
#include "boost/BoostController.h"

#include <QThread>
#include "SettingsSandbox.h"
#include "ShippedLanguage.h"

#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <unistd.h>

namespace {

constexpr std::uint32_t GamePid = 500;
// 64 bits wide, so that products such as 1536 * Mb, which is 1.5 GiB, and sums with 4ull << 30 do
// not overflow.
constexpr std::uint64_t Mb = 1024 * 1024;

// An index past the end gives an empty map, so a QTRY_COMPARE can poll for a step that has not
// arrived yet.
QVariantMap row(const QVariantList& list, int index)
{
    return list.value(index).toMap();
}

// Looks an entry up by key, so the tests do not depend on the order of the list. An unknown key
// gives an empty map, whose checked reads as false and whose mb reads as 0.
QVariantMap item(const BoostController& boost, const QString& key)
{
    for (const QVariant& entry : boost.cleanItems()) {
        if (entry.toMap().value("key").toString() == key)
            return entry.toMap();
    }
    return {};
}

// A file of `size` bytes that takes no room: the clean-up counts sizes, not blocks.
void sparseFile(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failure here marks the test as failed but returns only from this helper.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size));
}

} // namespace

// The tests build their controllers from environment(), on a FakeBoostSystem that init replaces
// each time. Much of the controller's work runs on a pool thread, so results that arrive later are
// awaited with QTRY macros, while plain QCOMPARE is for what must hold at once. Settings a
// controller should start with have to be stored before it is constructed.
class BoostControllerTest : public QObject {
    Q_OBJECT

public:
    explicit BoostControllerTest(SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private:
    BoostEnvironment environment()
    {
        BoostEnvironment env;
        // A plain pointer: the controller does not own the system, so it must be gone before init
        // replaces m_system. Controllers local to a test meet that.
        env.system = m_system.get();
        // Reads m_now at each call, so a test can move the time while a controller is alive.
        env.now = [this] { return m_now; };
        env.player = FakeBoostSystem::DefaultUser;
        env.gamingSwitchesFile = m_sandbox.path("switches") + "/gaming-switches.ini";
        env.deepCleanFolder = m_sandbox.path("data/Quorvel") + "/deep-clean";
        // The fixture files are created by this process, so they belong to the same user.
        env.cleanRoots.owner = ::getuid();
        env.cleanRoots.home = m_sandbox.path("home");
        // Redirects the Windows folder variables into the sandbox, so that cleaning works on
        // fixture files and not on those of whoever runs the tests. LOCALAPPDATA is the folder
        // that local() returns.
        env.cleanRoots.overrides = {{"LOCALAPPDATA", m_sandbox.path("home/Local")},
            {"APPDATA", m_sandbox.path("home/Roaming")}, {"TEMP", m_sandbox.path("home/Local/Temp")},
            {"USERPROFILE", m_sandbox.path("home")}};
        return env;
    }

    QString local() const { return m_sandbox.path("home/Local"); }

    // Opens the store named by the organization and application set in initTestCase. QSettings
    // objects on the same store within one process see each other's changes at once, so a value
    // set here is visible to the controller without a sync.
    static QSettings settings() { return QSettings(); }

    // The game and its neighbours: 501 an editor of the same user, 502 a child of the game.
    void machineWithGame()
    {
        m_system->add(GamePid, "game.exe");
        m_system->add(501, "editor");
        m_system->add(502, "crash-reporter", GamePid);
    }

    SettingsSandbox& m_sandbox;
    std::unique_ptr<FakeBoostSystem> m_system = std::make_unique<FakeBoostSystem>();
    // The history texts expect 10:20. init leaves this value alone, so time added by one test is
    // still there in the next; automaticFreesAreSpacedByFiveMinutes moves it on by 300 seconds.
    QDateTime m_now = QDateTime(QDate(2026, 3, 4), QTime(10, 20));

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("Quorvel");
        QCoreApplication::setApplicationName("Quorvel");
        // The expected texts use a decimal comma and day before month, so the default locale must
        // not come from the machine. Tests that change it put it back.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }

    void init()
    {
        // Settings, switches and fixture files are removed, so each test and each data row begins
        // like a first start.
        SettingsSandbox::clear(m_sandbox.userSettingsFile());
        SettingsSandbox::clear(m_sandbox.path("switches"));
        SettingsSandbox::clear(m_sandbox.path("home"));
        m_system = std::make_unique<FakeBoostSystem>();
    }

    void firstStartDefaults()
    {
        BoostController boost(environment());
        QVERIFY(!boost.autoFree());
        QCOMPARE(boost.autoFreeThreshold(), 85);
        QVERIFY(boost.boostEnabled());
        QVERIFY(boost.highPriority() && boost.noPowerThrottling() && boost.powerPlan() && boost.freeOnBoost());
        QVERIFY(!boost.calmBackground() && !boost.performanceCores());
        QVERIFY(boost.freeHistory().isEmpty());
        QCOMPARE(boost.cleanItems().size(), 5);
        for (const QVariant& entry : boost.cleanItems()) {
            QVERIFY(entry.toMap().value("checked").toBool());
            // -1 means not measured yet. A measured but empty item reads 0, as
            // scanCleanAndMeasureAgain expects for temp.
            QCOMPARE(entry.toMap().value("mb").toDouble(), -1.0);
        }
        // Unmeasured items must not enter the sum: five times -1 would otherwise give -5.
        QCOMPARE(boost.cleanSelectedMb(), 0.0);
        QCOMPARE(boost.memoryLoad(), 50);
        QCOMPARE(boost.memoryTotalGb(), 8.0);
        QCOMPARE(boost.memoryUsedGb(), 4.0);
        QVERIFY(!boost.elevated());
        // Constructing a controller and reading its defaults must not write them to the settings.
        QVERIFY(!QFile::exists(m_sandbox.userSettingsFile()));
    }

    // A stored 40 is used as it stands, but the setter keeps to 50 to 95: 120 becomes 95, 10
    // becomes 50, and the clamped value is what gets stored.
    void thresholdIsClampedBySetterOnly()
    {
        settings().setValue("boost/autoFreeThreshold", 40);
        BoostController boost(environment());
        QCOMPARE(boost.autoFreeThreshold(), 40);
        boost.setAutoFreeThreshold(120);
        QCOMPARE(boost.autoFreeThreshold(), 95);
        boost.setAutoFreeThreshold(10);
        QCOMPARE(boost.autoFreeThreshold(), 50);
        QCOMPARE(settings().value("boost/autoFreeThreshold").toInt(), 50);
    }

    void equalValuesWriteAndEmitNothing()
    {
        BoostController boost(environment());
        QSignalSpy options(&boost, &BoostController::optionsChanged);
        boost.setAutoFree(false);
        boost.setAutoFreeThreshold(85);
        boost.setAutoFreeThreshold(99); // clamped to 95: a change
        // 100 is clamped to 95 as well, which is already the current value. The clamp has to come
        // before the comparison, or this call would emit a second signal.
        boost.setAutoFreeThreshold(100);
        boost.setHighPriority(true);
        boost.setCalmBackground(false);
        boost.setBoostEnabled(true);
        QCOMPARE(options.count(), 1);
        boost.setCalmBackground(true);
        QCOMPARE(options.count(), 2);
        QCOMPARE(settings().value("boost/calmBackground").toBool(), true);
        // The key is expected in the settings although its value never changed; a missing key
        // would read as false.
        QCOMPARE(settings().value("boost/enabled").toBool(), true);
    }

    void aRunningGameIsBoostedAndRestored()
    {
        machineWithGame();
        // Freeing memory is on by default. Switched off here, it cannot add signals or work to
        // what this test counts.
        settings().setValue("boost/freeOnBoost", false);
        BoostController boost(environment());
        QSignalSpy changed(&boost, &BoostController::boostChanged);
        boost.setRunningGame("Game", "game.exe");
        // The boost counts as active at once, while its steps and their signal follow from the
        // pool; hence the wait below.
        QVERIFY(boost.boostActive());
        QCOMPARE(boost.boostGame(), QStringLiteral("Game"));
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(m_system->process(GamePid).nice, -10);
        QCOMPARE(QString::fromStdString(*m_system->plan), QStringLiteral("performance"));
        QCOMPARE(boost.boostSteps().size(), 3);
        QCOMPARE(row(boost.boostSteps(), 0).value("label").toString(), QStringLiteral("Prioridade alta"));
        QCOMPARE(row(boost.boostSteps(), 0).value("state").toString(), QStringLiteral("Ativo"));
        // This step found its setting already in place and says so, instead of claiming the
        // change.
        QCOMPARE(row(boost.boostSteps(), 1).value("state").toString(), QStringLiteral("Já estava"));
        QCOMPARE(changed.count(), 1);

        // Program names are matched without regard to case, so this is the same game and nothing
        // is applied again.
        boost.setRunningGame("Game", "GAME.EXE");
        QCOMPARE(changed.count(), 1);

        boost.setRunningGame("Other", "other.exe"); // not running: the old boost stays
        QCOMPARE(boost.boostGame(), QStringLiteral("Game"));
        QCOMPARE(changed.count(), 1);

        // Empty names mean that no game runs. The page's state clears at once with one signal,
        // while the priority and the plan are put back on the pool and have to be awaited.
        boost.setRunningGame(QString(), QString());
        QVERIFY(!boost.boostActive());
        QVERIFY(boost.boostSteps().isEmpty());
        QCOMPARE(changed.count(), 2);
        QTRY_COMPARE(m_system->process(GamePid).nice, 0);
        QTRY_COMPARE(QString::fromStdString(*m_system->plan), QStringLiteral("balanced"));
        // With no boost left to undo, a restore must stay silent.
        boost.restoreBoost();
        QCOMPARE(changed.count(), 2);
    }

    // The power-profiles tool may take seconds to answer: the plan is read and
    // switched off the window's thread, one boost step after another as
    // asked, and the controller's end still puts the user's plan back.
    void thePlanIsSwitchedOffTheWindowsThreadInOrder()
    {
        machineWithGame();
        settings().setValue("boost/freeOnBoost", false);
        QThread* const gui = QThread::currentThread();
        // Atomic because the hook may run on a pool thread while the count belongs to this one.
        std::atomic<int> onGui{0};
        m_system->onPlan = [gui, &onGui] {
            if (QThread::currentThread() == gui)
                ++onGui;
        };
        {
            BoostController boost(environment());
            boost.setRunningGame("Game", "game.exe");
            QTRY_COMPARE(boost.boostSteps().size(), 3);
            QCOMPARE(QString::fromStdString(*m_system->plan), QStringLiteral("performance"));
            boost.setRunningGame(QString(), QString());
            // Ending and starting again back to back queues a restore and another boost. Run out
            // of order, they could leave the plan on performance after the controller is gone.
            boost.setRunningGame("Game", "game.exe");
        }
        // Compared without waiting: the destructor must have finished the queued steps and its own
        // restore before it returned.
        QCOMPARE(QString::fromStdString(*m_system->plan), QStringLiteral("balanced"));
        QCOMPARE(m_system->process(GamePid).nice, 0);
        QCOMPARE(onGui.load(), 0);
        // The hook refers to the local counter, so it has to be removed before this function ends.
        m_system->onPlan = {};
    }

    void theEnabledSwitchFollowsTheStoredGame()
    {
        machineWithGame();
        settings().setValue("boost/enabled", false);
        settings().setValue("boost/freeOnBoost", false);
        BoostController boost(environment());
        // The switch is off, so nothing is boosted, but the game is remembered: turning the switch
        // on below boosts it without a second setRunningGame.
        boost.setRunningGame("Game", "game.exe");
        QVERIFY(!boost.boostActive());
        boost.setBoostEnabled(true);
        QVERIFY(boost.boostActive());
        QTRY_COMPARE(m_system->process(GamePid).nice, -10);
        boost.setBoostEnabled(false);
        QVERIFY(!boost.boostActive());
        QTRY_COMPARE(m_system->process(GamePid).nice, 0);
    }

    void aChangedSwitchReappliesAndFreesAgain()
    {
        machineWithGame();
        BoostController boost(environment());
        boost.setRunningGame("Game", "game.exe");
        // freeOnBoost is on by default here, so each applied boost adds a free. Awaiting the first
        // makes sure that the second entry comes from the changed switch.
        QTRY_COMPARE(boost.freeHistory().size(), 1);
        boost.setCalmBackground(true);
        // Calming adds a fourth step at index 3. Only the editor, 501, is calmed to nice 10; 502
        // is a child of the game and keeps nice 0.
        QTRY_COMPARE(row(boost.boostSteps(), 3).value("state").toString(), QStringLiteral("1 acalmados"));
        QCOMPARE(m_system->process(501).nice, 10);
        QCOMPARE(m_system->process(502).nice, 0);
        QTRY_COMPARE(boost.freeHistory().size(), 2);
        boost.setHighPriority(false);
        // The step that was switched off drops out of the list, so the next one moves up to index
        // 0. The game's priority must also return to normal, not just stay out of the list.
        QTRY_COMPARE(row(boost.boostSteps(), 0).value("label").toString(), QStringLiteral("Sem economia de energia"));
        QCOMPARE(m_system->process(GamePid).nice, 0);
    }

    void refusedAndUnavailableStepsAreNotOk()
    {
        machineWithGame();
        m_system->process(GamePid).niceRefused = true;
        // An empty plan stands for a machine without power plans. The step is still listed, with
        // ok set to false, so the list keeps its three rows.
        m_system->plan.reset();
        settings().setValue("boost/freeOnBoost", false);
        BoostController boost(environment());
        boost.setRunningGame("Game", "game.exe");
        QTRY_COMPARE(boost.boostSteps().size(), 3);
        QCOMPARE(row(boost.boostSteps(), 0).value("state").toString(), QStringLiteral("Linux recusou"));
        QCOMPARE(row(boost.boostSteps(), 0).value("ok").toBool(), false);
        QCOMPARE(row(boost.boostSteps(), 2).value("state").toString(), QStringLiteral("Indisponível neste sistema"));
        QCOMPARE(row(boost.boostSteps(), 1).value("ok").toBool(), true);
        // A key without a label of its own comes back unchanged.
        QCOMPARE(BoostController::stepLabel("turbo"), QStringLiteral("turbo"));
    }

    // A step this platform has no setting for is no success.
    void aStepThisSystemLacksIsNotOk()
    {
        machineWithGame();
        m_system->throttles = false;
        settings().setValue("boost/freeOnBoost", false);
        BoostController boost(environment());
        boost.setRunningGame("Game", "game.exe");
        QTRY_COMPARE(boost.boostSteps().size(), 3);
        QCOMPARE(row(boost.boostSteps(), 1).value("label").toString(), QStringLiteral("Sem economia de energia"));
        QCOMPARE(row(boost.boostSteps(), 1).value("state").toString(), QString::fromUtf8("Indisponível neste sistema"));
        QCOMPARE(row(boost.boostSteps(), 1).value("ok").toBool(), false);
    }

    // What this system cannot do is known before any game runs (asked off
    // the window's thread), and again with each boost; the user's choice of
    // it stays as stored.
    void stepsThisSystemLacks_data()
    {
        QTest::addColumn<bool>("throttles");
        QTest::addColumn<bool>("hasPlan");
        QTest::addColumn<bool>("hybridCores");
        QTest::addColumn<QStringList>("unavailable");
        QTest::newRow("everything") << true << true << true << QStringList{};
        QTest::newRow("no throttling") << false << true << true << QStringList{"power"};
        QTest::newRow("no power plan") << true << false << true << QStringList{"plan"};
        QTest::newRow("cores of one kind") << true << true << false << QStringList{"cores"};
        // The order matters to QCOMPARE: the names come back alphabetically, not in the order of
        // the columns.
        QTest::newRow("none of them") << false << false << false << QStringList{"cores", "plan", "power"};
    }
    void stepsThisSystemLacks()
    {
        QFETCH(bool, throttles);
        QFETCH(bool, hasPlan);
        QFETCH(bool, hybridCores);
        QFETCH(QStringList, unavailable);
        m_system->throttles = throttles;
        if (!hasPlan)
            m_system->plan.reset();
        if (!hybridCores)
            m_system->cores = {{0, 0}, {1, 0}};
        // This choice is off by default. Storing it as on lets the test see that a machine lacking
        // such cores does not switch it off.
        settings().setValue("boost/performanceCores", true);
        BoostController boost(environment());
        QTRY_COMPARE(boost.unavailableSteps(), unavailable);
        QVERIFY(boost.powerPlan() && boost.performanceCores() && boost.noPowerThrottling());

        // A power daemon that comes later is found with the next boost.
        machineWithGame();
        m_system->plan = std::string("balanced");
        QSignalSpy changed(&boost, &BoostController::unavailableStepsChanged);
        boost.setRunningGame("Game", "game.exe");
        // Only the plan has become available; missing throttling or hybrid cores stay on the list.
        unavailable.removeAll("plan");
        QTRY_COMPARE(boost.unavailableSteps(), unavailable);
        // The signal follows a change of the list, not each check. With none of them, the list
        // goes from cores, plan, power to cores, power: one signal. Where the plan was there from
        // the start, nothing changes and none is sent.
        QCOMPARE(changed.count(), hasPlan ? 0 : 1);
    }

    void aLanguageSwitchRetranslates()
    {
        machineWithGame();
        settings().setValue("boost/freeOnBoost", false);
        BoostController boost(environment());
        ShippedLanguage language;
        QVERIFY(language.use("en"));
        QSignalSpy clean(&boost, &BoostController::cleanChanged);
        QSignalSpy steps(&boost, &BoostController::boostChanged);
        boost.retranslate();
        QCOMPARE(clean.count(), 1);
        // Without a boost there are no step texts to renew, so only the clean-up list announces a
        // change.
        QCOMPARE(steps.count(), 0);
        QCOMPARE(item(boost, "temp").value("label").toString(), QStringLiteral("Temporary files"));
        QCOMPARE(item(boost, "temp").value("mb").toDouble(), -1.0);
        boost.setRunningGame("Game", "game.exe");
        QTRY_COMPARE(row(boost.boostSteps(), 0).value("label").toString(), QStringLiteral("High priority"));
        QVERIFY(language.use("pt"));
        boost.retranslate();
        // One signal came with the steps and one with the new language. The steps were made under
        // English, yet both label and state must now read Portuguese.
        QCOMPARE(steps.count(), 2);
        QCOMPARE(row(boost.boostSteps(), 0).value("label").toString(), QStringLiteral("Prioridade alta"));
        QCOMPARE(row(boost.boostSteps(), 0).value("state").toString(), QStringLiteral("Ativo"));
    }

    // The game-mode switch is kept in the gaming switches' own store, on
    // unless it is stored as 0; the daemon that acts on it has its own test.
    void gameModeSwitch_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("gameModeOn");
        const QString stored = "[Software\\Microsoft\\GameBar]\nAutoGameModeEnabled=%1\n";
        QTest::newRow("missing") << QString() << true;
        QTest::newRow("off") << stored.arg(0) << false;
        QTest::newRow("garbage") << stored.arg("y") << true;
        QTest::newRow("2") << stored.arg(2) << true;
    }
    void gameModeSwitch()
    {
        QFETCH(QString, content);
        QFETCH(bool, gameModeOn);
        BoostController boost(environment());
        // Written after the controller exists, so the switch has to be read from the file when
        // asked and not remembered from construction.
        if (!content.isEmpty())
            QVERIFY(SettingsSandbox::writeFile(environment().gamingSwitchesFile, content.toUtf8()));
        QCOMPARE(boost.gameModeOn(), gameModeOn);
        QSignalSpy tweaks(&boost, &BoostController::tweaksChanged);
        boost.setGameModeOn(false);
        QVERIFY(!boost.gameModeOn());
        boost.setGameModeOn(false);
        // Unlike the option setters, this one emits on each call, even when the value stays the
        // same.
        QCOMPARE(tweaks.count(), 2);
        boost.setGameModeOn(true);
        QVERIFY(boost.gameModeOn());
        // The switch must not leak into the program's own settings.
        QVERIFY(!settings().childGroups().contains("Software"));
    }

    void formatMegabytes_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("mb");
        QTest::addColumn<QString>("text");
        QTest::newRow("pt GB") << "pt" << 1536.0 << "1,5 GB";
        QTest::newRow("en GB") << "en" << 1536.0 << "1.5 GB";
        QTest::newRow("pt exactly 1024") << "pt" << 1024.0 << "1,0 GB";
        // The unit is chosen before rounding: 1023.6 is below 1024 and so stays in MB, although it
        // is shown as 1024. Exactly 1024 is the first value shown in GB.
        QTest::newRow("just below") << "pt" << 1023.6 << "1024 MB";
        QTest::newRow("half up") << "en" << 2.5 << "3 MB";
        QTest::newRow("negative") << "en" << -20.0 << "0 MB";
    }
    void formatMegabytes()
    {
        QFETCH(QString, language);
        QFETCH(double, mb);
        QFETCH(QString, text);
        QLocale::setDefault(language == "pt" ? QLocale(QLocale::Portuguese, QLocale::Brazil) : QLocale(QLocale::English));
        QCOMPARE(BoostController::formatMegabytes(mb), text);
        // Later tests expect Brazilian number and time forms.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }

    void aManualFreeRecordsItsResult()
    {
        machineWithGame();
        // One of the three programs refuses, which makes the result 2 of 3.
        m_system->process(501).trimAllowed = false;
        BoostController boost(environment());
        QSignalSpy freeing(&boost, &BoostController::freeingChanged);
        boost.freeMemory();
        QVERIFY(boost.freeing());
        // A second request while one is under way is ignored and emits nothing.
        boost.freeMemory();
        QCOMPARE(freeing.count(), 1);
        // The fake machine starts with 4 GiB available. Raising that by 1536 MB during the free
        // gives the result its 1.5 GB, since the amount is the gain in available memory.
        m_system->setAvailable((4ull << 30) + 1536 * Mb);
        QTRY_VERIFY(!boost.freeing());
        QCOMPARE(boost.lastFreeText(), QString::fromUtf8("1,5 GB liberados \u00B7 2 de 3 programas"));
        const QVariantMap entry = boost.freeHistory().constFirst().toMap();
        QCOMPARE(entry.value("source").toString(), QStringLiteral("manual"));
        QCOMPARE(entry.value("when").toString(), QStringLiteral("04/03/2026 10:20"));
        QCOMPARE(entry.value("freed").toString(), QStringLiteral("1,5 GB"));
        QVERIFY(m_system->purgeCalls.load() > 0);
    }

    void aSmallFreeShowsMemoryWasLean()
    {
        BoostController boost(environment());
        boost.freeMemory();
        // Multiplied before it is divided, because 8 / 10 alone would be 0. The gain is 838860
        // bytes, about 0.8 MB, too little to be reported as freed; the history then shows a dash
        // instead of an amount.
        m_system->setAvailable((4ull << 30) + Mb * 8 / 10);
        QTRY_VERIFY(!boost.freeing());
        QVERIFY(boost.lastFreeText().startsWith(QString::fromUtf8("Memória já estava enxuta \u00B7 ")));
        QCOMPARE(boost.freeHistory().constFirst().toMap().value("freed").toString(), QString::fromUtf8("\u2014"));
    }

    // Without the right to page other programs out (the rule without root
    // here), or on a kernel that cannot, a free says so instead of calling
    // memory lean, or claiming what others freed meanwhile; so does the
    // automatic one.
    void aFreeThatReachedNoProgramSaysWhy_data()
    {
        QTest::addColumn<int>("refusal");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("reason");
        // Passed as an int so that the column needs no meta-type for the enum; the test casts it
        // back.
        const int notPermitted = int(platform::TrimOutcome::NotPermitted);
        QTest::newRow("no right") << notPermitted << false << QString::fromUtf8("não foi possível: requer administrador");
        QTest::newRow("no right, automatic")
            << notPermitted << true << QString::fromUtf8("não foi possível: requer administrador");
        QTest::newRow("no kernel support")
            << int(platform::TrimOutcome::Unsupported) << false << QString::fromUtf8("Indisponível neste sistema");
    }
    void aFreeThatReachedNoProgramSaysWhy()
    {
        QFETCH(int, refusal);
        QFETCH(bool, automatic);
        QFETCH(QString, reason);
        machineWithGame();
        for (const std::uint32_t pid : {GamePid, 501u, 502u}) {
            m_system->process(pid).trimAllowed = false;
            m_system->process(pid).trimRefusal = platform::TrimOutcome(refusal);
        }
        // 90 is above the default threshold of 85, so the automatic free starts during
        // construction. At 50 none does, and the test asks for one itself.
        m_system->figures.load = automatic ? 90 : 50;
        settings().setValue("boost/autoFree", automatic);
        BoostController boost(environment());
        if (!automatic)
            boost.freeMemory();
        // Memory grows by 8 MB although no program could be trimmed. That gain is not the free's
        // doing, so it must not be reported as freed.
        m_system->setAvailable((4ull << 30) + 8 * Mb);
        QTRY_VERIFY(!boost.freeing());
        QCOMPARE(boost.lastFreeText(), QString::fromUtf8("Memória não liberada \u00B7 ") + reason);
        // A free that made none is no entry of the frees made.
        QVERIFY(boost.freeHistory().isEmpty());
        QVERIFY(settings().value("boost/history").toList().isEmpty());
    }

    // Whether a free can reach any program is known before one is asked for.
    void theRightToFreeIsKnownBeforehand()
    {
        QVERIFY(BoostController(environment()).canFreeMemory());
        m_system->pageOutRight = false;
        QVERIFY(!BoostController(environment()).canFreeMemory());
    }

    // What a free said, and when each free was, follow a language switch:
    // the words and the moment's form are the new language's.
    void aLanguageSwitchRewritesTheFreeResult()
    {
        machineWithGame();
        m_system->process(501).trimAllowed = false;
        BoostController boost(environment());
        boost.freeMemory();
        m_system->setAvailable((4ull << 30) + 1536 * Mb);
        QTRY_VERIFY(!boost.freeing());
        QCOMPARE(boost.lastFreeText(), QString::fromUtf8("1,5 GB liberados \u00B7 2 de 3 programas"));
        QCOMPARE(boost.freeHistory().constFirst().toMap().value("when").toString(), QStringLiteral("04/03/2026 10:20"));

        ShippedLanguage language;
        QVERIFY(language.use("en"));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QSignalSpy freeing(&boost, &BoostController::freeingChanged);
        boost.retranslate();
        // Read while the English locale is the default. The locale goes back before the
        // comparisons, because a failing QCOMPARE returns and would leave English in force for
        // later tests.
        const QString text = boost.lastFreeText();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QCOMPARE(freeing.count(), 1);
        QCOMPARE(text, QString::fromUtf8("1.5 GB freed \u00B7 2 of 3 programs"));
        // Read after the default locale is Portuguese again and still in the English form: the
        // entry must have been rewritten by retranslate, not formatted when read.
        QCOMPARE(boost.freeHistory().constFirst().toMap().value("when").toString(), QStringLiteral("3/4/26 10:20 AM"));
    }

    void theHistoryKeepsTwentyAndMatchesTheSettings()
    {
        QVariantList stored;
        for (int i = 0; i < 25; ++i)
            stored.append(QVariantMap{{"when", "01/01 00:00"}, {"source", "manual"}, {"freed", QString::number(i)}});
        settings().setValue("boost/history", stored);
        BoostController boost(environment());
        // A longer stored list is shown whole; it is cut only when the next free is recorded.
        QCOMPARE(boost.freeHistory().size(), 25);
        boost.freeMemory();
        QTRY_VERIFY(!boost.freeing());
        QCOMPARE(boost.freeHistory().size(), 20);
        // The newest entry comes first, so the stored ones move down by one. Twenty entries are
        // the new one and the stored 0 to 18.
        QCOMPARE(boost.freeHistory().at(1).toMap().value("freed").toString(), QStringLiteral("0"));
        QCOMPARE(settings().value("boost/history").toList(), boost.freeHistory());
    }

    void automaticFreesAreSpacedByFiveMinutes()
    {
        // Exactly the default threshold, so reaching it is enough and passing it is not needed.
        m_system->figures.load = 85;
        settings().setValue("boost/autoFree", true);
        BoostController boost(environment()); // the first sample starts one at once
        QVERIFY(boost.freeing());
        QTRY_VERIFY(!boost.freeing());
        QCOMPARE(boost.freeHistory().size(), 1);
        QCOMPARE(boost.freeHistory().constFirst().toMap().value("source").toString(), QStringLiteral("auto"));
        // The text of a manual free has a second part after a middle dot; that of an automatic one
        // does not.
        QVERIFY(!boost.lastFreeText().contains(QString::fromUtf8("\u00B7")));

        m_now = m_now.addSecs(299);
        boost.freeMemory(); // its result samples again: too soon for another automatic one
        QTRY_VERIFY(!boost.freeing());
        QCOMPARE(boost.freeHistory().size(), 2);

        // Now 300 seconds have passed since the automatic free, and the next one may start. The
        // interval counts from that free and not from the manual one a second ago, so this manual
        // free is followed by an automatic one: four entries.
        m_now = m_now.addSecs(1);
        boost.freeMemory();
        QTRY_COMPARE(boost.freeHistory().size(), 4);
        QCOMPARE(boost.freeHistory().constFirst().toMap().value("source").toString(), QStringLiteral("auto"));
        QCOMPARE(boost.freeHistory().at(1).toMap().value("source").toString(), QStringLiteral("manual"));
    }

    // Without the right to page other programs out an automatic free would
    // reach none: none starts, and the user's choice stays as stored.
    void noAutomaticFreeWithoutTheRight()
    {
        m_system->figures.load = 95;
        m_system->pageOutRight = false;
        settings().setValue("boost/autoFree", true);
        BoostController boost(environment()); // its first sample would start one at once
        QVERIFY(!boost.freeing());
        QVERIFY(boost.autoFree());
    }

    // No running game is set here, so game.exe is trimmed like any other program, while vgc.exe
    // must be left alone even then.
    void withoutABoostTheGameIsTrimmedUnlessAntiCheat()
    {
        m_system->add(GamePid, "game.exe");
        m_system->add(600, "vgc.exe");
        BoostController boost(environment());
        boost.freeMemory();
        QTRY_VERIFY(!boost.freeing());
        QCOMPARE(m_system->process(GamePid).trimmed, 1);
        QCOMPARE(m_system->process(600).trimmed, 0);
    }

    // The trim reads the process table through a system the controller does
    // not own: a controller going away mid-trim must wait for it.
    void aTrimUnderWayIsWaitedForOnDestruction()
    {
        m_system->add(GamePid, "game.exe");
        QThread* const mainThread = QThread::currentThread();
        m_system->onSnapshot = [mainThread] {
            // Only the pool thread is delayed. The 300 ms keep the trim busy while the controller
            // is destroyed, without slowing calls made on this thread.
            if (QThread::currentThread() != mainThread)
                QThread::msleep(300);
        };
        {
            BoostController boost(environment());
            boost.freeMemory();
        }
        // Compared without waiting, since the trim must be complete once the destructor has
        // returned.
        QCOMPARE(m_system->process(GamePid).trimmed, 1);
        m_system->onSnapshot = {};
    }

    void cleanItemsFollowTheTicks()
    {
        // Unknown and repeated keys in the settings are tolerated, and they stay there until the
        // user changes that key.
        settings().setValue("boost/cleanUnchecked", QStringList{"discord", "gone", "gone"});
        BoostController boost(environment());
        QVERIFY(!item(boost, "discord").value("checked").toBool());
        QSignalSpy clean(&boost, &BoostController::cleanChanged);
        boost.setCleanChecked("nothing-like-it", false);
        // Unticking a key twice stores it once. The call still emits, which makes four signals for
        // the four calls checked below.
        boost.setCleanChecked("nothing-like-it", false);
        QCOMPARE(settings().value("boost/cleanUnchecked").toStringList(),
            QStringList({"discord", "gone", "gone", "nothing-like-it"}));
        // Ticking removes each copy of the key, so both entries of gone disappear.
        boost.setCleanChecked("gone", true);
        boost.setCleanChecked("nothing-like-it", true);
        QCOMPARE(settings().value("boost/cleanUnchecked").toStringList(), QStringList{"discord"});
        QCOMPARE(clean.count(), 4);
        for (const char* key : {"temp", "browsers", "discord", "shaders", "crashes"})
            boost.setCleanChecked(key, false);
        clean.clear();
        // With nothing ticked there is no work, so the clean-up does not even start.
        boost.cleanFiles();
        QCOMPARE(clean.count(), 0);
        QVERIFY(!boost.cleaning());
    }

    // Files too small to make a megabyte are counted rather than rounded away.
    void aFewSmallFilesAreCounted()
    {
        // Three files of 1000 bytes come to well under a megabyte, so a text in MB alone would
        // show nothing.
        for (const char* name : {"a.dmp", "b.dmp", "c.dmp"})
            sparseFile(local() + "/CrashDumps/" + name, 1000);
        BoostController boost(environment());
        boost.scanFiles();
        QTRY_VERIFY(!boost.scanning());
        QCOMPARE(boost.cleanText(), QStringLiteral("3 arquivos (menos de 1 MB) podem ser apagados"));
        QCOMPARE(item(boost, "crashes").value("files").toInt(), 3);
        boost.cleanFiles();
        QTRY_VERIFY(!boost.cleaning());
        QCOMPARE(boost.cleanText(), QStringLiteral("3 arquivos (menos de 1 MB) apagados"));
        // The sizes are measured again after a clean-up, which may arrive later than its end.
        QTRY_COMPARE(item(boost, "crashes").value("files").toInt(), 0);
        sparseFile(local() + "/CrashDumps/d.dmp", 1000);
        boost.scanFiles();
        QTRY_VERIFY(!boost.scanning());
        QCOMPARE(boost.cleanText(), QStringLiteral("1 arquivo (menos de 1 MB) podem ser apagados"));
    }

    void scanCleanAndMeasureAgain()
    {
        sparseFile(local() + "/CrashDumps/big.dmp", 300 * Mb);
        sparseFile(local() + "/D3DSCache/shader.bin", 700 * Mb);
        sparseFile(local() + "/CrashDumps/held.dmp", 2 * Mb);
        BoostController boost(environment());
        boost.setCleanChecked("shaders", false);
        boost.scanFiles();
        QVERIFY(boost.scanning());
        QCOMPARE(boost.cleanText(), QStringLiteral("Analisando..."));
        // A clean-up asked for during a scan is ignored, not queued.
        boost.cleanFiles();
        QVERIFY(!boost.cleaning());
        QTRY_VERIFY(!boost.scanning());
        // The sum of the ticked items only: 300 + 2 from the crash dumps, without the 700 of the
        // unticked shaders.
        QCOMPARE(boost.cleanText(), QStringLiteral("302 MB podem ser apagados"));
        QCOMPARE(item(boost, "temp").value("mb").toDouble(), 0.0);

        QProcess holder;
        // Has another process hold the file open as its standard input, so the clean-up finds it
        // in use.
        holder.setStandardInputFile(local() + "/CrashDumps/held.dmp");
        holder.start("/bin/sleep", {"30"});
        QVERIFY(holder.waitForStarted());
        // Waits until the child really runs sleep; up to that moment it may still be a copy of
        // this test.
        QTRY_VERIFY(QFile::symLinkTarget(QString("/proc/%1/exe").arg(holder.processId())).endsWith("sleep"));
        QSignalSpy clean(&boost, &BoostController::cleanChanged);
        boost.cleanFiles();
        QCOMPARE(boost.cleanText(), QStringLiteral("Limpando..."));
        boost.scanFiles();
        QVERIFY(!boost.scanning());
        // The third signal is awaited so that the new measurement is in, as the sizes below are
        // compared without waiting. The holder must live until then, or the file would no longer
        // be in use.
        QTRY_COMPARE(clean.count(), 3);
        holder.kill();
        holder.waitForFinished();
        QCOMPARE(boost.cleanText(), QString::fromUtf8("300 MB apagados \u00B7 1 em uso ficaram"));
        QCOMPARE(item(boost, "crashes").value("mb").toDouble(), 2.0);
        // An unticked item is still measured, but its files stay.
        QCOMPARE(item(boost, "shaders").value("mb").toDouble(), 700.0);
        QVERIFY(QFile::exists(local() + "/D3DSCache/shader.bin"));
    }
};

// The class needs the sandbox in its constructor, which the standard Qt test mains do not pass.
QUORVEL_SANDBOXED_TEST_MAIN(BoostControllerTest, QCoreApplication)
#include "tst_boostcontroller.moc"
