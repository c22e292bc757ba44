#include "TranslationFiles.h"

#include <QList>
#include <QRegularExpression>
#include <QtTest>

// A player on this build sees no text that sends them to another system:
// neither its name nor its drivers, settings store, folders or programs. The
// source texts (Portuguese) and both translations are read from the
// translation files, which hold every text the program shows.

namespace {

// What names the other system, as it would appear in a shown text.
const QList<QRegularExpression>& foreignNames()
{
    static const QList<QRegularExpression> patterns{
        QRegularExpression(QStringLiteral("\\bWindows\\b")),
        QRegularExpression(QStringLiteral("WinDivert"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("Packet Filter"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("\\bNDIS\\b")),
        QRegularExpression(QStringLiteral("\\bRegistry\\b|regedit|HKEY_"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("%[A-Za-z_]+%")),
        QRegularExpression(QStringLiteral("AppData"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("\\.(exe|dll)\\b"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("\\b[A-Za-z]:\\\\")),
        QRegularExpression(QStringLiteral("PowerShell|\\bUAC\\b"), QRegularExpression::CaseInsensitiveOption),
        // its gaming overlay and recorder, its graphics layer, its temporary
        // folder and its power plans, as the boost once named them
        QRegularExpression(QStringLiteral("\\b(Xbox|Game Bar|Game DVR|DirectX|Direct3D|D3D|LocalLow)\\b"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("\\b(Pasta Temp|Temp folder|Carpeta Temp)\\b")),
        QRegularExpression(QStringLiteral("Alto desempenho|High performance plan|Plan Alto rendimiento|Ultimate Performance"),
                           QRegularExpression::CaseInsensitiveOption),
    };
    return patterns;
}

QString foreignName(const QString& text)
{
    for (const QRegularExpression& pattern : foreignNames()) {
        const QRegularExpressionMatch match = pattern.match(text);
        if (match.hasMatch())
            return match.captured();
    }
    return {};
}

} // namespace

class TestLinuxWording : public QObject {
    Q_OBJECT

private slots:
    void patternsCatchTheOtherSystem_data();
    void patternsCatchTheOtherSystem();
    void noShownTextNamesTheOtherSystem_data();
    void noShownTextNamesTheOtherSystem();
};

// The net is only as good as its patterns: each known way of naming the
// other system is caught, and the words this build uses are not.
void TestLinuxWording::patternsCatchTheOtherSystem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("caught");

    QTest::newRow("system") << QStringLiteral("Iniciar com o Windows") << true;
    QTest::newRow("driver") << QStringLiteral("Driver de captura (windivert) encontrado.") << true;
    QTest::newRow("packet filter") << QStringLiteral("O Windows Packet Filter falhou") << true;
    QTest::newRow("ndis") << QStringLiteral("o driver NDIS") << true;
    QTest::newRow("registry") << QStringLiteral("stored in the registry") << true;
    QTest::newRow("temp variable") << QStringLiteral("arquivos em %TEMP%") << true;
    QTest::newRow("app data") << QStringLiteral("a pasta AppData\\Local") << true;
    QTest::newRow("program") << QStringLiteral("rode o Quorvel.exe") << true;
    QTest::newRow("drive path") << QStringLiteral("em C:\\Program Files") << true;
    QTest::newRow("prompt") << QStringLiteral("confirme o UAC") << true;
    QTest::newRow("recorder") << QStringLiteral("Turn off Xbox Game Bar recording") << true;
    QTest::newRow("temp folder") << QString::fromUtf8("Pasta Temp do usu\u00e1rio (arquivos com mais de 24 h)") << true;
    QTest::newRow("shader caches") << QStringLiteral("DirectX, NVIDIA, AMD and Intel") << true;
    QTest::newRow("power plan") << QStringLiteral("High performance plan") << true;
    QTest::newRow("linux refusal") << QStringLiteral("Linux refused") << false;
    QTest::newRow("tmp") << QStringLiteral("Your files in /tmp older than 24 h") << false;
    QTest::newRow("game mode") << QStringLiteral("Game mode (GameMode)") << false;
    QTest::newRow("lower-case windows") << QStringLiteral("Close the other windows first.") << false;
    QTest::newRow("registration") << QStringLiteral("No se pudo completar el registro.") << false;
    QTest::newRow("netfilter") << QStringLiteral("Camada de captura (filas do netfilter) encontrada.") << false;
    QTest::newRow("percent") << QStringLiteral("Perda de 5% e 10%") << false;
}

void TestLinuxWording::patternsCatchTheOtherSystem()
{
    QFETCH(QString, text);
    QFETCH(bool, caught);
    QCOMPARE(!foreignName(text).isEmpty(), caught);
}

// Each file holds the Portuguese sources beside its own language.
void TestLinuxWording::noShownTextNamesTheOtherSystem_data()
{
    QTest::addColumn<QString>("file");

    QTest::newRow("english") << QStringLiteral("quorvel_en.ts");
    QTest::newRow("spanish") << QStringLiteral("quorvel_es.ts");
}

void TestLinuxWording::noShownTextNamesTheOtherSystem()
{
    QFETCH(QString, file);
    const QList<translationfiles::Message> messages = translationfiles::read(QStringLiteral(TS_DIR "/") + file);
    QVERIFY2(!messages.isEmpty(), qPrintable(file + QStringLiteral(" could not be read")));

    QStringList found;
    for (const translationfiles::Message& message : messages) {
        for (const QString& text : {message.source, message.translation}) {
            const QString name = foreignName(text);
            if (!name.isEmpty())
                found << QStringLiteral("[%1] \"%2\" names %3").arg(message.context, text, name);
        }
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestLinuxWording)

#include "tst_linuxwording.moc"
