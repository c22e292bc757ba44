// A run kept on this machine: images off loopback come from the stand-in,
// and nothing leaves for a public address.
#include "shell/LoopbackImageAccess.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

// The first test calls a yes-or-no rule on bare addresses, with no request made; the second sends
// a real request through the access object and reads what comes back.
class TestLoopbackImageAccess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void staysOnThisMachine_data();
    void staysOnThisMachine();
    void anAddressOffLoopbackGetsTheStandIn();
};

void TestLoopbackImageAccess::staysOnThisMachine_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("local");
    QTest::newRow("qrc") << "qrc:/qt/qml/Quorvel/assets/icon.png" << true;
    QTest::newRow("file") << "file:///tmp/cover.jpg" << true;
    QTest::newRow("loopback") << "http://127.0.0.1:8080/media/covers/cs2.jpg" << true;
    QTest::newRow("another loopback") << "http://127.3.4.5/x.png" << true;
    // Host names ignore case, and the port plays no part in the answer.
    QTest::newRow("localhost") << "http://LocalHost:9/x.png" << true;
    QTest::newRow("ipv6 loopback") << "http://[::1]:9/x.png" << true;
    QTest::newRow("public host") << "https://cdn.cloudflare.steamstatic.com/steam/apps/730/library_600x900.jpg" << false;
    // A private address still belongs to another machine on the network.
    QTest::newRow("private address") << "http://192.168.0.10/x.png" << false;
    // Fails if the host is matched by its beginning instead of as a whole.
    QTest::newRow("name ending like localhost") << "http://localhost.example.com/x.png" << false;
}

void TestLoopbackImageAccess::staysOnThisMachine()
{
    QFETCH(QString, url);
    QFETCH(bool, local);
    QCOMPARE(LoopbackImageAccess::staysOnThisMachine(QUrl(url)), local);
}

void TestLoopbackImageAccess::anAddressOffLoopbackGetsTheStandIn()
{
    QTemporaryFile standIn;
    QVERIFY(standIn.open());
    standIn.write("stand-in image");
    // The bytes may still sit in the file's buffer; unflushed, a reader opening the file by name
    // could find it empty.
    standIn.flush();
    LoopbackImageAccess access(QUrl::fromLocalFile(standIn.fileName()));
    // A name that could never be looked up: an answer proves no lookup happened.
    QNetworkReply* reply = access.get(QNetworkRequest(QUrl(QStringLiteral("https://cover.invalid/a.jpg"))));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // The reply may finish before the spy is watching; wait() then runs out its 5 seconds and
    // isFinished() decides.
    QVERIFY(finished.wait(5000) || reply->isFinished());
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->readAll(), QByteArray("stand-in image"));
    reply->deleteLater();
}

QTEST_GUILESS_MAIN(TestLoopbackImageAccess)
#include "tst_loopbackimageaccess.moc"
