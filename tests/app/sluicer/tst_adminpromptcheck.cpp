// Whether an administrator prompt can be shown, asked of a polkit authority
// and a logind that answer on a bus of the test's own. Nothing the check asks
// changes either: no agent is offered for the session.
#include "LoginAuthorityStandIn.h"
#include "PrivateSessionBus.h"
#include "sluicer/AdminPromptCheck.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

enum class Fault { None, NoTool, ToolNotExecutable, NoAuthority, NoSession, DisplaySessionOnly, NoBus };

} // namespace

Q_DECLARE_METATYPE(Fault)

class AdminPromptCheckTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void answers_data();
    void answers();
    void aCheckAskedForMeanwhileFollows();

private:
    PrivateSessionBus m_bus;
    QTemporaryDir m_folder;
};

void AdminPromptCheckTest::initTestCase()
{
    QVERIFY2(!m_bus.address().isEmpty(), "dbus-daemon did not start");
    QVERIFY(m_folder.isValid());
}

void AdminPromptCheckTest::answers_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("calls");

    // polkit's backend name, logind's session of the process, and its id.
    const QStringList asked{QStringLiteral("Get"), QStringLiteral("GetSessionByPID"), QStringLiteral("Get")};
    const QStringList throughTheUser{QStringLiteral("Get"), QStringLiteral("GetSessionByPID"),
                                     QStringLiteral("GetUser"), QStringLiteral("Get")};
    QTest::newRow("tool, polkit and a session") << Fault::None << AdminPromptCheck::Available << asked;
    QTest::newRow("no elevation tool") << Fault::NoTool << AdminPromptCheck::NoTool << QStringList();
    QTest::newRow("tool not executable") << Fault::ToolNotExecutable << AdminPromptCheck::NoTool << QStringList();
    QTest::newRow("no polkit on the bus") << Fault::NoAuthority << AdminPromptCheck::NoAuthority << QStringList();
    // No bus at all is not polkit missing: polkitd may well be installed.
    QTest::newRow("no system bus") << Fault::NoBus << AdminPromptCheck::NoBus << QStringList();
    QTest::newRow("in no login session") << Fault::NoSession << AdminPromptCheck::NoSession << throughTheUser;
    // A program the desktop starts in a scope of the user's service manager:
    // polkit, and the check, take the session of the user's display.
    QTest::newRow("in the display's session") << Fault::DisplaySessionOnly << AdminPromptCheck::Available
                                              << throughTheUser;
}

void AdminPromptCheckTest::answers()
{
    QFETCH(Fault, fault);
    QFETCH(QString, state);
    QFETCH(QStringList, calls);

    LoginAuthorityStandIn::Options options;
    options.polkit = fault != Fault::NoAuthority;
    options.sessionOfItsOwn = fault != Fault::NoSession && fault != Fault::DisplaySessionOnly;
    options.displaySession = fault == Fault::DisplaySessionOnly;
    LoginAuthorityStandIn authorities(m_bus.address(), options);
    QVERIFY(authorities.isServing());

    const QString tool = m_folder.filePath(QStringLiteral("pkexec"));
    QFile file(tool);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(file.setPermissions(fault == Fault::ToolNotExecutable ? QFile::ReadOwner
                                                                  : QFile::ReadOwner | QFile::ExeOwner));
    AdminPromptCheck::Settings settings;
    settings.tool = fault == Fault::NoTool ? m_folder.filePath(QStringLiteral("missing")) : tool;
    settings.busAddress = fault == Fault::NoBus ? QStringLiteral("unix:path=") + m_folder.filePath(QStringLiteral("nobus"))
                                                : m_bus.address();
    AdminPromptCheck check(settings);
    QCOMPARE(check.state(), AdminPromptCheck::Checking);
    QSignalSpy changed(&check, &AdminPromptCheck::stateChanged);
    check.start();
    QVERIFY(changed.wait(10000));
    QCOMPARE(check.state(), state);
    QCOMPARE(authorities.calls(), calls);
}

// "Check again" pressed while a check waits on the bus: a second check
// follows the first, and no answer is lost.
void AdminPromptCheckTest::aCheckAskedForMeanwhileFollows()
{
    LoginAuthorityStandIn authorities(m_bus.address(), {});
    QVERIFY(authorities.isServing());
    AdminPromptCheck check({QStringLiteral("/bin/sh"), m_bus.address()});
    check.start();
    check.start();
    QTRY_COMPARE(authorities.calls().count(QStringLiteral("GetSessionByPID")), 2);
    QTRY_COMPARE(check.state(), AdminPromptCheck::Available);
}

QTEST_GUILESS_MAIN(AdminPromptCheckTest)
#include "tst_adminpromptcheck.moc"
