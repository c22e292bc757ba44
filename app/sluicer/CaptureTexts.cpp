/*
 * Builds the messages for a capture session: the reasons a start or a running tunnel failed, and
 * the notes on the game's TCP connections. The failure functions return a TranslatableText made of
 * a context, a Portuguese source string and, where the string has %1, one argument;
 * QT_TRANSLATE_NOOP only marks the string for Qt's lupdate and leaves it as it is. tcpNote
 * differs: it translates at once through QCoreApplication and returns finished text with a warning
 * flag. The functions keep no state, so they can be called in any order.
 */
#include "sluicer/CaptureTexts.h"

#include <QCoreApplication>

namespace {

// Must stay equal to the context literal in every QT_TRANSLATE_NOOP below. lupdate files each
// string under the literal it reads in the source, while the texts carry this constant; if the two
// differed, a lookup would miss and the Portuguese source would be shown.
constexpr char Context[] = "CaptureController";

} // namespace

namespace CaptureTexts {

TranslatableText helperMissing()
{
    // The source string is also the lookup key, so changing even one accent here detaches the
    // translations made for it until they are updated.
    return { Context, QT_TRANSLATE_NOOP("CaptureController", "sluicer nao encontrado. Reinstale o Quorvel.") };
}

TranslatableText helperNotAdministered(const QString& step)
{
    // Adjacent literals are joined into one string, so the space before a closing quote matters:
    // without it "administrador" and "(root)" would run together.
    return { Context,
        QT_TRANSLATE_NOOP("CaptureController",
            "O sluicer instalado não é confiável: %1 pode ser trocado por outro usuário além do administrador "
            "(root). Reinstale o Quorvel."),
        { step } };
}

TranslatableText captureLayerMissing()
{
    return { Context,
        QT_TRANSLATE_NOOP("CaptureController",
            "Camada de captura ausente (iptables NFQUEUE / TUN). Instale o que falta e reinstale o Quorvel.") };
}

TranslatableText invalidRoute()
{
    return { Context,
        QT_TRANSLATE_NOOP("CaptureController", "O servidor enviou uma rota sem endereço ou porta válidos.") };
}

TranslatableText noRouteTicket()
{
    return { Context,
        QT_TRANSLATE_NOOP("CaptureController",
            "Sem acesso à rota agora (ingresso ausente ou vencido). Conecte de novo.") };
}

TranslatableText noPortRanges()
{
    return { Context, QT_TRANSLATE_NOOP("CaptureController", "Nenhum range de portas para capturar.") };
}

TranslatableText noTcpTicket()
{
    return { Context,
        QT_TRANSLATE_NOOP("CaptureController",
            "Sem acesso à rota para as conexões TCP do jogo agora. Conecte de novo.") };
}

TranslatableText proxyPortTaken(int port)
{
    // QString::number writes plain digits without grouping, so port 51821 reads as 51821 in any
    // language.
    return { Context,
        QT_TRANSLATE_NOOP("CaptureController",
            "A porta local %1, usada para levar as conexões TCP do jogo ao relay, está ocupada por outro programa."),
        { QString::number(port) } };
}

TranslatableText noRunFolder(const QString& folder)
{
    return { Context,
        QT_TRANSLATE_NOOP("CaptureController", "Não foi possível criar a pasta de trabalho do Quorvel em %1."),
        { folder } };
}

TranslatableText noRunFiles(const QString& folder)
{
    return { Context, QT_TRANSLATE_NOOP("CaptureController", "Não foi possível criar os arquivos do túnel em %1."),
        { folder } };
}

TranslatableText noPipe()
{
    return { Context, QT_TRANSLATE_NOOP("CaptureController", "Não foi possível abrir o canal com o túnel.") };
}

TranslatableText startFailed()
{
    return { Context, QT_TRANSLATE_NOOP("CaptureController", "Falha ao iniciar o tunel.") };
}

TranslatableText readyTimedOut()
{
    return { Context, QT_TRANSLATE_NOOP("CaptureController", "O helper nao respondeu READY a tempo.") };
}

TranslatableText elevationRefused()
{
    return { Context,
        QT_TRANSLATE_NOOP("CaptureController", "Permissão de administrador recusada. O túnel não foi ligado.") };
}

TranslatableText elevationNotAccepted()
{
    return { Context,
        QT_TRANSLATE_NOOP("CaptureController",
            "A senha de administrador não foi aceita. Tente de novo: o túnel não foi ligado.") };
}

TranslatableText noElevationPrompt()
{
    return { Context,
        QT_TRANSLATE_NOOP("CaptureController",
            "Nenhum pedido de permissão de administrador pôde ser mostrado: falta um agente de autenticação do "
            "polkit. Instale um (por exemplo, o pacote lxpolkit), entre de novo na sessão do computador e conecte. "
            "O túnel não foi ligado.") };
}

TranslatableText elevationFailed(const QString& reason)
{
    // Only the sentence around %1 is marked for translation; reason goes in as the caller passed
    // it.
    return { Context,
        QT_TRANSLATE_NOOP("CaptureController",
            "O pedido de permissão de administrador falhou (%1). O túnel não foi ligado."),
        { reason } };
}

TranslatableText cannotRunHelper()
{
    return { Context, QT_TRANSLATE_NOOP("CaptureController", "Nao foi possivel executar o helper.") };
}

TranslatableText exitedWhileStarting(int exitCode)
{
    return { Context,
        QT_TRANSLATE_NOOP("CaptureController", "Helper encerrou durante a inicializacao (codigo %1)."),
        { QString::number(exitCode) } };
}

TranslatableText exitedWhileActive(int exitCode)
{
    return { Context, QT_TRANSLATE_NOOP("CaptureController", "O túnel caiu (código %1)."),
        { QString::number(exitCode) } };
}

TranslatableText configNotReceived()
{
    return { Context,
        QT_TRANSLATE_NOOP("CaptureController", "O túnel não recebeu a configuração do Quorvel. Conecte de novo.") };
}

TranslatableText tunnelEnded()
{
    return { Context, QT_TRANSLATE_NOOP("CaptureController", "O túnel foi encerrado.") };
}

// Translates into the language installed at the time of the call, so a kept Note does not follow a
// change of language and must be asked for again. relayed is read for AllRouted alone.
Note tcpNote(TcpNote kind, qint64 relayed)
{
    switch (kind) {
    case TcpNote::None:
        return {};
    case TcpNote::SomeStayDirect:
        return { QCoreApplication::translate("CaptureController",
                     "O jogo já estava conectado quando o túnel ligou, e essa conexão continua direta. Volte à tela "
                     "de login do jogo e entre de novo para ele passar pela rota."),
            true };
    case TcpNote::OldOnesReset:
        return { QCoreApplication::translate("CaptureController",
                     "A conexão antiga do jogo foi encerrada para ele entrar na rota. Entre de novo no jogo: a nova "
                     "conexão já passa pela rota."),
            true };
    case TcpNote::AllRouted:
        // One connection has its own source string because the other is worded in the plural. With
        // relayed 3 the text ends in "(3 conexões TCP)."; 0 takes the plural too.
        if (relayed == 1)
            return { QCoreApplication::translate("CaptureController", "O jogo está conectado pela rota (1 conexão TCP)."),
                false };
        // The number goes in after the translation, so each translation must keep %1.
        return { QCoreApplication::translate("CaptureController", "O jogo está conectado pela rota (%1 conexões TCP).")
                     .arg(relayed),
            false };
    case TcpNote::RelayUnreached:
        return { QCoreApplication::translate("CaptureController",
                     "As conexões do jogo não chegaram ao relay. Confira se o firewall libera o Quorvel e tente outra "
                     "rota."),
            true };
    }
    // Reached when kind matches no case. With no default label, a compiler's switch warning can
    // point out an enumerator that lacks one.
    return {};
}

} // namespace CaptureTexts
