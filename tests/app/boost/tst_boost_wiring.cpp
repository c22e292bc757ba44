// The wiring through the program's entry: a running stand-in game is boosted
// once the detector sees it, and put back when the program quits. The run's
// settings leave the machine's power plan and memory alone.
#include "HarnessProcess.h"
#include "InstanceSuffix.h"
#include "NormalPriority.h"
#include "SpawnedProgram.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

namespace {

int niceOf(pid_t pid)
{
    errno = 0;
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(pid));
}

} // namespace

class BoostWiringTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!runAtNormalPriority())
            QSKIP("needs a start at nice 0");
    }

    void aDetectedGameIsBoostedAndRestoredAtQuit()
    {
        QTemporaryDir config;
        QVERIFY(config.isValid());
        {
            QSettings settings(config.path() + "/Quorvel/Quorvel.conf", QSettings::IniFormat);
            settings.setValue("boost/freeOnBoost", false);
            settings.setValue("boost/powerPlan", false);
        }
        TemporaryFolder folder;
        SpawnedProgram game(QUORVEL_TEST_GAME, folder.path(), "TslGame.exe", {"TslGame.exe"});
        QVERIFY(game.isRunning());

        const InstanceSuffix suffix(QStringLiteral("boost"));
        QProcessEnvironment environment = HarnessProcess::environment(config.path(), suffix.text());
        environment.insert("QUORVEL_HARNESS_BOOST", "1");
        HarnessProcess run(environment);
        run.start({});
        const QString line = run.waitForLine("boost active=1");
        QVERIFY2(!line.isEmpty(), qPrintable(run.lines().join('\n')));
        QVERIFY(!line.endsWith("game="));
        // A game found by the first scan shows as boosted at once, while the
        // boost itself is still on its way on the controller's pool.
        QTRY_COMPARE(niceOf(game.pid()), ::geteuid() == 0 ? -10 : 0);
        run.terminate();
        QCOMPARE(run.waitForExit(), 0);
        QCOMPARE(niceOf(game.pid()), 0);
    }
};

QTEST_GUILESS_MAIN(BoostWiringTest)
#include "tst_boost_wiring.moc"
