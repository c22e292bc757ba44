#pragma once

#include "network/DnsServers.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <string>

// What the network page shows of this computer: its active interfaces, the
// DNS servers the system uses, and the latency to three public resolvers as
// reference targets. Interfaces and servers are read at construction and on
// each refresh; the latencies only on refresh, on a short-lived thread of
// their own whose three results come back together in one queued call.
//
// An interface is listed while it is up and running, is not the loopback and
// has an IPv4 address. Each is a map: "name", "hardware" (may be empty),
// "address" (its IPv4 addresses joined by ", ") and "wireless" (true unless
// it is point-to-point or Ethernet, so virtual and unknown kinds count too).
//
// A latency is whole milliseconds, -1 until measured or when the target
// answered neither an echo nor a TCP connect. measured and measuredAt tell a
// page that has measured nothing yet from one whose targets all stayed silent,
// and show that a refresh ran even when every figure came out the same.
// GUI thread only.
class NetworkInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList interfaces READ interfaces NOTIFY interfacesChanged)
    Q_PROPERTY(QStringList dnsServers READ dnsServers NOTIFY dnsChanged)
    Q_PROPERTY(int pingCloudflare READ pingCloudflare NOTIFY latencyChanged)
    Q_PROPERTY(int pingGoogle READ pingGoogle NOTIFY latencyChanged)
    Q_PROPERTY(int pingQuad9 READ pingQuad9 NOTIFY latencyChanged)
    Q_PROPERTY(bool measuring READ measuring NOTIFY measuringChanged)
    // What the page calls the three targets, in the order of the latencies:
    // the resolvers' names, or the host names that stand in for them.
    Q_PROPERTY(QStringList targetNames READ targetNames CONSTANT)
    // A measurement has finished since the start.
    Q_PROPERTY(bool measured READ measured NOTIFY latencyChanged)
    // When the last measurement finished (local time); invalid before the first.
    Q_PROPERTY(QDateTime measuredAt READ measuredAt NOTIFY latencyChanged)

public:
    static constexpr int ProbePort = 443;
    static constexpr int ProbeTimeoutMs = 1200;

    // Where the facts come from; the system's by default.
    struct Sources {
        platform::ResolverFiles resolverFiles;
        std::string sysClassNet = "/sys/class/net";
        // The three reference resolvers, in the order of the three latencies,
        // and what the page calls them.
        QStringList targets{QStringLiteral("1.1.1.1"), QStringLiteral("8.8.8.8"), QStringLiteral("9.9.9.9")};
        QStringList names{QStringLiteral("Cloudflare"), QStringLiteral("Google"), QStringLiteral("Quad9")};
    };

    // The system's sources; QUORVEL_REFERENCE_HOSTS, three host names joined
    // by commas, stands in for the three resolvers, so that a run against a
    // local stand-in service measures nothing outside it; the page then names
    // the hosts it measures, not the resolvers it does not.
    static Sources systemSources();

    // With systemSources().
    explicit NetworkInfo(QObject* parent = nullptr);
    explicit NetworkInfo(Sources sources, QObject* parent = nullptr);

    QVariantList interfaces() const { return m_interfaces; }
    QStringList dnsServers() const { return m_dnsServers; }
    int pingCloudflare() const { return m_pingCloudflare; }
    int pingGoogle() const { return m_pingGoogle; }
    int pingQuad9() const { return m_pingQuad9; }
    bool measuring() const { return m_measuring; }
    QStringList targetNames() const { return m_sources.names; }
    bool measured() const { return m_measuredAt.isValid(); }
    QDateTime measuredAt() const { return m_measuredAt; }

    // Reads interfaces and servers again and starts a measurement; the page
    // keeps its button off while one runs, though a second may start.
    Q_INVOKABLE void refresh();

signals:
    void interfacesChanged();
    void dnsChanged();
    void latencyChanged();
    void measuringChanged();

private:
    struct Latencies {
        int cloudflare = -1;
        int google = -1;
        int quad9 = -1;
    };

    void readInterfaces();
    void readDnsServers();
    void measure();
    static Latencies measureResolvers(const QStringList& targets);
    void storeLatencies(const Latencies& latencies);

    Sources m_sources;
    QVariantList m_interfaces;
    QStringList m_dnsServers;
    int m_pingCloudflare = -1;
    int m_pingGoogle = -1;
    int m_pingQuad9 = -1;
    bool m_measuring = false;
    QDateTime m_measuredAt;
};
