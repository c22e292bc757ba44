/*
 * Splits an address:port text at its last colon and checks both halves, giving the server in
 * canonical form or nothing.
 */
#include "gameserver/LiveServer.h"

#include "common/DecimalText.h"
#include "common/Ipv4Text.h"

namespace {

constexpr int HighestPort = 65535;

std::optional<int> portValue(QStringView text)
{
    const auto value = decimalUpTo(text, HighestPort);
    if (!value || *value < 1)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<LiveServer> parseLiveServer(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    const qsizetype colon = trimmed.lastIndexOf(u':');
    // Covers both no colon (-1) and an empty host (0): ":27015" ends here.
    if (colon < 1)
        return std::nullopt;
    const QStringView host = trimmed.first(colon);
    const auto port = portValue(trimmed.sliced(colon + 1));
    if (!port || !isPublicIPv4(host))
        return std::nullopt;
    return LiveServer{canonicalIPv4(host), *port};
}
