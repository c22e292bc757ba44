// The composition's wiring of what follows the game, in one process against
// the service stand-in. The composition is made with capture settings of the
// test's own: sluicer is a stub in a folder of the test and the capture layer
// counts as missing, so every tunnel start fails at its checks and nothing is
// ever launched.
#include "AuthEndpoints.h"
#include "CompositionRig.h"
#include "GamesEndpoints.h"
#include "HistoryEndpoints.h"
#include "ServiceStandIn.h"
#include "SettingsSandbox.h"
#include "TunnelEndpoints.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class FollowWiringTest : public QObject {
    Q_OBJECT

public:
    explicit FollowWiringTest(const SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void captureLooksForSluicerWhereTheCompositionIsTold();

private:
    CaptureSettings captureSettings();

    const SettingsSandbox& m_sandbox;
    QString m_sluicerFolder;
    std::unique_ptr<ServiceStandIn> m_standIn;
    std::unique_ptr<AuthEndpoints> m_accounts;
    std::unique_ptr<CompositionRig> m_rig;
    Composition* m_composition = nullptr;
};

CaptureSettings FollowWiringTest::captureSettings()
{
    m_sluicerFolder = m_sandbox.path(QStringLiteral("programs"));
    QFile stub(m_sluicerFolder + QStringLiteral("/sluicer"));
    if (stub.open(QIODevice::WriteOnly))
        stub.write("#!/bin/sh\nexit 1\n");
    CaptureSettings settings;
    settings.applicationFolder = m_sluicerFolder;
    settings.isDriverAvailable = [] { return false; };
    settings.accountHome = m_sandbox.path(QStringLiteral("home"));
    return settings;
}

void FollowWiringTest::initTestCase()
{
    m_standIn = std::make_unique<ServiceStandIn>();
    QVERIFY(m_standIn->listen());
    m_accounts = std::make_unique<AuthEndpoints>(*m_standIn);
    GamesEndpoints::install(*m_standIn);
    HistoryEndpoints::install(*m_standIn);
    m_rig = std::make_unique<CompositionRig>(m_standIn->baseUrl(), QStringLiteral("follow"), captureSettings());
    m_composition = m_rig->composition.get();
}

void FollowWiringTest::cleanupTestCase()
{
    m_composition = nullptr;
    m_rig.reset();
}

void FollowWiringTest::captureLooksForSluicerWhereTheCompositionIsTold()
{
    const CaptureController& capture = m_composition->capture();
    QCOMPARE(capture.helperPath(), QFileInfo(m_sluicerFolder + QStringLiteral("/sluicer")).canonicalFilePath());
    QVERIFY(!capture.driverAvailable());
}

QUORVEL_SANDBOXED_TEST_MAIN(FollowWiringTest, QGuiApplication)
#include "tst_followwiring.moc"
