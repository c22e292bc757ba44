/*
 * Splits a text at its dots into four octets, and every public function here rests on that one
 * parse. A text it refuses is neither dotted nor public, has an empty canonical form, and passes
 * through canonicalHost unchanged.
 */
#include "common/Ipv4Text.h"

#include "common/DecimalText.h"

#include <array>
#include <optional>

namespace {

constexpr int OctetCount = 4;
constexpr qsizetype MaxOctetDigits = 3;
constexpr int HighestOctet = 255;

std::optional<int> octetValue(QStringView part)
{
    // decimalUpTo allows leading zeros, so without this limit "0001" would pass as 1.
    if (part.size() > MaxOctetDigits)
        return std::nullopt;
    return decimalUpTo(part, HighestOctet);
}

std::optional<std::array<int, OctetCount>> dottedOctets(QStringView text)
{
    std::array<int, OctetCount> octets{};
    qsizetype start = 0;
    for (int i = 0; i < OctetCount; ++i) {
        const qsizetype dot = text.indexOf(u'.', start);
        const bool last = i == OctetCount - 1;
        // The last part runs to the end; any further dot makes a fifth part.
        if (last != (dot < 0))
            return std::nullopt;
        // A leading or doubled dot gives an empty part here, which decimalUpTo refuses.
        const qsizetype end = last ? text.size() : dot;
        const auto value = octetValue(text.sliced(start, end - start));
        if (!value)
            return std::nullopt;
        octets[static_cast<std::size_t>(i)] = *value;
        start = end + 1;
    }
    return octets;
}

} // namespace

bool isDottedIPv4(QStringView text)
{
    return dottedOctets(text).has_value();
}

QString canonicalIPv4(QStringView text)
{
    const auto octets = dottedOctets(text);
    if (!octets)
        return {};
    // Chained arg calls are sound here because the values are plain numbers and can hold no
    // marker.
    return QStringLiteral("%1.%2.%3.%4").arg((*octets)[0]).arg((*octets)[1]).arg((*octets)[2]).arg((*octets)[3]);
}

QString canonicalHost(const QString& host)
{
    const QString canonical = canonicalIPv4(host);
    return canonical.isEmpty() ? host : canonical;
}

namespace {

bool isPublicAddress(const std::array<int, OctetCount>& octets)
{
    const int a = octets[0];
    const int b = octets[1];
    // The last test takes in multicast and everything above it, up to 255.255.255.255.
    if (a == 0 || a == 10 || a == 127 || a >= 224)
        return false;
    if (a == 192 && b == 168)
        return false;
    if (a == 172 && b >= 16 && b <= 31)
        return false;
    if (a == 169 && b == 254)
        return false;
    if (a == 100 && b >= 64 && b <= 127)
        return false;
    return true;
}

} // namespace

bool isPublicIPv4(QStringView text)
{
    const auto octets = dottedOctets(text);
    return octets && isPublicAddress(*octets);
}
