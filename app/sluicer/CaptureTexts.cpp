#include "sluicer/CaptureTexts.h"

#include <QCoreApplication>

namespace CaptureTexts {

QString helperMissing()
{
    return QCoreApplication::translate("CaptureController", "sluicer nao encontrado. Reinstale o Quorvel.");
}

QString helperNotAdministered(const QString& step)
{
    return QCoreApplication::translate("CaptureController",
        "O sluicer instalado não é confiável: %1 pode ser trocado por outro usuário além do administrador (root). "
        "Reinstale o Quorvel.")
        .arg(step);
}

QString captureLayerMissing()
{
    return QCoreApplication::translate("CaptureController",
        "Camada de captura ausente (iptables NFQUEUE / TUN). Instale o que falta e reinstale o Quorvel.");
}

QString invalidRoute()
{
    return QCoreApplication::translate("CaptureController", "O servidor enviou uma rota sem endereço ou porta válidos.");
}

QString noRouteTicket()
{
    return QCoreApplication::translate("CaptureController",
        "Sem acesso à rota agora (ingresso ausente ou vencido). Conecte de novo.");
}

QString noPortRanges()
{
    return QCoreApplication::translate("CaptureController", "Nenhum range de portas para capturar.");
}

QString noTcpTicket()
{
    return QCoreApplication::translate("CaptureController",
        "Sem acesso à rota para as conexões TCP do jogo agora. Conecte de novo.");
}

QString proxyPortTaken(int port)
{
    return QCoreApplication::translate("CaptureController",
        "A porta local %1, usada para levar as conexões TCP do jogo ao relay, está ocupada por outro programa.")
        .arg(port);
}

QString noRunFolder(const QString& folder)
{
    return QCoreApplication::translate("CaptureController", "Não foi possível criar a pasta de trabalho do Quorvel em %1.")
        .arg(folder);
}

QString noRunFiles(const QString& folder)
{
    return QCoreApplication::translate("CaptureController", "Não foi possível criar os arquivos do túnel em %1.")
        .arg(folder);
}

QString noPipe()
{
    return QCoreApplication::translate("CaptureController", "Não foi possível abrir o canal com o túnel.");
}

QString startFailed()
{
    return QCoreApplication::translate("CaptureController", "Falha ao iniciar o tunel.");
}

QString readyTimedOut()
{
    return QCoreApplication::translate("CaptureController", "O helper nao respondeu READY a tempo.");
}

QString elevationRefused()
{
    return QCoreApplication::translate("CaptureController", "Permissão de administrador recusada. O túnel não foi ligado.");
}

QString noElevationPrompt()
{
    return QCoreApplication::translate("CaptureController",
        "Nenhum pedido de permissão de administrador pôde ser mostrado: falta um agente de autenticação do polkit. "
        "Instale um (por exemplo, o pacote lxpolkit), entre de novo na sessão do computador e conecte. "
        "O túnel não foi ligado.");
}

QString cannotRunHelper()
{
    return QCoreApplication::translate("CaptureController", "Nao foi possivel executar o helper.");
}

QString exitedWhileStarting(int exitCode)
{
    return QCoreApplication::translate("CaptureController", "Helper encerrou durante a inicializacao (codigo %1).")
        .arg(exitCode);
}

QString exitedWhileActive(int exitCode)
{
    return QCoreApplication::translate("CaptureController", "O túnel caiu (código %1).").arg(exitCode);
}

QString configNotReceived()
{
    return QCoreApplication::translate("CaptureController",
        "O túnel não recebeu a configuração do Quorvel. Conecte de novo.");
}

QString tunnelEnded()
{
    return QCoreApplication::translate("CaptureController", "O túnel foi encerrado.");
}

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
        if (relayed == 1)
            return { QCoreApplication::translate("CaptureController", "O jogo está conectado pela rota (1 conexão TCP)."),
                false };
        return { QCoreApplication::translate("CaptureController", "O jogo está conectado pela rota (%1 conexões TCP).")
                     .arg(relayed),
            false };
    case TcpNote::RelayUnreached:
        return { QCoreApplication::translate("CaptureController",
                     "As conexões do jogo não chegaram ao relay. Confira se o firewall libera o Quorvel e tente outra "
                     "rota."),
            true };
    }
    return {};
}

} // namespace CaptureTexts
