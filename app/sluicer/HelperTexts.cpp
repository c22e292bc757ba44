/*
 * Turns what sluicer and the local proxy report into something to show: status words into
 * translatable texts, the server field of a statistics line into plain text, and TCP counts into
 * one note. The functions share no changing state and depend only on their arguments, so they can
 * be called in any order.
 */
#include "sluicer/HelperTexts.h"

#include <QtGlobal>
#include <QStringView>

#include <array>

namespace {

// Must stay equal to the context in the QT_TRANSLATE_NOOP calls, which only mark the texts for
// extraction; with another context the lookup would not find their translations.
constexpr char Context[] = "TunnelPlan";

struct WordText {
    const char* word;
    const char* text;
};

// Order matters only where one word begins another; none does today, but a
// word sluicer adds later may.
constexpr std::array<WordText, 12> KnownWords { {
    { "ERR_NOT_ELEVATED", QT_TRANSLATE_NOOP("TunnelPlan", "O túnel precisa de permissão de administrador.") },
    { "ERR_DRIVER_MISSING",
        QT_TRANSLATE_NOOP("TunnelPlan",
            "Nenhuma camada de captura disponível: o túnel precisa do iptables (filas do netfilter) e do "
            "dispositivo /dev/net/tun. Instale o iptables e carregue os módulos tun e nfnetlink_queue.") },
    { "ERR_NDIS_START",
        QT_TRANSLATE_NOOP("TunnelPlan",
            "A camada de quadros (filtros do tc e dispositivos TAP) não conseguiu ligar a captura nas placas de "
            "rede. Conecte de novo.") },
    { "ERR_TCP_FORWARDER",
        QT_TRANSLATE_NOOP("TunnelPlan",
            "Não foi possível abrir a porta local que leva as conexões TCP do jogo ao relay. Verifique o firewall.") },
    { "ERR_DRIVER_BLOCKED",
        QT_TRANSLATE_NOOP("TunnelPlan",
            "O sistema recusou a captura do túnel mesmo com permissão de administrador. Confira se o AppArmor ou "
            "o SELinux bloqueia o Quorvel.") },
    { "ERR_WINDIVERT_OPEN",
        QT_TRANSLATE_NOOP("TunnelPlan",
            "Não foi possível abrir a fila de captura do netfilter. Outro programa de túnel pode estar usando a "
            "mesma fila.") },
    { "ERR_WSASTARTUP",
        QT_TRANSLATE_NOOP("TunnelPlan", "O túnel não conseguiu abrir os sockets de rede do sistema. Conecte de novo.") },
    { "ERR_TICKET_EXPIRED",
        QT_TRANSLATE_NOOP("TunnelPlan",
            "O acesso à rota venceu e não foi renovado. Confira a internet e conecte de novo.") },
    { "ERR_RELAY_UNREACHABLE",
        QT_TRANSLATE_NOOP("TunnelPlan",
            "A rota não respondeu. Tente outra rota ou confira se o firewall bloqueia o Quorvel.") },
    { "ERR_CONFIG", QT_TRANSLATE_NOOP("TunnelPlan", "O túnel não recebeu a configuração do Quorvel. Conecte de novo.") },
    { "ERR_RUN_DIR", QT_TRANSLATE_NOOP("TunnelPlan", "O túnel recusou a pasta de trabalho do Quorvel. Reinstale o Quorvel.") },
    { "ERR_CRASH", QT_TRANSLATE_NOOP("TunnelPlan", "O túnel falhou e foi encerrado. Conecte de novo.") },
} };

// %1 takes the unknown failure word, so a translation has to keep it.
const char* const UnknownFailure = QT_TRANSLATE_NOOP("TunnelPlan", "Falha ao iniciar o túnel (%1).");

const QString ServerKey = QStringLiteral("server=");
const QString NoServer = QStringLiteral("-");

} // namespace

TranslatableText helperErrorText(const QString& status)
{
    // The first match in table order wins. A longer word must therefore stand before one it begins
    // with, or its own text is never reached.
    for (const WordText& known : KnownWords) {
        if (status.startsWith(QLatin1String(known.word)))
            return { Context, known.text };
    }
    // The underscore counts: "ERR 5" passes a caller's test for "ERR" but is shown here word for
    // word.
    if (!status.startsWith(QLatin1String("ERR_")))
        return TranslatableText::verbatim(status);
    // Only the word itself is named, without what follows: "ERR_NEW 12" gives "ERR_NEW", and a
    // status with no space is taken whole.
    const qsizetype space = status.indexOf(QLatin1Char(' '));
    return { Context, UnknownFailure, { space < 0 ? status : status.left(space) } };
}

QString statsServerField(const QString& line)
{
    const QList<QStringView> parts = QStringView(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QStringView part : parts) {
        // The key must open the word, so "game_server=x" is passed over. The first field that
        // matches decides, even when it names no server.
        if (!part.startsWith(ServerKey))
            continue;
        const QStringView server = part.mid(ServerKey.size());
        return server == NoServer ? QString() : server.toString();
    }
    return {};
}

TcpNote tcpNoteKind(qint64 direct, qint64 relayed, qint64 failed, qint64 reset)
{
    // Relayed connections prove that the route works, so failures are not mentioned then: direct
    // 0, relayed 5, failed 3 gives AllRouted, and direct 2 with the same counts gives
    // SomeStayDirect.
    if (relayed > 0)
        return direct <= 0 ? TcpNote::AllRouted : TcpNote::SomeStayDirect;
    // Reached only when nothing was relayed. It comes before the direct count, so direct 2,
    // relayed 0, failed 3 gives RelayUnreached.
    if (failed > 0)
        return TcpNote::RelayUnreached;
    if (direct > 0)
        return TcpNote::SomeStayDirect;
    // Resets are mentioned only when the other three counts are zero or less.
    return reset <= 0 ? TcpNote::None : TcpNote::OldOnesReset;
}
