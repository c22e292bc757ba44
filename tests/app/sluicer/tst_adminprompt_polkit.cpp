// The administrator prompt's check against the real polkitd and pkexec:
// polkitd serves a bus of the test's own (it leaves root for its own account,
// so the bus lets other accounts in), beside a stand-in logind, since this
// machine's login sessions are not the test's to use. The check reads
// polkit's own answer, changes nothing, and tells a bus without polkit from
// no bus at all. polkitd starts only as root.
#include "LoginAuthorityStandIn.h"
#include "PrivateSessionBus.h"
#include "sluicer/AdminPromptCheck.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QUuid>
#include <QtTest>

#include <unistd.h>

namespace {

const QString Polkitd = QStringLiteral("/usr/lib/polkit-1/polkitd");
const QString Pkexec = QStringLiteral("/usr/bin/pkexec");
constexpr int StartMs = 10000;

// polkitd with its installed policy, on the given bus; stopped with the object.
class RealPolkitd {
public:
    explicit RealPolkitd(const QString& busAddress)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), busAddress);
        m_daemon.setProcessEnvironment(environment);
        m_daemon.setProcessChannelMode(QProcess::ForwardedChannels);
        m_daemon.start(Polkitd, {QStringLiteral("--no-debug")});
        const QString name = QStringLiteral("polkit-watch-") + QUuid::createUuid().toString(QUuid::Id128);
        {
            QDBusConnection bus = QDBusConnection::connectToBus(busAddress, name);
            m_serving = m_daemon.waitForStarted(StartMs) && QTest::qWaitFor([&bus] {
                return bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.PolicyKit1")).value();
            }, StartMs);
        }
        QDBusConnection::disconnectFromBus(name);
    }
    ~RealPolkitd()
    {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(StartMs)) {
            m_daemon.kill();
            m_daemon.waitForFinished(StartMs);
        }
    }
    RealPolkitd(const RealPolkitd&) = delete;
    RealPolkitd& operator=(const RealPolkitd&) = delete;

    bool isServing() const { return m_serving; }

private:
    QProcess m_daemon;
    bool m_serving = false;
};

QString checkOn(const QString& busAddress)
{
    AdminPromptCheck check({Pkexec, busAddress});
    QSignalSpy changed(&check, &AdminPromptCheck::stateChanged);
    check.start();
    return changed.wait(15000) ? check.state() : QStringLiteral("(no answer)");
}

} // namespace

class AdminPromptPolkitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void thePromptIsPossibleWhereTheRealPolkitAnswers();
    void withoutALoginSessionNoPrompt();
    void aBusWithoutPolkitIsNoMissingBus();
};

void AdminPromptPolkitTest::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("polkitd starts only as root");
    QVERIFY2(QFileInfo(Polkitd).isExecutable() && QFileInfo(Pkexec).isExecutable(),
             "polkitd and pkexec are installed by scripts/install-deps.sh");
}

void AdminPromptPolkitTest::thePromptIsPossibleWhereTheRealPolkitAnswers()
{
    PrivateSessionBus bus({}, PrivateSessionBus::Reach::AnyAccount);
    QVERIFY(!bus.address().isEmpty());
    RealPolkitd polkitd(bus.address());
    QVERIFY2(polkitd.isServing(), "polkitd did not take its name on the bus");
    LoginAuthorityStandIn::Options logindOnly;
    logindOnly.polkit = false;
    LoginAuthorityStandIn logind(bus.address(), logindOnly);
    QVERIFY(logind.isServing());

    QCOMPARE(checkOn(bus.address()), AdminPromptCheck::Available);
    // polkit's part came from polkitd; logind was asked for the session alone.
    QCOMPARE(logind.calls(), (QStringList{QStringLiteral("GetSessionByPID"), QStringLiteral("Get")}));
}

void AdminPromptPolkitTest::withoutALoginSessionNoPrompt()
{
    PrivateSessionBus bus({}, PrivateSessionBus::Reach::AnyAccount);
    RealPolkitd polkitd(bus.address());
    QVERIFY2(polkitd.isServing(), "polkitd did not take its name on the bus");
    QCOMPARE(checkOn(bus.address()), AdminPromptCheck::NoSession);
}

void AdminPromptPolkitTest::aBusWithoutPolkitIsNoMissingBus()
{
    PrivateSessionBus bus({}, PrivateSessionBus::Reach::AnyAccount);
    QString address = bus.address();
    {
        RealPolkitd polkitd(address);
        QVERIFY2(polkitd.isServing(), "polkitd did not take its name on the bus");
    }
    QCOMPARE(checkOn(address), AdminPromptCheck::NoAuthority);
}

QTEST_GUILESS_MAIN(AdminPromptPolkitTest)
#include "tst_adminprompt_polkit.moc"
