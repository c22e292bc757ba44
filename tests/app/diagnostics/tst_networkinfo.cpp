// The network page's controller in namespaces of the test's own: which
// interfaces it lists, the DNS servers it reads, and the three reference
// latencies measured against peers that answer, drop echoes or stay silent.
#include "diagnostics/NetworkInfo.h"

#include "NetworkNamespaces.h"
#include "ProbeNetwork.h"
#include "UdpTestSockets.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

void writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

NetworkInfo::Sources sourcesIn(const QTemporaryDir& folder)
{
    NetworkInfo::Sources sources;
    sources.resolverFiles = {QDir(folder.path()).filePath(QStringLiteral("resolv.conf")).toStdString(),
                             QDir(folder.path()).filePath(QStringLiteral("upstream.conf")).toStdString()};
    sources.sysClassNet = QDir(folder.path()).filePath(QStringLiteral("net")).toStdString();
    return sources;
}

QVariantMap entry(const QString& name, const QString& hardware, const QString& address, bool wireless)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("hardware"), hardware},
            {QStringLiteral("address"), address},
            {QStringLiteral("wireless"), wireless}};
}

} // namespace

class NetworkInfoTest : public QObject {
    Q_OBJECT

private slots:
    void listsRunningIpv4Interfaces();
    void readsTheResolverFilesAgainOnRefresh();
    void measuresTheThreeTargetsTogether();
    void standInHostsNameTheTargets_data();
    void standInHostsNameTheTargets();
};

void NetworkInfoTest::listsRunningIpv4Interfaces()
{
    NetworkNamespaces namespaces({"host"});
    QVERIFY(namespaces.isValid());
    const auto ip = [&](std::vector<std::string> arguments) { return namespaces.run("host", std::move(arguments)); };
    // Each interface is one end of a veth pair whose other end ("<name>p")
    // stays without an address. wifi: a radio by its sysfs folder; two: two
    // IPv4 addresses; six: IPv6 only; off: down; lonely: up without a carrier
    // (its other end is down).
    const auto pair = [&](const std::string& name, const std::string& mac, bool peerUp) {
        std::vector<std::string> add{"link", "add", name};
        if (!mac.empty())
            add.insert(add.end(), {"address", mac});
        add.insert(add.end(), {"type", "veth", "peer", "name", name + "p"});
        return ip(add) && (!peerUp || ip({"link", "set", name + "p", "up"}));
    };
    QVERIFY(pair("wifi", "02:00:00:00:00:01", true) && ip({"addr", "add", "198.18.10.1/24", "dev", "wifi"})
            && ip({"link", "set", "wifi", "up"}));
    QVERIFY(pair("six", "", true) && ip({"addr", "add", "2001:db8::1/64", "dev", "six", "nodad"})
            && ip({"link", "set", "six", "up"}));
    QVERIFY(pair("two", "02:00:00:00:00:02", true) && ip({"addr", "add", "198.18.11.1/24", "dev", "two"})
            && ip({"addr", "add", "198.18.12.1/24", "dev", "two", "label", "two:1"})
            && ip({"link", "set", "two", "up"}));
    QVERIFY(pair("off", "", true) && ip({"addr", "add", "198.18.13.1/24", "dev", "off"}));
    QVERIFY(pair("lonely", "", false) && ip({"addr", "add", "198.18.14.1/24", "dev", "lonely"})
            && ip({"link", "set", "lonely", "up"}));

    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("net/wifi/wireless")));
    QVERIFY(namespaces.enter("host"));
    NetworkInfo info(sourcesIn(folder));
    namespaces.leave();

    const QVariantList expected{
        entry(QStringLiteral("wifi"), QStringLiteral("02:00:00:00:00:01"), QStringLiteral("198.18.10.1"), true),
        entry(QStringLiteral("two"), QStringLiteral("02:00:00:00:00:02"),
              QStringLiteral("198.18.11.1, 198.18.12.1"), false),
    };
    QCOMPARE(info.interfaces(), expected);
}

void NetworkInfoTest::readsTheResolverFilesAgainOnRefresh()
{
    QTemporaryDir folder;
    const NetworkInfo::Sources sources = sourcesIn(folder);
    writeFile(QString::fromStdString(sources.resolverFiles.resolvConf), "nameserver 0.0.0.0\nnameserver 192.0.2.1\n");
    // No reference target answers anywhere: nothing leaves loopback.
    NetworkInfo::Sources silent = sources;
    silent.targets = {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")};
    NetworkInfo info(silent);
    QCOMPARE(info.dnsServers(), QStringList{QStringLiteral("192.0.2.1")});
    QCOMPARE(info.pingCloudflare(), -1);
    QVERIFY(!info.measuring());
    QVERIFY(!info.measured());

    writeFile(QString::fromStdString(sources.resolverFiles.resolvConf), "nameserver 127.0.0.53\n");
    writeFile(QString::fromStdString(sources.resolverFiles.upstreamConf), "nameserver 198.51.100.7\n");
    QSignalSpy dns(&info, &NetworkInfo::dnsChanged);
    QSignalSpy interfaces(&info, &NetworkInfo::interfacesChanged);
    info.refresh();
    QCOMPARE(dns.count(), 1);
    QCOMPARE(interfaces.count(), 1);
    QCOMPARE(info.dnsServers(), QStringList{QStringLiteral("198.51.100.7")});
    QVERIFY(info.measuring());
    const QDateTime asked = QDateTime::currentDateTime();
    QTRY_VERIFY_WITH_TIMEOUT(!info.measuring(), 15000);
    // Nothing answered, and the page can tell that from nothing measured yet.
    QCOMPARE(info.pingCloudflare(), -1);
    QVERIFY(info.measured());
    QVERIFY(info.measuredAt() >= asked && info.measuredAt() <= QDateTime::currentDateTime());
    const QDateTime first = info.measuredAt();

    // Gone or garbled: an empty list, announced all the same.
    QFile::remove(QString::fromStdString(sources.resolverFiles.resolvConf));
    info.refresh();
    QCOMPARE(dns.count(), 2);
    QVERIFY(info.dnsServers().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!info.measuring(), 15000);
    QVERIFY(info.measuredAt() >= first);
}

void NetworkInfoTest::measuresTheThreeTargetsTogether()
{
    ProbeNetwork network;
    QVERIFY(network.isValid());
    // The second target drops echoes but accepts TCP on the probe's port.
    platform::UniqueFd https;
    network.from("mute", [&] {
        https.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const sockaddr_in at = udptest::endpoint("0.0.0.0", NetworkInfo::ProbePort);
        if (::bind(https.get(), reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 || ::listen(https.get(), 8) != 0)
            https.reset();
    });
    QVERIFY(https.isValid());

    QTemporaryDir folder;
    NetworkInfo::Sources sources = sourcesIn(folder);
    sources.targets = {QString::fromLatin1(ProbeNetwork::Relay), QString::fromLatin1(ProbeNetwork::Mute),
                       QString::fromLatin1(ProbeNetwork::Nobody)};
    // Declared ahead of the measurer, so they outlive it and its last signal.
    QStringList order;
    QList<QList<int>> seen;
    NetworkInfo info(sources);
    connect(&info, &NetworkInfo::latencyChanged, this, [&] {
        order.append(QStringLiteral("latency"));
        seen.append({info.pingCloudflare(), info.pingGoogle(), info.pingQuad9()});
    });
    connect(&info, &NetworkInfo::measuringChanged, this,
            [&] { order.append(info.measuring() ? QStringLiteral("start") : QStringLiteral("end")); });

    // The measuring thread is born in the namespace of the thread that starts it.
    QVERIFY(network.enter("player"));
    info.refresh();
    network.leave();
    QTRY_VERIFY_WITH_TIMEOUT(!info.measuring(), 20000);

    QCOMPARE(order, (QStringList{QStringLiteral("start"), QStringLiteral("latency"), QStringLiteral("end")}));
    QCOMPARE(seen.size(), 1);
    QVERIFY2(seen.first().at(0) >= 0, "the peer that answers echoes");
    QVERIFY2(seen.first().at(1) >= 0, "the peer measured by its TCP connect");
    QCOMPARE(seen.first().at(2), -1);
}

// Hosts that stand in for the resolvers are named as they are: the page
// never calls a local stand-in "Cloudflare".
void NetworkInfoTest::standInHostsNameTheTargets_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QStringList>("targets");
    QTest::addColumn<QStringList>("names");

    const QStringList resolvers{QStringLiteral("1.1.1.1"), QStringLiteral("8.8.8.8"), QStringLiteral("9.9.9.9")};
    const QStringList brands{QStringLiteral("Cloudflare"), QStringLiteral("Google"), QStringLiteral("Quad9")};
    const QStringList hosts{QStringLiteral("127.0.0.1"), QStringLiteral("lab.test"), QStringLiteral("127.0.0.3")};
    QTest::newRow("unset") << QByteArray() << resolvers << brands;
    QTest::newRow("three hosts") << QByteArray("127.0.0.1,lab.test,127.0.0.3") << hosts << hosts;
    QTest::newRow("two hosts are not three") << QByteArray("127.0.0.1,lab.test") << resolvers << brands;
}

void NetworkInfoTest::standInHostsNameTheTargets()
{
    QFETCH(QByteArray, variable);
    QFETCH(QStringList, targets);
    QFETCH(QStringList, names);
    const QByteArray before = qgetenv("QUORVEL_REFERENCE_HOSTS");
    if (variable.isEmpty())
        qunsetenv("QUORVEL_REFERENCE_HOSTS");
    else
        qputenv("QUORVEL_REFERENCE_HOSTS", variable);
    const NetworkInfo::Sources sources = NetworkInfo::systemSources();
    if (before.isEmpty())
        qunsetenv("QUORVEL_REFERENCE_HOSTS");
    else
        qputenv("QUORVEL_REFERENCE_HOSTS", before);

    QCOMPARE(sources.targets, targets);
    QCOMPARE(sources.names, names);
}

QTEST_GUILESS_MAIN(NetworkInfoTest)
#include "tst_networkinfo.moc"
