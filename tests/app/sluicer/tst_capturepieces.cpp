// The pieces CaptureController is made of that need no process: statistics
// lines merged into the stats map, sluicer's output cut into lines, the TCP
// note and where sluicer is found.
#include "sluicer/CaptureTexts.h"
#include "sluicer/HelperOutputLines.h"
#include "sluicer/SluicerLocator.h"
#include "sluicer/StatLineMerge.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

// Makes the optional usable as a column type: addColumn and QFETCH both go through Qt's meta-type
// system. The macro has to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(std::optional<ProxyCounts>)

namespace {

// Handed to mergeStatLine and expected back under "at", so the result does not depend on the
// clock. The value needs more than 32 bits, so a narrowing to int would show.
constexpr qint64 At = 1700000000123;

QVariantMap map(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    QVariantMap result;
    for (const auto& [key, value] : entries)
        result.insert(key, value);
    return result;
}

// Fixes the stored type to qint64. A bare 12 would be stored as int, and statLineMerge compares
// types as well as values.
QVariant counter(qint64 value)
{
    return QVariant::fromValue<qint64>(value);
}

} // namespace

class CapturePiecesTest : public QObject {
    Q_OBJECT

private slots:
    void statLineMerge_data();
    void statLineMerge();
    void outputLines_data();
    void outputLines();
    void outputLinesHoldNoMoreThanOneLine();
    void tcpNote_data();
    void tcpNote();
    void locateSluicer_data();
    void locateSluicer();
};

void CapturePiecesTest::statLineMerge_data()
{
    QTest::addColumn<QVariantMap>("before");
    QTest::addColumn<QString>("line");
    QTest::addColumn<std::optional<ProxyCounts>>("proxy");
    QTest::addColumn<QVariantMap>("expected");

    const std::optional<ProxyCounts> noProxy;
    // The line's "proc" comes back as "processFilter", "paths" stays the text "2", "qos" becomes a
    // bool, and "server" leaves no entry at all. The rtt of -1 has to keep its sign.
    QTest::newRow("counters, texts and flags") << QVariantMap()
        << "STAT packets=12 bytes=3400 flows=2 tcp_pkts=0 tcp_nat=0 tcp_direct=1 tcp_reset=0 tcp_reset_rc=0 proc=on "
           "paths=2 rejected=0 qos=on server=1.2.3.4:27015 server_tcp=0 engine=divert rtt=-1 game_rtt=35 "
           "game_rtt_echo=1 tick=9"
        << noProxy
        << map({ { "packets", counter(12) }, { "bytes", counter(3400) }, { "flows", counter(2) },
               { "tcp_pkts", counter(0) }, { "tcp_nat", counter(0) }, { "tcp_direct", counter(1) },
               { "tcp_reset", counter(0) }, { "tcp_reset_rc", counter(0) }, { "processFilter", "on" },
               { "paths", "2" }, { "rejected", counter(0) }, { "qos", true }, { "server_tcp", counter(0) },
               { "engine", "divert" }, { "rtt", counter(-1) }, { "game_rtt", counter(35) },
               { "game_rtt_echo", counter(1) }, { "tick", counter(9) }, { "at", counter(At) } });
    QTest::newRow("dash path, qos on, no server key") << QVariantMap() << "STAT paths=- qos=on server=-" << noProxy
        << map({ { "paths", "-" }, { "qos", true }, { "at", counter(At) } });
    // The comparison is case-sensitive, and the key is still written: "ON" gives false, not a
    // missing entry.
    QTest::newRow("qos other than on is false") << QVariantMap() << "STAT qos=ON" << noProxy
        << map({ { "qos", false }, { "at", counter(At) } });
    // "=5" and "=" have an empty key and "packets" has no equals sign, so only flows=3 is merged.
    QTest::newRow("words without a key are skipped") << QVariantMap() << "STAT =5 packets flows=3 =" << noProxy
        << map({ { "flows", counter(3) }, { "at", counter(At) } });
    // Each bad value still writes its key, as 0. The tick has 20 digits and overflows qint64,
    // "12a" is not cut down to 12, "flows=" is empty, and a leading plus as in "+4" is refused
    // too.
    QTest::newRow("a counter that is no number is 0")
        << QVariantMap() << "STAT rtt=x bytes=12a tick=99999999999999999999 flows= packets=+4" << noProxy
        << map({ { "rtt", counter(0) }, { "bytes", counter(0) }, { "tick", counter(0) }, { "flows", counter(0) },
               { "packets", counter(0) }, { "at", counter(At) } });
    QTest::newRow("unknown keys stay out") << QVariantMap() << "STAT colour=blue packets=1" << noProxy
        << map({ { "packets", counter(1) }, { "at", counter(At) } });
    // Keys absent from the line keep their old value (rejected stays 4), present ones are replaced
    // (packets goes from 1 to 2), and "at" moves on. The doubled and trailing spaces must not
    // produce entries.
    QTest::newRow("a later line keeps what it lacks")
        << map({ { "rejected", counter(4) }, { "packets", counter(1) }, { "at", counter(1) } })
        << "STAT  packets=2   tick=3 " << noProxy
        << map({ { "rejected", counter(4) }, { "packets", counter(2) }, { "tick", counter(3) }, { "at", counter(At) } });
    // Four different numbers, so two swapped fields would be noticed. These entries are expected
    // as plain int, unlike the qint64 counters read from the line.
    QTest::newRow("the proxy's counters while it runs") << QVariantMap() << "STAT tcp_direct=0"
        << std::optional<ProxyCounts>(ProxyCounts { 5, 3, 1, 2 })
        << map({ { "tcp_direct", counter(0) }, { "tcp_accepted", 5 }, { "tcp_relayed", 3 }, { "tcp_failed", 1 },
               { "tcp_active", 2 }, { "at", counter(At) } });
    // An empty optional must not write zeros: tcp_relayed stays at the 3 it had before.
    QTest::newRow("a stopped proxy adds none and keeps the last")
        << map({ { "tcp_relayed", 3 } }) << "STAT tick=1" << noProxy
        << map({ { "tcp_relayed", 3 }, { "tick", counter(1) }, { "at", counter(At) } });
}

void CapturePiecesTest::statLineMerge()
{
    QFETCH(QVariantMap, before);
    QFETCH(QString, line);
    QFETCH(std::optional<ProxyCounts>, proxy);
    QFETCH(QVariantMap, expected);

    const QVariantMap merged = mergeStatLine(before, line, At, proxy);
    // Comparing the keys first catches missing and surplus entries, which the loop over the
    // expected map alone would not. QVariantMap keeps its keys sorted, so insertion order plays no
    // part.
    QCOMPARE(merged.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // QVariant equality converts between number types, so an int 5 equals a qint64 5. Only
        // this check tells them apart.
        QCOMPARE(merged.value(it.key()).metaType(), it.value().metaType());
        QCOMPARE(merged.value(it.key()), it.value());
    }
}

void CapturePiecesTest::outputLines_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QStringList>("lines");

    const QByteArray overLimit(HelperOutputLines::MaxLineBytes + 1, 'x');
    const QByteArray atLimit(HelperOutputLines::MaxLineBytes, 'y');
    QTest::newRow("several lines in one chunk") << QByteArrayList { "READY\nSTAT a=1\n" }
                                                << QStringList { "READY", "STAT a=1" };
    // "STAT pa" waits for "ckets=1", and "RE" waits for "ADY": one chunk can end a line and begin
    // the next.
    QTest::newRow("a line finished by the next chunk") << QByteArrayList { "STAT pa", "ckets=1\nRE", "ADY\n" }
                                                       << QStringList { "STAT packets=1", "READY" };
    QTest::newRow("no line feed, no line yet") << QByteArrayList { "READY" } << QStringList {};
    // The second line feed ends an empty line, which is reported as an empty string and not
    // skipped.
    QTest::newRow("blanks and carriage returns trimmed") << QByteArrayList { "  READY\r\n\n" }
                                                         << QStringList { "READY", "" };
    // The two bytes of "ã" arrive in different chunks. Decoding chunk by chunk would spoil the
    // letter, so bytes have to be joined before they become text.
    QTest::newRow("UTF-8 split between chunks") << QByteArrayList { "falha em S\xc3", "\xa3o Paulo\n" }
                                                << QStringList { QString::fromUtf8("falha em São Paulo") };
    // The line feed does not count towards the limit: exactly MaxLineBytes bytes before it still
    // pass.
    QTest::newRow("a line at the limit is kept") << QByteArrayList { atLimit + "\nREADY\n" }
                                                 << QStringList { QString::fromLatin1(atLimit), "READY" };
    QTest::newRow("a line over the limit is dropped")
        << QByteArrayList { overLimit + "\nREADY\n" } << QStringList { "READY" };
    // The "READY" here is the tail of the overlong line, since no line feed came before it. It
    // must be dropped with the rest, and reading resumes at "STAT b=2".
    QTest::newRow("a line over the limit across chunks is dropped whole")
        << QByteArrayList { "STAT ", overLimit, overLimit, "READY\n", "STAT b=2\n" } << QStringList { "STAT b=2" };
}

void CapturePiecesTest::outputLines()
{
    QFETCH(QByteArrayList, chunks);
    QFETCH(QStringList, lines);

    // One object takes all chunks of a row, because the unfinished line is kept between calls.
    HelperOutputLines output;
    QStringList taken;
    for (const QByteArray& chunk : chunks)
        taken << output.take(chunk);
    QCOMPARE(taken, lines);
}

// A sluicer that never ends its line must not make the application hold its
// whole output: after the limit only the next line counts.
void CapturePiecesTest::outputLinesHoldNoMoreThanOneLine()
{
    HelperOutputLines output;
    const QByteArray megabyte(1024 * 1024, 'z');
    for (int i = 0; i < 16; ++i)
        QVERIFY(output.take(megabyte).isEmpty());
    // "tail" still belongs to the 16 MiB line and goes with it.
    QCOMPARE(output.take("tail\nREADY\n"), QStringList { "READY" });
    output.take("half");
    // Without clear() the kept "half" would join the next chunk and give "halfREADY".
    output.clear();
    QCOMPARE(output.take("READY\n"), QStringList { "READY" });
}

void CapturePiecesTest::tcpNote_data()
{
    QTest::addColumn<qint64>("direct");
    QTest::addColumn<qint64>("relayed");
    QTest::addColumn<qint64>("failed");
    QTest::addColumn<qint64>("reset");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("warning");

    const QString stayDirect = QString::fromUtf8(
        "O jogo já estava conectado quando o túnel ligou, e essa conexão continua direta. Volte à tela de login do "
        "jogo e entre de novo para ele passar pela rota.");
    const QString reset = QString::fromUtf8(
        "A conexão antiga do jogo foi encerrada para ele entrar na rota. Entre de novo no jogo: a nova conexão já "
        "passa pela rota.");
    const QString unreached = QString::fromUtf8(
        "As conexões do jogo não chegaram ao relay. Confira se o firewall libera o Quorvel e tente outra rota.");
    // The LL suffix matters: QTest checks each value against its column's type, and a plain 0 is
    // an int, not a qint64.
    QTest::newRow("nothing to say") << 0LL << 0LL << 0LL << 0LL << QString() << false;
    // One connection left direct is enough for the warning, even though another is relayed.
    QTest::newRow("relayed and direct") << 1LL << 1LL << 0LL << 0LL << stayDirect << true;
    // With something relayed and nothing direct, the 3 failed and 2 reset connections go
    // unmentioned. A count of 1 takes the singular wording.
    QTest::newRow("one relayed") << 0LL << 1LL << 3LL << 2LL
                                 << QString::fromUtf8("O jogo está conectado pela rota (1 conexão TCP).") << false;
    QTest::newRow("two relayed") << 0LL << 2LL << 0LL << 0LL
                                 << QString::fromUtf8("O jogo está conectado pela rota (2 conexões TCP).") << false;
    // Failures count once nothing is relayed, and then come before both direct and reset
    // connections.
    QTest::newRow("failed outranks direct") << 4LL << 0LL << 1LL << 1LL << unreached << true;
    QTest::newRow("direct only") << 2LL << 0LL << 0LL << 1LL << stayDirect << true;
    QTest::newRow("reset only") << 0LL << 0LL << 0LL << 1LL << reset << true;
}

void CapturePiecesTest::tcpNote()
{
    QFETCH(qint64, direct);
    QFETCH(qint64, relayed);
    QFETCH(qint64, failed);
    QFETCH(qint64, reset);
    QFETCH(QString, text);
    QFETCH(bool, warning);

    // Two steps: tcpNoteKind ranks the four counters, then tcpNote words the result, using the
    // relayed count for the number in the text.
    const CaptureTexts::Note note = CaptureTexts::tcpNote(tcpNoteKind(direct, relayed, failed, reset), relayed);
    QCOMPARE(note.text, text);
    QCOMPARE(note.isWarning, warning);
}

void CapturePiecesTest::locateSluicer_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("found");

    QTest::newRow("bin wins") << QStringList { "bin/sluicer", "sluicer" } << "bin/sluicer";
    QTest::newRow("the folder itself") << QStringList { "sluicer" } << "sluicer";
    // The trailing slash makes locateSluicer() create a folder. It must be passed over so that the
    // search goes on to the second place.
    QTest::newRow("a folder named sluicer is none") << QStringList { "bin/sluicer/", "sluicer" } << "sluicer";
    QTest::newRow("none") << QStringList { "bin/other" } << QString();
}

void CapturePiecesTest::locateSluicer()
{
    QFETCH(QStringList, files);
    QFETCH(QString, found);

    QTemporaryDir folder;
    QDir root(folder.path());
    for (const QString& file : files) {
        // Opening a QFile for writing does not create missing folders, so "bin" has to exist
        // first.
        root.mkpath(QFileInfo(root.filePath(file)).path());
        if (file.endsWith(QLatin1Char('/'))) {
            root.mkpath(file);
            continue;
        }
        QFile created(root.filePath(file));
        QVERIFY(created.open(QIODevice::WriteOnly));
    }
    // Through a link to the folder: the answer is the canonical path.
    const QString link = folder.filePath(QStringLiteral("via-link"));
    QVERIFY(QFile::link(folder.path(), link));
    // The empty case is kept apart because filePath() of an empty name gives the folder itself,
    // not an empty path.
    const QString expected = found.isEmpty() ? QString() : QFileInfo(root.filePath(found)).canonicalFilePath();
    // The leading colons reach the free function; without them the name would mean this test
    // method.
    QCOMPARE(::locateSluicer(link), expected);
}

QTEST_GUILESS_MAIN(CapturePiecesTest)
#include "tst_capturepieces.moc"
