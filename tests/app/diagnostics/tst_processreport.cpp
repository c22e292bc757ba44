// The report's list of programs: the endpoint rules, the group, sort and cap
// step over fixed input, and one run over the real system with children of
// the test's own holding sockets.
#include "diagnostics/OsDescription.h"
#include "diagnostics/ProcessReport.h"

#include "ProbeNetwork.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <arpa/inet.h>

namespace {

using platform::PortProtocol;
using platform::SocketEndpoint;

constexpr quint64 MiB = 1048576;

// The value stays in network byte order, as inet_pton writes it, which is the form the endpoints
// are given in here.
std::uint32_t address(const char* dotted)
{
    in_addr parsed{};
    ::inet_pton(AF_INET, dotted, &parsed);
    return parsed.s_addr;
}

// The local end is fixed, since the tests vary only the owner and the remote end.
SocketEndpoint tcp(quint32 owner, const char* remote, std::uint16_t port)
{
    return {PortProtocol::Tcp, owner, address("192.168.1.5"), 50000, address(remote), port};
}

// The port is the local one. A UDP socket has no peer here, so the remote end is zero.
SocketEndpoint udp(quint32 owner, const char* local, std::uint16_t port)
{
    return {PortProtocol::Udp, owner, address(local), port, 0, 0};
}

// Zero bytes means the memory is not known, and the entry then has no memMb.
ProcessSample process(quint32 pid, const QString& name, const QString& path, quint64 bytes = 0)
{
    return {pid, name, path, bytes};
}

QStringList names(const QJsonArray& report)
{
    QStringList list;
    for (const QJsonValue& entry : report)
        list.append(entry[QStringLiteral("name")].toString());
    return list;
}

// Returns the first entry of that name, or an empty object. Reading a key of a missing entry gives
// an empty value, so such a test fails on its comparison.
QJsonObject find(const QJsonArray& report, const QString& name)
{
    for (const QJsonValue& entry : report) {
        if (entry[QStringLiteral("name")].toString() == name)
            return entry.toObject();
    }
    return {};
}

} // namespace

// The rules are tested on hand-made input, where pids, paths and sizes can be chosen at their
// limits. Only the system description and the last test read the real machine.
class ProcessReportTest : public QObject {
    Q_OBJECT

private slots:
    void endpointRules();
    void groupsOneProgramInOneFolder();
    void entriesSayOnlyWhatIsKnown_data();
    void entriesSayOnlyWhatIsKnown();
    void leavesOutTheSystemAndItself();
    void hidesTheHomeFolderOnlyAsAWholeFolder();
    void sortsAndCaps();
    void describesTheSystem();
    void collectsChildrenHoldingSockets();
};

void ProcessReportTest::endpointRules()
{
    std::vector<SocketEndpoint> sockets{
        tcp(10, "198.18.0.1", 443),     udp(10, "0.0.0.0", 3074),    tcp(10, "198.18.0.1", 443),
        tcp(11, "127.0.0.1", 5000),     tcp(11, "127.8.9.1", 5001),  udp(11, "127.0.0.1", 5353),
        tcp(11, "0.0.0.0", 80),         udp(12, "192.168.1.5", 27015), tcp(platform::OtherOwner, "1.2.3.4", 1),
    };
    // Twelve distinct peers exceed the cap of eight; ports 1 to 8 are kept in the order they came.
    for (std::uint16_t port = 1; port <= 12; ++port)
        sockets.push_back(tcp(13, "203.0.113.1", port));
    QHash<quint32, QStringList> endpoints;
    QSet<quint32> networked;
    processNetworkEndpoints(sockets, endpoints, networked);

    QCOMPARE(networked, (QSet<quint32>{10, 12, 13}));
    QCOMPARE(endpoints.value(10), (QStringList{QStringLiteral("198.18.0.1:443"), QStringLiteral("UDP :3074")}));
    // A process without a countable socket gets no key at all, not an empty list.
    QVERIFY(!endpoints.contains(11));
    QCOMPARE(endpoints.value(12), QStringList{QStringLiteral("UDP :27015")});
    QCOMPARE(endpoints.value(13).size(), MaxReportedEndpoints);
    QCOMPARE(endpoints.value(13).first(), QStringLiteral("203.0.113.1:1"));
    QCOMPARE(endpoints.value(13).last(), QStringLiteral("203.0.113.1:8"));
    QVERIFY(!endpoints.contains(platform::OtherOwner));
}

void ProcessReportTest::groupsOneProgramInOneFolder()
{
    ProcessListInput input;
    // Ten processes of 10 MiB and the one of 5 MiB below add up to the 105 checked in memMb. The
    // path reported is the spelling of the first process in the group.
    for (quint32 pid = 100; pid < 110; ++pid)
        input.processes.append(process(pid, QStringLiteral("browser"), QStringLiteral("/opt/Browser/browser"), 10 * MiB));
    // Another case of the same name and folder is the same program.
    input.processes.append(process(110, QStringLiteral("Browser"), QStringLiteral("/OPT/browser/browser"), 5 * MiB));
    // The same name in another folder is another program.
    input.processes.append(process(111, QStringLiteral("browser"), QStringLiteral("/opt/Other/browser"), 1 * MiB));
    // One networked member is enough to mark the whole group. Of the two titles, the one of the
    // earlier process, 105, is reported.
    input.networked = {104, 107};
    input.titles = {{105, QStringLiteral("Start page")}, {108, QStringLiteral("Later window")}};
    // Process 104 gets addresses .0 to .5 and 107 gets .3 to .8. Merged without the repeats .3 to
    // .5 they make nine, and the cap of eight drops .8, so index 7 holds .7.
    for (int i = 0; i < 6; ++i) {
        input.endpoints[104].append(QStringLiteral("198.18.0.%1:443").arg(i));
        input.endpoints[107].append(QStringLiteral("198.18.0.%1:443").arg(i + 3));
    }
    const QJsonArray report = buildProcessReport(input);
    QCOMPARE(report.size(), 2);
    const QJsonObject browser = report.at(0).toObject();
    QCOMPARE(browser[QStringLiteral("path")].toString(), QStringLiteral("/opt/Browser/browser"));
    QCOMPARE(browser[QStringLiteral("memMb")].toInt(), 105);
    QCOMPARE(browser[QStringLiteral("net")].toBool(), true);
    QCOMPARE(browser[QStringLiteral("title")].toString(), QStringLiteral("Start page"));
    QJsonArray remotes = browser[QStringLiteral("remote")].toArray();
    QCOMPARE(remotes.size(), 8);
    QCOMPARE(remotes.at(5).toString(), QStringLiteral("198.18.0.5:443"));
    QCOMPARE(remotes.at(7).toString(), QStringLiteral("198.18.0.7:443"));
    QCOMPARE(report.at(1)[QStringLiteral("path")].toString(), QStringLiteral("/opt/Other/browser"));
}

void ProcessReportTest::entriesSayOnlyWhatIsKnown_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("net");
    QTest::addColumn<QJsonObject>("expected");
    const QString name = QStringLiteral("tool");
    const QString path = QStringLiteral("/opt/tool");
    const QJsonObject bare{{QStringLiteral("name"), name}};
    // Rounding alone would turn one byte less than 1 MiB into 1, so this row shows that sizes
    // below 1 MiB are left out before rounding.
    QTest::newRow("under 1 MiB") << path << MiB - 1 << QString() << false
                                 << QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("path"), path}};
    QTest::newRow("1.5 MiB rounds up") << path << MiB + MiB / 2 << QString() << false
                                       << QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("path"), path},
                                                      {QStringLiteral("memMb"), 2}};
    // An empty expected object means no entry at all. A process without path and memory is worth
    // listing only when it has a window or uses the network, as the next two rows show.
    QTest::newRow("unreadable, nothing else") << QString() << quint64(0) << QString() << false << QJsonObject();
    QTest::newRow("unreadable with a window")
        << QString() << quint64(0) << QStringLiteral("Tool") << false
        << QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("title"), QStringLiteral("Tool")}};
    QTest::newRow("unreadable on the network")
        << QString() << quint64(0) << QString() << true
        << QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("net"), true}};
    // Titles are cut to 160 characters.
    QTest::newRow("long title") << path << quint64(0) << QString(300, QLatin1Char('t')) << false
                                << QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("path"), path},
                                               {QStringLiteral("title"), QString(160, QLatin1Char('t'))}};
}

void ProcessReportTest::entriesSayOnlyWhatIsKnown()
{
    QFETCH(QString, path);
    QFETCH(quint64, bytes);
    QFETCH(QString, title);
    QFETCH(bool, net);
    QFETCH(QJsonObject, expected);
    ProcessListInput input;
    input.processes.append(process(500, QStringLiteral("tool"), path, bytes));
    // The title and the network mark are inserted only when the row has them, because the
    // collected input has no key for a process without them.
    if (!title.isEmpty())
        input.titles.insert(500, title);
    if (net)
        input.networked.insert(500);
    const QJsonArray report = buildProcessReport(input);
    // Whole objects are compared, so a key too many fails the row just as a missing one does.
    QCOMPARE(report.isEmpty() ? QJsonObject() : report.first().toObject(), expected);
}

void ProcessReportTest::leavesOutTheSystemAndItself()
{
    ProcessListInput input;
    input.ownPid = 900;
    // Pids 1 and 4 lie under /opt, so only their low numbers can exclude them; 5 is the first pid
    // let through. The folder rule ignores case, as /SBIN shows, and covers /usr/lib/systemd but
    // not the rest of /usr/lib.
    input.processes = {
        process(1, QStringLiteral("init"), QStringLiteral("/opt/init")),
        process(4, QStringLiteral("four"), QStringLiteral("/opt/four")),
        process(5, QStringLiteral("five"), QStringLiteral("/opt/five")),
        process(600, QStringLiteral("sshd"), QStringLiteral("/usr/sbin/sshd")),
        process(601, QStringLiteral("old"), QStringLiteral("/SBIN/old")),
        process(602, QStringLiteral("journald"), QStringLiteral("/usr/lib/systemd/systemd-journald")),
        process(603, QStringLiteral("helper"), QStringLiteral("/usr/libexec/helper")),
        process(604, QStringLiteral("lib"), QStringLiteral("/usr/lib/game/lib")),
        process(900, QStringLiteral("quorvel"), QStringLiteral("/opt/quorvel")),
    };
    // Network use and a window bring other processes into the report or up in it, but must not
    // bring back a program from a system folder.
    input.networked = {600, 601, 602, 603};
    input.titles = {{600, QStringLiteral("A window")}};
    QCOMPARE(names(buildProcessReport(input)), (QStringList{QStringLiteral("five"), QStringLiteral("lib")}));
}

void ProcessReportTest::hidesTheHomeFolderOnlyAsAWholeFolder()
{
    ProcessListInput input;
    // The trailing slash is deliberate input: the replaced path must still have exactly one slash
    // after the placeholder.
    input.homeFolder = QStringLiteral("/home/ann/");
    // Only a matches. The folder anna merely begins with the same letters, and /HOME/ANN differs
    // in case, which matters here although grouping ignores it.
    input.processes = {
        process(10, QStringLiteral("a"), QStringLiteral("/home/ann/Games/a")),
        process(11, QStringLiteral("b"), QStringLiteral("/home/anna/b")),
        process(12, QStringLiteral("c"), QStringLiteral("/HOME/ANN/c")),
    };
    const QJsonArray report = buildProcessReport(input);
    QCOMPARE(find(report, QStringLiteral("a"))[QStringLiteral("path")].toString(),
             QStringLiteral("%USERPROFILE%/Games/a"));
    QCOMPARE(find(report, QStringLiteral("b"))[QStringLiteral("path")].toString(), QStringLiteral("/home/anna/b"));
    QCOMPARE(find(report, QStringLiteral("c"))[QStringLiteral("path")].toString(), QStringLiteral("/HOME/ANN/c"));
}

void ProcessReportTest::sortsAndCaps()
{
    ProcessListInput input;
    // 500 programs: every fifth on the network, every third with a window,
    // memory growing with the pid.
    for (quint32 pid = 10; pid < 510; ++pid) {
        // Each program has its own name and path, so grouping merges nothing. Its memMb equals its
        // pid, which makes the expected order easy to work out.
        input.processes.append(process(pid, QStringLiteral("p%1").arg(pid), QStringLiteral("/opt/p%1").arg(pid),
                                       pid * MiB));
        if (pid % 5 == 0)
            input.networked.insert(pid);
        if (pid % 3 == 0)
            input.titles.insert(pid, QStringLiteral("w"));
    }
    const QJsonArray report = buildProcessReport(input);
    QCOMPARE(report.size(), MaxReportedProcesses);
    // Networked first (100 of them), windows before none, larger first.
    QCOMPARE(report.at(0)[QStringLiteral("name")].toString(), QStringLiteral("p495"));
    // Networked pids are the multiples of 5 from 10 to 505, which is 100 programs. Those with a
    // window are also multiples of 3, the largest being 495, so it leads. The last networked one
    // is the smallest without a window, 10, at index 99.
    QCOMPARE(report.at(99)[QStringLiteral("name")].toString(), QStringLiteral("p10"));
    for (qsizetype i = 1; i < report.size(); ++i) {
        const QJsonObject before = report.at(i - 1).toObject();
        const QJsonObject after = report.at(i).toObject();
        // Tuples compare from left to right and false is less than true, so a descending rank puts
        // network before window before memory. Equal neighbours are allowed.
        const auto rank = [](const QJsonObject& e) {
            return std::tuple(e.contains(QStringLiteral("net")), e.contains(QStringLiteral("title")),
                              e[QStringLiteral("memMb")].toInt());
        };
        QVERIFY2(rank(before) >= rank(after), qPrintable(QStringLiteral("order broken at %1").arg(i)));
    }
}

// The text is compared with what Qt reports for the running machine. On a 64-bit x86 system, for
// example, it has to end in ", x86_64)".
void ProcessReportTest::describesTheSystem()
{
    const QString text = osDescription();
    QVERIFY(text.endsWith(QStringLiteral(", %1)").arg(QSysInfo::currentCpuArchitecture())));
    QVERIFY(text.contains(QSysInfo::kernelVersion()));
}

void ProcessReportTest::collectsChildrenHoldingSockets()
{
    ProbeNetwork network;
    QVERIFY(network.isValid());
    // Children of one program, born in the player's namespace, where the
    // socket table is read too.
    QVERIFY(network.enter("player"));
    // Declared after the network, so on an early return the children are destroyed, and thereby
    // killed, before the namespaces go. A child inherits the network namespace of the thread that
    // starts it, hence the enter() before this.
    std::vector<std::unique_ptr<QProcess>> children;
    QStringList ports;
    for (const QString& socket : {QStringLiteral("udp:0.0.0.0"), QStringLiteral("udp:127.0.0.1"),
                                  QStringLiteral("tcp:%1:%2").arg(QString::fromLatin1(ProbeNetwork::Relay))
                                      .arg(ProbeNetwork::ListeningPort)}) {
        auto child = std::make_unique<QProcess>();
        child->start(QStringLiteral(SOCKET_HOLDER), {socket});
        // The holder prints its port once its socket is open. Waiting for that line makes sure the
        // socket is in the table before it is read, and ports follows the order of the list above.
        QVERIFY(child->waitForReadyRead(5000));
        ports.append(QString::fromLatin1(child->readLine().trimmed()));
        children.push_back(std::move(child));
    }
    // Must run before leave(), or the socket table of another namespace would be read and the
    // children would seem to hold no sockets.
    const QJsonArray report = collectProcesses();
    network.leave();

    QVERIFY(!report.isEmpty());
    const QJsonObject holder = find(report, QStringLiteral("quorvel-socket-holder"));
    // The three children share one executable, so they are folded into one entry that carries the
    // endpoints of all of them.
    QCOMPARE(holder[QStringLiteral("path")].toString(), QStringLiteral(SOCKET_HOLDER));
    QCOMPARE(holder[QStringLiteral("net")].toBool(), true);
    const QJsonArray remotes = holder[QStringLiteral("remote")].toArray();
    QVERIFY2(remotes.contains(QStringLiteral("UDP :") + ports.at(0)), "the wildcard socket counts");
    QVERIFY2(!remotes.contains(QStringLiteral("UDP :") + ports.at(1)), "the loopback socket does not");
    QVERIFY(remotes.contains(QStringLiteral("%1:%2").arg(QString::fromLatin1(ProbeNetwork::Relay)).arg(ProbeNetwork::ListeningPort)));
    // Three sockets but two endpoints: the wildcard UDP port and the TCP peer.
    QCOMPARE(remotes.size(), 2);
    QVERIFY2(find(report, QCoreApplication::applicationName()).isEmpty(), "the program itself is left out");
    for (const auto& child : children) {
        // Closing the pipe gives the holder end of file on its input, on which it is expected to
        // end by itself within five seconds.
        child->closeWriteChannel();
        QVERIFY(child->waitForFinished(5000));
    }
}

QTEST_GUILESS_MAIN(ProcessReportTest)
#include "tst_processreport.moc"
