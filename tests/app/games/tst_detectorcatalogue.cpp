/*
 * Runs the detector against a GameModel loaded from a small catalogue file and checks that the two
 * agree on names. The profile rows feed one fake process per built-in game and follow the reported
 * name back through the catalogue, the detector's queries and the profile lookup. The Steam case
 * needs two scans, because the library scan started by the first is used by the second.
 */
#include "CatalogueFixture.h"
#include "ManualAppClock.h"
#include "SettingsSandbox.h"
#include "games/GameDetector.h"
#include "games/GameModel.h"
#include "games/GameProfiles.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QtTest>

#include <unistd.h>

// The detector built on the real catalogue, as the composition root builds it:
// every game it reports must be a name the catalogue, the session start and the
// quick access find, Steam games included.
class TestDetectorCatalogue : public QObject {
    Q_OBJECT

public:
    explicit TestDetectorCatalogue(const SettingsSandbox&) {}

private slots:
    void initTestCase();
    void reportedNamesAreCatalogueRows_data();
    void reportedNamesAreCatalogueRows();
    void steamGameNamedByTheCatalogue();

private:
    CatalogueFixture m_files;
    ManualAppClock m_clock;
    // Detectors get a raw pointer to this model, so each one is a local of its test and is gone
    // before the model.
    std::unique_ptr<GameModel> m_games;
};

void TestDetectorCatalogue::initTestCase()
{
    m_games = std::make_unique<GameModel>(nullptr, m_clock);
    m_games->setCatalogueFile(m_files.write(QJsonArray{CatalogueFixture::row(271590, QStringLiteral("Grand Theft Auto V")),
                                                       CatalogueFixture::row(252490, QStringLiteral("Rust")),
                                                       CatalogueFixture::row(440, QStringLiteral("Team Fortress 2"))}));
    m_games->reload();
    QVERIFY(m_games->isLoaded());
}

void TestDetectorCatalogue::reportedNamesAreCatalogueRows_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("exe");
    for (const GameProfile& profile : builtInGameProfiles()) {
        // Applications have profiles too but are not reported as games, so they have no row here.
        if (!profile.isApp) {
            // Takes the last executable of the profile, in lower case, so the match has to ignore
            // case and look past the first entry.
            const QString exe = profileExecutables(profile).constLast().toLower();
            QTest::newRow(qPrintable(profile.key)) << profile.key << exe;
        }
    }
}

void TestDetectorCatalogue::reportedNamesAreCatalogueRows()
{
    QFETCH(QString, key);
    QFETCH(QString, exe);
    GameDetector detector(m_games.get());
    // An empty library leaves the profile rules as the single source of a game.
    detector.setSteamLibraryScan([] { return SteamFolders(); });
    detector.setProcessSource([exe] { return QList<ProcessInfo>{{42, exe, QString(), 1, ::getuid()}}; });
    detector.scan();

    const QString name = detector.runningGame();
    QCOMPARE(detector.detectedGame().key, QLatin1String("p:") + key);
    // The reported name must lead to a row that carries exactly that name; an alias that merely
    // finds the row is not enough.
    QCOMPARE(m_games->find(name).value(QStringLiteral("name")).toString(), name);
    QVERIFY(detector.isRunning(name));
    QVERIFY(detector.processesFor(name).contains(42));
    QCOMPARE(gameProfileFor(name)->key, key);
}

void TestDetectorCatalogue::steamGameNamedByTheCatalogue()
{
    GameDetector detector(m_games.get());
    // Written in the compared path form: lower case, backslashes and a closing backslash.
    const QString folder = QStringLiteral("\\games\\steamapps\\common\\team fortress 2\\");
    detector.setSteamLibraryScan([folder] { return SteamFolders{{440, folder}}; });
    detector.setProcessSource([folder] { return QList<ProcessInfo>{{7, QStringLiteral("tf_linux64"), folder + "tf_linux64", 1, ::getuid()}}; });
    detector.scan();
    // Waiting ends the worker, but its result arrives through the event loop, which the next line
    // keeps running until the folder is known.
    QThreadPool::globalInstance()->waitForDone();
    QTRY_VERIFY(!detector.processDirsFor(QStringLiteral("Team Fortress 2")).isEmpty());
    detector.scan();
    QCOMPARE(detector.runningGame(), QStringLiteral("Team Fortress 2"));
    QVERIFY(detector.isRunning(detector.runningGame()));
}

QUORVEL_SANDBOXED_TEST_MAIN(TestDetectorCatalogue, QCoreApplication)
#include "tst_detectorcatalogue.moc"
