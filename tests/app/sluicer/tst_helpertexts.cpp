/*
 * Checks three pure lookups with tables of input and expected result: the text shown for a status
 * word, the server address taken from a STAT line, and the note chosen from four TCP counters. The
 * texts are expected in Portuguese first, before any language is chosen, and then in English,
 * Spanish and Portuguese after a switch. Because that switch lasts beyond the row that makes it,
 * the order of the slots matters to the text tests. The other two lookups do not depend on the
 * language.
 */
#include "sluicer/HelperTexts.h"
#include "sluicer/HelperWatch.h"

#include "ShippedLanguage.h"

#include <QCoreApplication>
#include <QtTest>

// Lets TcpNote be a column type in the tcpNote() table and be read back with QFETCH.
Q_DECLARE_METATYPE(TcpNote)

class HelperTextsTest : public QObject {
    Q_OBJECT

private slots:
    void errorTexts_data();
    void errorTexts();
    void translated_data();
    void translated();
    void serverField_data();
    void serverField();
    void tcpNote_data();
    void tcpNote();

private:
    // One object for the whole run, so a language chosen in translated() stays in force.
    // errorTexts() expects Portuguese without choosing it and therefore has to run before the
    // language is changed.
    ShippedLanguage m_language;
};

void HelperTextsTest::errorTexts_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("expected");

    // The status doubles as the row's name, so a failure names the word at once. Each status
    // should appear once, or two rows could not be told apart.
    const auto row = [](const char* status, const QString& expected) {
        QTest::newRow(status) << QString::fromLatin1(status) << expected;
    };
    row("ERR_NOT_ELEVATED", QStringLiteral("O túnel precisa de permissão de administrador."));
    row("ERR_DRIVER_MISSING",
        QStringLiteral("Nenhuma camada de captura disponível: o túnel precisa do iptables (filas do netfilter) e do "
                       "dispositivo /dev/net/tun. Instale o iptables e carregue os módulos tun e nfnetlink_queue."));
    row("ERR_NDIS_START",
        QStringLiteral("A camada de quadros (filtros do tc e dispositivos TAP) não conseguiu ligar a captura nas "
                       "placas de rede. Conecte de novo."));
    row("ERR_TCP_FORWARDER",
        QStringLiteral("Não foi possível abrir a porta local que leva as conexões TCP do jogo ao relay. Verifique "
                       "o firewall."));
    row("ERR_DRIVER_BLOCKED",
        QStringLiteral("O sistema recusou a captura do túnel mesmo com permissão de administrador. Confira se o "
                       "AppArmor ou o SELinux bloqueia o Quorvel."));
    // Shared by two rows, the plain word and a longer one that begins with it.
    const QString queueTaken = QStringLiteral(
        "Não foi possível abrir a fila de captura do netfilter. Outro programa de túnel pode estar usando a mesma fila.");
    row("ERR_WINDIVERT_OPEN", queueTaken);
    row("ERR_TICKET_EXPIRED",
        QStringLiteral("O acesso à rota venceu e não foi renovado. Confira a internet e conecte de novo."));
    row("ERR_RELAY_UNREACHABLE",
        QStringLiteral("A rota não respondeu. Tente outra rota ou confira se o firewall bloqueia o Quorvel."));
    row("ERR_CONFIG", QStringLiteral("O túnel não recebeu a configuração do Quorvel. Conecte de novo."));
    row("ERR_RUN_DIR", QStringLiteral("O túnel recusou a pasta de trabalho do Quorvel. Reinstale o Quorvel."));
    row("ERR_CRASH", QStringLiteral("O túnel falhou e foi encerrado. Conecte de novo."));
    // A longer word that starts with a known one gets the known word's text, not the general
    // failure text.
    row("ERR_WINDIVERT_OPEN_EX", queueTaken);
    // What follows the word is ignored: the text is the same as for ERR_CRASH alone.
    row("ERR_CRASH with details", QStringLiteral("O túnel falhou e foi encerrado. Conecte de novo."));
    // A word with the ERR_ prefix but no text of its own is quoted inside the general message, so
    // the user can still report it.
    row("ERR_ARGS", QStringLiteral("Falha ao iniciar o túnel (ERR_ARGS)."));
    row("ERR_RANGES", QStringLiteral("Falha ao iniciar o túnel (ERR_RANGES)."));
    row("ERR_WSASTARTUP code 10093 at start",
        QStringLiteral("O túnel não conseguiu abrir os sockets de rede do sistema. Conecte de novo."));
    // The bare prefix already counts as an unknown failure word.
    row("ERR_", QStringLiteral("Falha ao iniciar o túnel (ERR_)."));
    // Without the exact upper-case prefix ERR_ the status comes back unchanged: ERRNO lacks the
    // underscore, err_crash is in lower case, READY is no failure, and an empty status stays
    // empty.
    row("ERRNO 5", QStringLiteral("ERRNO 5"));
    row("err_crash", QStringLiteral("err_crash"));
    row("READY", QStringLiteral("READY"));
    row("", QString());
}

void HelperTextsTest::errorTexts()
{
    QFETCH(QString, status);
    QFETCH(QString, expected);
    QCOMPARE(helperErrorText(status).text(), expected);
}

void HelperTextsTest::translated_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("expected");

    // status "ended" and "stalled" stand for the watch's own two texts.
    QTest::newRow("en relay") << "en" << "ERR_RELAY_UNREACHABLE"
                              << "The route did not respond. Try another route or check whether the firewall "
                                 "blocks Quorvel.";
    QTest::newRow("es relay") << "es" << "ERR_RELAY_UNREACHABLE"
                              << QStringLiteral("La ruta no respondió. Prueba otra ruta o comprueba si el firewall "
                                                "bloquea Quorvel.");
    // The trailing x is missing from the expected text: just the first word goes into the message.
    QTest::newRow("en unknown word") << "en" << "ERR_ARGS x" << "Failed to start the tunnel (ERR_ARGS).";
    QTest::newRow("es unknown word") << "es" << "ERR_ARGS" << QStringLiteral("No se pudo iniciar el túnel (ERR_ARGS).");
    QTest::newRow("en unchanged") << "en" << "ERRNO 5" << "ERRNO 5";
    QTest::newRow("en ended") << "en" << "ended" << "The tunnel was closed.";
    QTest::newRow("es ended") << "es" << "ended" << QStringLiteral("El túnel se cerró.");
    QTest::newRow("en stalled") << "en" << "stalled" << "The tunnel stopped responding.";
    QTest::newRow("es stalled") << "es" << "stalled" << QStringLiteral("El túnel dejó de responder.");
    QTest::newRow("pt stalled") << "pt" << "stalled" << QStringLiteral("O túnel parou de responder.");
}

void HelperTextsTest::translated()
{
    QFETCH(QString, language);
    QFETCH(QString, status);
    QFETCH(QString, expected);
    // Has to come before text() is called, as the comparison is made in the current language. If
    // the language cannot be loaded, the test stops here instead of reporting a wrong text.
    QVERIFY(m_language.use(language));
    if (status == QLatin1String("ended"))
        QCOMPARE(HelperWatch::endedText().text(), expected);
    else if (status == QLatin1String("stalled"))
        QCOMPARE(HelperWatch::stalledText().text(), expected);
    else
        QCOMPARE(helperErrorText(status).text(), expected);
}

void HelperTextsTest::serverField_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");

    // The first two are sluicer's own lines as its tests assert them.
    QTest::newRow("no server yet")
        << "STAT packets=0 bytes=0 flows=0 tcp_pkts=0 tcp_nat=0 tcp_direct=0 tcp_reset=0 tcp_reset_rc=0 proc=off "
           "paths=- rejected=0 qos=off server=- server_tcp=0 engine=windivert rtt=-1 game_rtt=-1 game_rtt_echo=0 "
           "tick=1"
        << QString();
    // The counters sit at the limits of unsigned 64-bit and 32-bit numbers, and server_tcp follows
    // directly after server. None of this may disturb the address, which keeps its port.
    QTest::newRow("every field set")
        << "STAT packets=18446744073709551615 bytes=7 flows=3 tcp_pkts=4 tcp_nat=5 tcp_direct=6 tcp_reset=1 "
           "tcp_reset_rc=4294967295 proc=waiting paths=12/3,3/12,0/15 rejected=9 qos=on server=198.51.100.7:27015 "
           "server_tcp=1 engine=ndis rtt=23 game_rtt=41 game_rtt_echo=1 tick=4294967295"
        << "198.51.100.7:27015";
    QTest::newRow("last field, dash") << "STAT packets=1 server=-" << QString();
    QTest::newRow("documentation address") << "STAT server=203.0.113.7:3074 tick=2" << "203.0.113.7:3074";
    QTest::newRow("no field") << "STAT packets=1 tick=2" << QString();
    // The key must match as a whole: server_tcp merely begins with server, and gameserver merely
    // ends with it.
    QTest::newRow("only a look-alike key") << "STAT server_tcp=1 gameserver=1.2.3.4:5" << QString();
    QTest::newRow("upper-case key") << "STAT SERVER=1.2.3.4:5" << QString();
    QTest::newRow("runs of blanks") << "STAT   server=1.2.3.4:5   tick=3" << "1.2.3.4:5";
    // The first server field decides even when it holds a dash, so the address in the second is
    // not used.
    QTest::newRow("the first of two") << "STAT server=- server=1.2.3.4:5" << QString();
    // An empty value means the same as a dash or an absent field: no server.
    QTest::newRow("empty value") << "STAT server= tick=1" << QString();
    QTest::newRow("empty line") << QString() << QString();
}

void HelperTextsTest::serverField()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QCOMPARE(statsServerField(line), expected);
}

void HelperTextsTest::tcpNote_data()
{
    QTest::addColumn<qint64>("direct");
    QTest::addColumn<qint64>("relayed");
    QTest::addColumn<qint64>("failed");
    QTest::addColumn<qint64>("reset");
    QTest::addColumn<TcpNote>("expected");

    // The four counts keep the order of tcpNoteKind()'s parameters: direct, relayed, failed,
    // reset.
    const auto row = [](const char* name, qint64 direct, qint64 relayed, qint64 failed, qint64 reset, TcpNote note) {
        QTest::newRow(name) << direct << relayed << failed << reset << note;
    };
    // Together the rows fix a ranking. A relayed connection decides first, as AllRouted or, with
    // direct ones beside it, SomeStayDirect. Then come failed, direct alone and reset. With
    // relayed 0, direct 2 and failed 1, the answer is RelayUnreached.
    row("relayed only", 0, 2, 0, 0, TcpNote::AllRouted);
    row("relayed and direct", 1, 2, 0, 0, TcpNote::SomeStayDirect);
    row("failed only", 0, 0, 1, 0, TcpNote::RelayUnreached);
    row("reset only", 0, 0, 0, 3, TcpNote::OldOnesReset);
    row("nothing", 0, 0, 0, 0, TcpNote::None);
    row("relayed outranks failed and reset", 0, 2, 5, 3, TcpNote::AllRouted);
    row("relayed and direct outrank failed", 1, 2, 5, 3, TcpNote::SomeStayDirect);
    row("failed outranks direct", 2, 0, 1, 0, TcpNote::RelayUnreached);
    row("direct outranks reset", 2, 0, 0, 3, TcpNote::SomeStayDirect);
    // Counts must be tested for being above zero, not for differing from it.
    row("negative counts are none", -1, -1, -1, -1, TcpNote::None);
    // The value is 4294967296, whose low 32 bits are all zero: cut down to 32 bits it would read
    // as 0 and give None.
    row("counts past 32 bits", 0, 0x1'0000'0000, 0, 0, TcpNote::AllRouted);
}

void HelperTextsTest::tcpNote()
{
    QFETCH(qint64, direct);
    QFETCH(qint64, relayed);
    QFETCH(qint64, failed);
    QFETCH(qint64, reset);
    QFETCH(TcpNote, expected);
    QCOMPARE(tcpNoteKind(direct, relayed, failed, reset), expected);
}

QTEST_GUILESS_MAIN(HelperTextsTest)
#include "tst_helpertexts.moc"
