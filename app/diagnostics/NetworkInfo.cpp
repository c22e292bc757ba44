/*
 * Collects the facts of the network page. Interfaces and DNS servers are read directly on the
 * calling thread, while measure probes the targets on a thread of its own and storeLatencies
 * publishes the figures back on this object's thread. m_measuring is raised before that thread
 * starts and lowered once its results are stored.
 */
#include "diagnostics/NetworkInfo.h"

#include "latency/LatencyProbes.h"
#include "network/NetworkInterfaces.h"

#include <QThread>

#include <memory>

namespace {

QVariantMap interfaceEntry(const platform::NetworkInterface& found)
{
    QStringList addresses;
    for (const std::string& address : found.ipv4Addresses)
        addresses.append(QString::fromStdString(address));
    return {
        {QStringLiteral("name"), QString::fromStdString(found.name)},
        {QStringLiteral("hardware"), QString::fromStdString(found.hardwareAddress)},
        {QStringLiteral("address"), addresses.join(QStringLiteral(", "))},
        {QStringLiteral("wireless"), !found.pointToPoint && found.kind != platform::InterfaceKind::Ethernet},
    };
}

constexpr char ReferenceHostsVariable[] = "QUORVEL_REFERENCE_HOSTS";
constexpr qsizetype ReferenceHostCount = 3;

} // namespace

NetworkInfo::Sources NetworkInfo::systemSources()
{
    Sources sources;
    const QStringList hosts = qEnvironmentVariable(ReferenceHostsVariable).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Any other count leaves the default resolvers in place: "a,b" is ignored, while "a,,b,c"
    // counts as three because empty parts are skipped. Spaces around a name are kept.
    if (hosts.size() == ReferenceHostCount) {
        sources.targets = hosts;
        sources.names = hosts;
    }
    return sources;
}

NetworkInfo::NetworkInfo(QObject* parent)
    : NetworkInfo(systemSources(), parent)
{
}

NetworkInfo::NetworkInfo(Sources sources, QObject* parent)
    : QObject(parent)
    , m_sources(std::move(sources))
{
    readInterfaces();
    readDnsServers();
}

void NetworkInfo::refresh()
{
    readInterfaces();
    readDnsServers();
    measure();
}

void NetworkInfo::readInterfaces()
{
    // Built aside and assigned whole, so the signal finds a complete list.
    QVariantList interfaces;
    for (const platform::NetworkInterface& found : platform::listNetworkInterfaces(m_sources.sysClassNet)) {
        if (!found.running || found.loopback || found.ipv4Addresses.empty())
            continue;
        interfaces.append(interfaceEntry(found));
    }
    m_interfaces = interfaces;
    emit interfacesChanged();
}

void NetworkInfo::readDnsServers()
{
    QStringList servers;
    for (const std::string& server : platform::readDnsServers(m_sources.resolverFiles))
        servers.append(QString::fromStdString(server));
    m_dnsServers = servers;
    emit dnsChanged();
}

void NetworkInfo::measure()
{
    m_measuring = true;
    emit measuringChanged();
    // The thread touches nothing of this object: it hands its results to the
    // finished signal, whose queued delivery is dropped with this object.
    auto results = std::make_shared<Latencies>();
    // Both lambdas share ownership of the results, so these outlive this object if the thread is
    // still probing when it goes. The targets are copied for the same reason.
    QThread* thread = QThread::create([targets = m_sources.targets, results] { *results = measureResolvers(targets); });
    connect(thread, &QThread::finished, this, [this, results] { storeLatencies(*results); });
    // The thread has no parent and may outlast this object, so it arranges its own deletion.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}

NetworkInfo::Latencies NetworkInfo::measureResolvers(const QStringList& targets)
{
    // Probed one after another, so silent targets add up their waits. value gives an empty string
    // for a missing entry, where indexing would go out of range.
    Latencies latencies;
    latencies.cloudflare = pingHost(targets.value(0), ProbePort, ProbeTimeoutMs);
    latencies.google = pingHost(targets.value(1), ProbePort, ProbeTimeoutMs);
    latencies.quad9 = pingHost(targets.value(2), ProbePort, ProbeTimeoutMs);
    return latencies;
}

void NetworkInfo::storeLatencies(const Latencies& latencies)
{
    m_pingCloudflare = latencies.cloudflare;
    m_pingGoogle = latencies.google;
    m_pingQuad9 = latencies.quad9;
    // Set before latencyChanged, which also announces measured and measuredAt.
    m_measuredAt = QDateTime::currentDateTime();
    m_measuring = false;
    emit latencyChanged();
    emit measuringChanged();
}
