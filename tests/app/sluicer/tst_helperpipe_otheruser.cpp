// The pipe against another account running the very client it expects. The
// run folder keeps other accounts out; here the test opens it up after the
// pipe listens, to show that the pipe's own check still refuses them. Needs
// root, to run the client as "nobody".
#include "PipeTestBench.h"

#include <QSignalSpy>
#include <QtTest>

#include <unistd.h>

namespace {

constexpr int WaitMs = 10000;

void openToEveryone(const std::filesystem::path& path, std::filesystem::perms perms)
{
    std::filesystem::permissions(path, perms);
}

} // namespace

class HelperPipeOtherUserTest : public QObject {
    Q_OBJECT

private slots:
    void anotherAccountIsRefused();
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

QTEST_GUILESS_MAIN(HelperPipeOtherUserTest)
#include "tst_helperpipe_otheruser.moc"
