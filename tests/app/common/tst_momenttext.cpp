// A moment is written one way per language, the way its locale writes a
// short date and time, whichever page writes it: the history, the boost's
// frees, the updates' last check and the crash reports all go through here.
#include "common/MomentText.h"

#include <QLocale>
#include <QtTest>

class MomentTextTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void theLanguagesOwnForm_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        // The interface languages' locales, as the language switch sets them.
        QTest::newRow("pt") << QLocale(QLocale::Portuguese, QLocale::Brazil) << "18/12/2026 00:38";
        QTest::newRow("en") << QLocale(QLocale::English, QLocale::UnitedStates) << "12/18/26 12:38 AM";
        QTest::newRow("es") << QLocale(QLocale::Spanish, QLocale::LatinAmerica) << "18/12/26 00:38";
    }
    void theLanguagesOwnForm()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QLocale::setDefault(locale);
        const QDateTime moment(QDate(2026, 12, 18), QTime(0, 38));
        // Qt's short time may put a narrow no-break space before AM.
        QCOMPARE(momentText(moment).replace(QChar(0x202F), QLatin1Char(' ')), text);
        // A moment in another zone is written in local time.
        QCOMPARE(momentText(moment.toUTC()), momentText(moment));
    }

    void noMomentNoText() { QCOMPARE(momentText(QDateTime()), QString()); }
};

QTEST_GUILESS_MAIN(MomentTextTest)
#include "tst_momenttext.moc"
