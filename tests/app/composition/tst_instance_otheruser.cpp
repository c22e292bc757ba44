// Another account starting the program while an instance runs: the machine-wide
// guard keeps it from starting a second instance, and its show request cannot
// reach the first user's window. Needs root to start the other account's process.
#include "HarnessProcess.h"
#include "InstanceSuffix.h"

#include <QFile>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

class TestInstanceOtherUser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void otherUserIsRefusedAndNotSeen();
};

void TestInstanceOtherUser::otherUserIsRefusedAndNotSeen()
{
    QVERIFY2(::geteuid() == 0, "this test starts a process as another account and must run as root");
    const passwd* nobody = ::getpwnam("nobody");
    QVERIFY(nobody);

    // A folder the other account can read: the harness and its settings live there.
    QTemporaryDir shared;
    QVERIFY(shared.isValid());
    QVERIFY(QFile::setPermissions(shared.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther
                                      | QFileDevice::WriteOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup));
    const QString harness = shared.filePath(QStringLiteral("entry_harness"));
    QVERIFY(QFile::copy(HarnessProcess::harnessPath(), harness));
    const InstanceSuffix suffix;

    QTemporaryDir ownConfig;
    HarnessProcess first(HarnessProcess::environment(ownConfig.path(), suffix.text()));
    first.start({});
    QVERIFY(!first.waitForLine(QStringLiteral("ready")).isEmpty());

    HarnessProcess other(HarnessProcess::environment(shared.path(), suffix.text()));
    other.start({QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), harness},
                QStringLiteral("runuser"));
    QCOMPARE(other.waitForExit(), 0);
    QVERIFY(other.lines().filter(QStringLiteral("ready")).isEmpty());

    // Give a stray show request time to arrive before concluding none came.
    QTest::qWait(800);
    first.terminate();
    QCOMPARE(first.waitForExit(), 0);
    QVERIFY(first.lines().filter(QStringLiteral("show-requested")).isEmpty());
}

QTEST_GUILESS_MAIN(TestInstanceOtherUser)
#include "tst_instance_otheruser.moc"
