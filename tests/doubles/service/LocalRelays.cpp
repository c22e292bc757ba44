// The relay stand-in has a member named like one of Qt's keywords: it comes
// before any Qt header.
#include "RelayProbeServer.h"
#include "RelayStandIn.h"

#include "LocalRelays.h"

#include <algorithm>
#include <iterator>

namespace {

struct Place
{
    const char *region;
    const char *country;
    const char *city;
};

// Named as local, so no one takes them for the service's own cities; the
// countries give each its flag and region.
constexpr Place Places[] = {
    {"SA", "Brasil", "Local 1"},
    {"SA", "Chile", "Local 2"},
    {"EU", "Portugal", "Local 3"},
    {"NA", "Estados Unidos", "Local 4"},
    {"AS", "Japão", "Local 5"},
};
static_assert(std::size(Places) == LocalRelays::MaxCount);

RelayCrypto::Bytes bytesOf(const QByteArray &bytes)
{
    return RelayCrypto::Bytes(bytes.begin(), bytes.end());
}

} // namespace

LocalRelays::LocalRelays(int count, const QByteArray &secret)
    : m_mint(bytesOf(secret))
{
    const int wanted = std::clamp(count, 0, MaxCount);
    for (int id = 1; id <= wanted; ++id)
        m_relays.push_back({std::make_unique<RelayStandIn>(m_mint, RelayStandIn::Role::Exit),
                            std::make_unique<RelayProbeServer>(m_mint, static_cast<std::uint32_t>(id))});
}

LocalRelays::~LocalRelays() = default;

QList<TunnelEndpoints::Relay> LocalRelays::relays() const
{
    QList<TunnelEndpoints::Relay> lines;
    for (std::size_t index = 0; index < m_relays.size(); ++index) {
        const Relay &relay = m_relays[index];
        const Place &place = Places[index];
        const int id = static_cast<int>(index) + 1;
        const int port = relay.tunnel->port();
        lines.append({id, static_cast<quint32>(id), QStringLiteral("127.0.0.1"), port, port, relay.probe->port(),
                      QString::fromLatin1(place.region), QString::fromUtf8(place.country),
                      QString::fromUtf8(place.city)});
    }
    return lines;
}
