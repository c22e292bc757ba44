// The pipe against other accounts running the very client it expects. The
// run folder keeps other accounts out; here the test opens it up after the
// pipe listens, to show that the pipe's own check still refuses them. Needs
// root, to run the pipe and the clients under other accounts.
#include "PipeTestBench.h"
#include "SluicerProcesses.h"

#include <QSignalSpy>
#include <QtTest>

#include <unistd.h>

namespace {

constexpr int WaitMs = 10000;
constexpr uid_t Nobody = 65534;

void openToEveryone(const std::filesystem::path& path, std::filesystem::perms perms)
{
    std::filesystem::permissions(path, perms);
}

// Every folder from `home` down to the run folder may be passed through by
// anyone, the run folder and the socket in it opened to all.
void openRunFolderToEveryone(const std::filesystem::path& home, const std::filesystem::path& socket)
{
    namespace fs = std::filesystem;
    const fs::perms traversable = fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec;
    for (const fs::path& folder : {home, home / ".local", home / ".local/share", home / ".local/share/Quorvel"})
        openToEveryone(folder, traversable);
    openToEveryone(socket.parent_path(), fs::perms::all);
    openToEveryone(socket, fs::perms::all);
}

// The arguments that run `program` as an account through setpriv.
QStringList asAccount(uid_t uid, gid_t gid, const QString& program)
{
    return {QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(gid),
            QStringLiteral("--clear-groups"), QStringLiteral("--"), program};
}

enum class Client { Root, PipesOwnAccount, AnotherAccount };

} // namespace

Q_DECLARE_METATYPE(Client)

class HelperPipeOtherUserTest : public QObject {
    Q_OBJECT

private slots:
    void anotherAccountIsRefused();
    void onlyRootsSluicerIsGivenTheKeys_data();
    void onlyRootsSluicerIsGivenTheKeys();
};

void HelperPipeOtherUserTest::anotherAccountIsRefused()
{
    if (::geteuid() != 0)
        QSKIP("runs the client as another account");
    namespace fs = std::filesystem;
    PipeTestBench bench;
    QSignalSpy connected(&bench.pipe(), &HelperPipe::connected);
    QSignalSpy broken(&bench.pipe(), &HelperPipe::broken);
    QVERIFY(bench.pipe().listen());
    const fs::perms traversable = fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec;
    for (const fs::path& folder : {bench.home(), bench.home() / ".local", bench.home() / ".local/share",
             bench.home() / ".local/share/Quorvel"})
        openToEveryone(folder, traversable);
    openToEveryone(bench.runFolder(), fs::perms::all);
    openToEveryone(bench.socketOf(bench.pipe().name()), fs::perms::all);
    bench.pipe().send(QByteArray("secret\n"));

    const auto client = bench.startAs("nobody", "read");

    QVERIFY(broken.wait(WaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(client->output(), QByteArray("connected\neof\n"), WaitMs);
    QCOMPARE(connected.count(), 0);
}

void HelperPipeOtherUserTest::onlyRootsSluicerIsGivenTheKeys_data()
{
    QTest::addColumn<Client>("client");
    QTest::addColumn<bool>("isAdmitted");
    // Whose executable the application's account cannot read: only its account tells.
    QTest::newRow("root") << Client::Root << true;
    QTest::newRow("another account") << Client::AnotherAccount << false;
    // The same program, started by the application's account without the
    // elevation, gets nothing: that account could read what it was given.
    QTest::newRow("the application's own account") << Client::PipesOwnAccount << false;
}

// The pipe as the application has it, run by an ordinary account.
void HelperPipeOtherUserTest::onlyRootsSluicerIsGivenTheKeys()
{
    QFETCH(Client, client);
    QFETCH(bool, isAdmitted);
    if (::geteuid() != 0)
        QSKIP("runs the pipe and its clients as other accounts");
    namespace fs = std::filesystem;
    TemporaryFolder bin;
    const QString sluicer = PipeTestBench::copyClient(bin, "sluicer");
    const sluicerprocesses::TestUser account;
    QVERIFY(account.exists());
    const QString home = QString::fromStdString(account.home());

    QProcess host;
    host.start(QStringLiteral("setpriv"), asAccount(account.uid(), account.gid(), QStringLiteral(PIPE_HOST))
                                             << sluicer << home);
    QVERIFY(host.waitForReadyRead(WaitMs));
    const QByteArray announced = host.readLine().trimmed();
    QVERIFY2(announced.startsWith("socket "), announced.constData());
    const QString socket = QString::fromUtf8(announced.mid(7));
    openRunFolderToEveryone(account.home(), socket.toStdString());

    const QStringList clientArguments{socket, QStringLiteral("read")};
    const std::unique_ptr<PipeClient> started = client == Client::Root
        ? std::make_unique<PipeClient>(sluicer, clientArguments)
        : std::make_unique<PipeClient>(QStringLiteral("setpriv"),
                                       (client == Client::PipesOwnAccount ? asAccount(account.uid(), account.gid(), sluicer)
                                                                          : asAccount(Nobody, Nobody, sluicer))
                                           + clientArguments);

    QVERIFY(host.waitForReadyRead(WaitMs));
    QCOMPARE(host.readLine().trimmed(), isAdmitted ? QByteArray("connected") : QByteArray("broken"));
    QTRY_COMPARE_WITH_TIMEOUT(started->output(), isAdmitted ? QByteArray("connected\nsecret\n")
                                                            : QByteArray("connected\neof\n"),
                              WaitMs);
    host.closeWriteChannel();
    QVERIFY(host.waitForFinished(WaitMs));
}

QTEST_GUILESS_MAIN(HelperPipeOtherUserTest)
#include "tst_helperpipe_otheruser.moc"
