// libFuzzer target: sluicer's output as the application reads it. The input
// is the output stream; the line splitter must give the same lines however
// the stream is cut into chunks, never a line longer than its limit; each line
// then goes to the readers of a statistics line, a live server and a status
// word.
#include "gameserver/LiveServer.h"
#include "sluicer/HelperOutputLines.h"
#include "sluicer/HelperTexts.h"
#include "sluicer/StatLineMerge.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

constexpr std::array<const char*, 17> KnownKeys { "packets", "bytes", "flows", "tcp_pkts", "tcp_nat",
    "tcp_direct", "tcp_reset", "tcp_reset_rc", "rejected", "server_tcp", "rtt", "game_rtt", "game_rtt_echo",
    "tick", "paths", "engine", "at" };

bool isKnownKey(const QString& key)
{
    if (key == QLatin1String("processFilter") || key == QLatin1String("qos"))
        return true;
    return std::any_of(KnownKeys.begin(), KnownKeys.end(), [&](const char* known) { return key == QLatin1String(known); });
}

QStringList linesInChunks(QByteArrayView stream, std::uint8_t cut)
{
    HelperOutputLines splitter;
    QStringList lines;
    qsizetype position = 0;
    std::size_t step = cut;
    while (position < stream.size()) {
        const qsizetype size = std::min<qsizetype>(static_cast<qsizetype>(step % 97 + 1), stream.size() - position);
        lines << splitter.take(stream.sliced(position, size));
        position += size;
        step = step * 31 + 7;
    }
    return lines;
}

void checkStatLine(const QString& line)
{
    const QVariantMap once = mergeStatLine({}, line, 7, std::nullopt);
    require(once.value(QStringLiteral("at")).toLongLong() == 7);
    for (auto it = once.cbegin(); it != once.cend(); ++it)
        require(isKnownKey(it.key()));
    require(mergeStatLine(once, line, 7, std::nullopt) == once);

    // A key the line does not carry keeps what the earlier lines gave it.
    const QVariantMap earlier { { QStringLiteral("packets"), QVariant::fromValue<qint64>(5) },
        { QStringLiteral("engine"), QStringLiteral("divert") } };
    const QVariantMap merged = mergeStatLine(earlier, line, 7, std::nullopt);
    for (auto it = earlier.cbegin(); it != earlier.cend(); ++it) {
        if (!once.contains(it.key()))
            require(merged.value(it.key()) == it.value());
    }
}

void checkLiveServer(const QString& line)
{
    const auto server = parseLiveServer(line);
    if (!server)
        return;
    require(server->port >= 1 && server->port <= 65535);
    const auto again = parseLiveServer(server->host + QLatin1Char(':') + QString::number(server->port));
    require(again && again->host == server->host && again->port == server->port);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView stream(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));

    HelperOutputLines whole;
    const QStringList lines = whole.take(stream);
    require(linesInChunks(stream, data[0]) == lines);

    for (const QString& line : lines) {
        require(!line.contains(QLatin1Char('\n')));
        require(line.size() <= HelperOutputLines::MaxLineBytes);
        checkStatLine(line);
        checkLiveServer(line);
        if (line.startsWith(QLatin1String("ERR")))
            require(!helperErrorText(line).isEmpty());
    }
    return 0;
}
