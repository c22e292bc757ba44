/*
 * Folds one statistics line into the map of values known so far and returns the result. The line
 * is split into key=value words, each stored by the kind of its key, then the time and the proxy's
 * counts are added. Keys the line does not carry keep their earlier values, and a key given twice
 * keeps the last.
 */
#include "sluicer/StatLineMerge.h"

#include <QLatin1String>
#include <QList>

#include <array>
#include <limits>

namespace {

constexpr QLatin1String StatPrefix("STAT ");

// Keys stored as 64-bit numbers; a key that is neither here nor named in storeWord is dropped.
constexpr std::array<QLatin1String, 14> CounterKeys {
    QLatin1String("packets"), QLatin1String("bytes"), QLatin1String("flows"), QLatin1String("tcp_pkts"),
    QLatin1String("tcp_nat"), QLatin1String("tcp_direct"), QLatin1String("tcp_reset"), QLatin1String("tcp_reset_rc"),
    QLatin1String("rejected"), QLatin1String("server_tcp"), QLatin1String("rtt"), QLatin1String("game_rtt"),
    QLatin1String("game_rtt_echo"), QLatin1String("tick"),
};

bool isCounter(QStringView key)
{
    for (const QLatin1String counter : CounterKeys) {
        if (key == counter)
            return true;
    }
    return false;
}

// An optional minus and ASCII digits that fit in 64 bits; 0 for anything else.
qint64 counterValue(QStringView text)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QStringView digits = negative ? text.mid(1) : text;
    if (digits.isEmpty())
        return 0;
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        const int digit = c.unicode() - '0';
        // Tested before multiplying, since signed overflow is undefined. At 922337203685477580 a
        // further 7 still fits and gives the largest value, while 8 is refused. The most negative
        // 64-bit number is refused too, as its digits alone do not fit.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

void storeWord(QVariantMap& stats, QStringView key, QStringView value)
{
    // A counter that cannot be read is still stored, as 0, and replaces the earlier value.
    if (isCounter(key))
        stats.insert(key.toString(), QVariant::fromValue<qint64>(counterValue(value)));
    else if (key == QLatin1String("paths") || key == QLatin1String("engine"))
        stats.insert(key.toString(), value.toString());
    else if (key == QLatin1String("proc"))
        stats.insert(QStringLiteral("processFilter"), value.toString());
    else if (key == QLatin1String("qos"))
        stats.insert(QStringLiteral("qos"), value == QLatin1String("on"));
}

} // namespace

QVariantMap mergeStatLine(QVariantMap stats, QStringView line, qint64 atMs, const std::optional<ProxyCounts>& proxy)
{
    const QStringView words = line.startsWith(StatPrefix) ? line.mid(StatPrefix.size()) : line;
    for (const QStringView word : words.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype equals = word.indexOf(QLatin1Char('='));
        // Skips words with no equals sign or with nothing before it. The first sign splits the
        // word, so "proc=a=b" has the value "a=b".
        if (equals <= 0)
            continue;
        storeWord(stats, word.left(equals), word.mid(equals + 1));
    }
    stats.insert(QStringLiteral("at"), QVariant::fromValue<qint64>(atMs));
    // Without proxy counts, those merged earlier stay in the map as they were.
    if (proxy) {
        stats.insert(QStringLiteral("tcp_accepted"), proxy->accepted);
        stats.insert(QStringLiteral("tcp_relayed"), proxy->relayed);
        stats.insert(QStringLiteral("tcp_failed"), proxy->failed);
        stats.insert(QStringLiteral("tcp_active"), proxy->active);
    }
    return stats;
}
