// The Boost page speaks of this Linux build: no text of its contexts names
// Windows, its drivers, its folders or its settings, neither the Portuguese
// source nor the English or Spanish translation.
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Windows itself, its gaming overlay and its recorder, its graphics layer, its
// folders and environment, the capture drivers, and the power plans by their
// Windows names.
const QRegularExpression WindowsThings(
    QStringLiteral("\\b(Windows|Xbox|Game Bar|Game DVR|DirectX|Direct3D|D3D|AppData|LocalLow|%TEMP%|WinDivert|NDIS"
                   "|Packet Filter|Pasta Temp|Temp folder|Carpeta Temp|Alto desempenho|High performance plan"
                   "|Alto rendimiento|Ultimate Performance|registro do|registry)\\b"),
    QRegularExpression::CaseInsensitiveOption);

// Every source and translation of the context in the file, as "source → translation".
QStringList textsOf(const QString& tsFile, const QString& context)
{
    QFile file(tsFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    QStringList texts;
    QString current;
    QString source;
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            current = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation") && current == context)
            texts << source + QStringLiteral(" \u2192 ") + xml.readElementText();
    }
    return texts;
}

} // namespace

class BoostWordingTest : public QObject {
    Q_OBJECT

private slots:
    void namesNothingOfWindows_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("context");
        for (const char* language : {"en", "es"}) {
            for (const char* context : {"BoostPage", "BoostController", "PcCleaner"})
                QTest::addRow("%s %s", language, context) << language << context;
        }
    }
    void namesNothingOfWindows()
    {
        QFETCH(QString, language);
        QFETCH(QString, context);
        const QStringList texts
            = textsOf(QStringLiteral(QUORVEL_TRANSLATIONS_DIR "/quorvel_%1.ts").arg(language), context);
        // A renamed context would pass with nothing to look at.
        QVERIFY2(!texts.isEmpty(), qPrintable(context + " has no texts"));
        QStringList named;
        for (const QString& text : texts) {
            if (WindowsThings.match(text).hasMatch())
                named << text;
        }
        QVERIFY2(named.isEmpty(), qPrintable(named.join(QStringLiteral("\n"))));
    }

    // The pattern itself, on texts the page used to show and on their Linux forms.
    void thePatternKnowsWindowsWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("names");
        QTest::newRow("recorder") << QStringLiteral("Turn off Xbox Game Bar recording") << true;
        QTest::newRow("refusal") << QStringLiteral("Windows lo rechazó") << true;
        QTest::newRow("temp folder") << QString::fromUtf8("Pasta Temp do usuário (arquivos com mais de 24 h)") << true;
        QTest::newRow("shader caches") << QStringLiteral("DirectX, NVIDIA, AMD and Intel") << true;
        QTest::newRow("power plan") << QStringLiteral("High performance plan") << true;
        QTest::newRow("linux refusal") << QStringLiteral("Linux refused") << false;
        QTest::newRow("tmp") << QStringLiteral("Your files in /tmp older than 24 h") << false;
        QTest::newRow("game mode") << QStringLiteral("Game mode (GameMode)") << false;
        QTest::newRow("window word") << QStringLiteral("the window stays open") << false;
    }
    void thePatternKnowsWindowsWords()
    {
        QFETCH(QString, text);
        QFETCH(bool, names);
        QCOMPARE(WindowsThings.match(text).hasMatch(), names);
    }
};

QTEST_APPLESS_MAIN(BoostWordingTest)
#include "tst_boostwording.moc"
