// Game mode as the boost page's switch drives it: the running game held by a
// stand-in game-mode daemon on a private session bus while the switch is on,
// let go when the game ends, the switch goes off or the program ends, and an
// absent or refusing daemon never shown as game mode on.
#include "FakeBoostSystem.h"
#include "PrivateSessionBus.h"
#include "SettingsSandbox.h"
#include "boost/BoostController.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

constexpr std::uint32_t GamePid = 500;
// A program of another account, named like the game the player picks.
constexpr std::uint32_t OtherAccountsPid = 600;
// Long enough for a loaded machine; a wait this long means it never happened.
constexpr int StartTimeoutMs = 10000;

const QString Absent = QString::fromUtf8("Indisponível: o gamemode não está instalado ou não responde");
const QString Ready = QStringLiteral("O gamemoded ajusta o sistema enquanto o jogo roda");
const QString Held = QStringLiteral("Ativo: o gamemoded cuida do jogo aberto");
const QString Refused = QStringLiteral("O gamemoded recusou o jogo aberto");

} // namespace

class GameModeTest : public QObject {
    Q_OBJECT

public:
    explicit GameModeTest(SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private:
    BoostEnvironment environment(const QString& busAddress)
    {
        BoostEnvironment env;
        env.system = &m_system;
        env.gamingSwitchesFile = m_sandbox.path("switches") + "/gaming-switches.ini";
        env.deepCleanFolder = m_sandbox.path("data/Quorvel") + "/deep-clean";
        env.cleanRoots.owner = ::getuid();
        env.cleanRoots.home = m_sandbox.path("home");
        env.gameModeBus = busAddress;
        env.player = FakeBoostSystem::DefaultUser;
        return env;
    }

    QString logPath() const { return m_sandbox.path("gamemode") + "/calls.log"; }

    // The daemon's log; "ready", which only says it has started, left out
    // unless asked for.
    QStringList calls(bool withReady = false) const
    {
        QFile log(logPath());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
        if (!withReady)
            lines.removeAll(QStringLiteral("ready"));
        return lines;
    }

    static QString call(const QString& method)
    {
        return QStringLiteral("%1 %2 %3").arg(method).arg(QCoreApplication::applicationPid()).arg(GamePid);
    }

    // The daemon on bus, in a process of its own; "ready" once it owns its name.
    bool startDaemon(QProcess& daemon, const QString& address, const QStringList& extra = {})
    {
        daemon.start(QStringLiteral(QUORVEL_GAMEMODE_STANDIN),
            QStringList{"--log", logPath(), "--address", address} + extra);
        if (!daemon.waitForStarted(StartTimeoutMs))
            return false;
        return QTest::qWaitFor([&] { return calls(true).contains(QStringLiteral("ready")); }, StartTimeoutMs);
    }

    static void stopDaemon(QProcess& daemon)
    {
        daemon.kill();
        daemon.waitForFinished(StartTimeoutMs);
    }

    SettingsSandbox& m_sandbox;
    FakeBoostSystem m_system;

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("Quorvel");
        QCoreApplication::setApplicationName("Quorvel");
        m_system.add(GamePid, "game.exe");
        m_system.add(OtherAccountsPid, "other.exe", 1, FakeBoostSystem::DefaultUser + 1);
    }

    void init()
    {
        SettingsSandbox::clear(m_sandbox.userSettingsFile());
        SettingsSandbox::clear(m_sandbox.path("switches"));
        SettingsSandbox::clear(m_sandbox.path("gamemode"));
    }

    // One ordered table of steps on one controller and daemon: after each,
    // the daemon has seen exactly the calls named so far, and the note reads.
    void followsTheSwitchAndTheGame()
    {
        PrivateSessionBus bus;
        QVERIFY(!bus.address().isEmpty());
        QProcess daemon;
        QVERIFY(startDaemon(daemon, bus.address()));
        BoostController boost(environment(bus.address()));
        QTRY_VERIFY_WITH_TIMEOUT(boost.gameModeAvailable(), StartTimeoutMs);
        QVERIFY(boost.gameModeOn());

        struct Step {
            const char* name;
            std::function<void()> act;
            QStringList calls;
            QString note;
        };
        const auto game = [&] { boost.setRunningGame("Game", "game.exe"); };
        const Step steps[] = {
            {"switch on, no game", [] {}, {}, Ready},
            {"game starts", game, {call("register")}, Held},
            {"same game, other letter case", [&] { boost.setRunningGame("Game", "GAME.EXE"); }, {}, Held},
            {"switch off", [&] { boost.setGameModeOn(false); }, {call("unregister")}, Ready},
            {"switch on again", [&] { boost.setGameModeOn(true); }, {call("register")}, Held},
            {"game ends", [&] { boost.setRunningGame({}, {}); }, {call("unregister")}, Ready},
            {"another account's program of the game's name",
                [&] { boost.setRunningGame("Other", "other.exe"); }, {}, Ready},
            {"switch off, then a game", [&] { boost.setGameModeOn(false); game(); }, {}, Ready},
            {"boost off changes nothing", [&] { boost.setGameModeOn(true); boost.setBoostEnabled(false); },
                {call("register")}, Held},
        };
        QStringList seen;
        for (const Step& step : steps) {
            step.act();
            seen += step.calls;
            QTRY_COMPARE_WITH_TIMEOUT(boost.gameModeNote(), step.note, StartTimeoutMs);
            QTRY_COMPARE_WITH_TIMEOUT(calls(), seen, StartTimeoutMs);
            QVERIFY2(boost.gameModeAvailable(), step.name);
        }
        stopDaemon(daemon);
    }

    void anAbsentDaemonIsNeverShownOn()
    {
        PrivateSessionBus bus;
        QVERIFY(!bus.address().isEmpty());
        BoostController boost(environment(bus.address()));
        boost.setRunningGame("Game", "game.exe");
        QVERIFY(boost.gameModeOn());
        QVERIFY(!boost.gameModeAvailable());
        QCOMPARE(boost.gameModeNote(), Absent);

        // Installed later, it takes the running game at once; gone, the switch is off again.
        QSignalSpy tweaks(&boost, &BoostController::tweaksChanged);
        QProcess daemon;
        QVERIFY(startDaemon(daemon, bus.address()));
        QTRY_COMPARE_WITH_TIMEOUT(calls(), QStringList{call("register")}, StartTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(boost.gameModeNote(), Held, StartTimeoutMs);
        QVERIFY(boost.gameModeAvailable());
        QVERIFY(!tweaks.isEmpty());
        stopDaemon(daemon);
        QTRY_VERIFY_WITH_TIMEOUT(!boost.gameModeAvailable(), StartTimeoutMs);
        QCOMPARE(boost.gameModeNote(), Absent);
    }

    // A bus that cannot be reached, and a session without one (the sandbox's
    // runtime folder holds no bus): no bus of our own is started either.
    void noBusAtAllIsAbsent_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("unreachable") << QStringLiteral("unix:path=") + m_sandbox.path("gamemode") + "/no-bus";
        QTest::newRow("session without a bus") << QString();
    }
    void noBusAtAllIsAbsent()
    {
        QFETCH(QString, address);
        BoostController boost(environment(address));
        boost.setRunningGame("Game", "game.exe");
        QVERIFY(!boost.gameModeAvailable());
        QCOMPARE(boost.gameModeNote(), Absent);
    }

    void aRefusedGameIsNotShownOnNorAskedAgain()
    {
        PrivateSessionBus bus;
        QProcess daemon;
        QVERIFY(startDaemon(daemon, bus.address(), {"--refuse"}));
        BoostController boost(environment(bus.address()));
        boost.setRunningGame("Game", "game.exe");
        QTRY_COMPARE_WITH_TIMEOUT(boost.gameModeNote(), Refused, StartTimeoutMs);
        QVERIFY(boost.gameModeAvailable());
        boost.setGameModeOn(true);
        boost.setRunningGame("Game", "GAME.EXE");
        // The ending game is not let go: the daemon never held it.
        boost.setRunningGame({}, {});
        QTRY_COMPARE_WITH_TIMEOUT(boost.gameModeNote(), Ready, StartTimeoutMs);
        QCOMPARE(calls(), QStringList{call("register")});
        stopDaemon(daemon);
    }

    // The boost card counts what tunes the game: game mode holding it is a
    // tweak in effect beside the boost's steps, a refusal one that failed;
    // none is counted once the game has ended.
    void theBoostCountsGameMode_data()
    {
        QTest::addColumn<QStringList>("daemonArguments");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("ok");
        QTest::newRow("held") << QStringList{} << Held << QStringLiteral("Ativo") << true;
        QTest::newRow("refused") << QStringList{"--refuse"} << Refused << QStringLiteral("gamemoded recusou") << false;
    }
    void theBoostCountsGameMode()
    {
        QFETCH(QStringList, daemonArguments);
        QFETCH(QString, note);
        QFETCH(QString, state);
        QFETCH(bool, ok);
        PrivateSessionBus bus;
        QProcess daemon;
        QVERIFY(startDaemon(daemon, bus.address(), daemonArguments));
        QSettings().setValue("boost/freeOnBoost", false);
        BoostController boost(environment(bus.address()));
        QTRY_VERIFY_WITH_TIMEOUT(boost.gameModeAvailable(), StartTimeoutMs);
        boost.setRunningGame("Game", "game.exe");
        QTRY_COMPARE_WITH_TIMEOUT(boost.gameModeNote(), note, StartTimeoutMs);
        // The boost's three steps by default, then game mode.
        QTRY_COMPARE(boost.boostSteps().size(), 4);
        const QVariantMap gameMode = boost.boostSteps().constLast().toMap();
        QCOMPARE(gameMode.value("label").toString(), QStringLiteral("Modo de jogo (GameMode)"));
        QCOMPARE(gameMode.value("state").toString(), state);
        QCOMPARE(gameMode.value("ok").toBool(), ok);

        boost.setRunningGame({}, {});
        QVERIFY(boost.boostSteps().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(boost.gameModeNote(), Ready, StartTimeoutMs);
        QVERIFY(boost.boostSteps().isEmpty());
        stopDaemon(daemon);
    }

    // Game mode must not outlast the program while the game plays on.
    void endingTheProgramLetsGo()
    {
        PrivateSessionBus bus;
        QProcess daemon;
        QVERIFY(startDaemon(daemon, bus.address()));
        {
            BoostController boost(environment(bus.address()));
            boost.setRunningGame("Game", "game.exe");
            QTRY_COMPARE_WITH_TIMEOUT(boost.gameModeNote(), Held, StartTimeoutMs);
        }
        QCOMPARE(calls(), (QStringList{call("register"), call("unregister")}));
        stopDaemon(daemon);
    }

    // Debian's package lets the bus start the daemon at the first call: it
    // counts as there before it runs.
    void aDaemonTheBusStartsIsAvailable()
    {
        const QString services = m_sandbox.path("gamemode/services");
        QFile service(services + "/com.feralinteractive.GameMode.service");
        QVERIFY(service.open(QIODevice::WriteOnly));
        service.write(QStringLiteral("[D-BUS Service]\nName=com.feralinteractive.GameMode\nExec=%1 --log %2\n")
                          .arg(QUORVEL_GAMEMODE_STANDIN, logPath())
                          .toUtf8());
        service.close();
        PrivateSessionBus bus(services);
        QVERIFY(!bus.address().isEmpty());
        BoostController boost(environment(bus.address()));
        QTRY_VERIFY_WITH_TIMEOUT(boost.gameModeAvailable(), StartTimeoutMs);
        QCOMPARE(boost.gameModeNote(), Ready);
        boost.setRunningGame("Game", "game.exe");
        QTRY_COMPARE_WITH_TIMEOUT(boost.gameModeNote(), Held, StartTimeoutMs);
        QCOMPARE(calls(), QStringList{call("register")});
    }
};

QUORVEL_SANDBOXED_TEST_MAIN(GameModeTest, QCoreApplication)
#include "tst_gamemode.moc"
