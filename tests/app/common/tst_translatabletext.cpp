// A text kept as its source and arguments: filled once, in order, and read in
// the language in force at each read.
#include "common/TranslatableText.h"

#include "ShippedLanguage.h"

#include <QtTest>

// The filled pair checks how markers take their arguments, the next slot how one kept value
// follows a language switch, and the last what makes two values equal or empty.
class TranslatableTextTest : public QObject {
    Q_OBJECT

private slots:
    void filled_data();
    void filled();
    void readsInTheLanguageInForce();
    void sameTextSameValue();

private:
    // Held by the test object and not by a slot, so it outlives every text the slots create.
    ShippedLanguage m_language;
};

void TranslatableTextTest::filled_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("text");

    QTest::newRow("no marker") << "O túnel foi encerrado." << QStringList() << QStringLiteral("O túnel foi encerrado.");
    QTest::newRow("one") << "O túnel caiu (código %1)." << QStringList{"4"} << QStringLiteral("O túnel caiu (código 4).");
    // A marker picks its argument by number, not by position: %2 comes first here and still takes
    // "b".
    QTest::newRow("in the text's order") << "%2 antes de %1" << QStringList{"a", "b"} << "b antes de a";
    // A reason from outside that holds a marker of its own stays as it came.
    QTest::newRow("an argument holding a marker") << "falhou (%1) em %2" << QStringList{"%2%1", "x"}
                                                  << "falhou (%2%1) em x";
    // With one argument there is nothing for %2, so it stays in the text as written.
    QTest::newRow("a marker without its argument") << "%1 e %2" << QStringList{"a"} << "a e %2";
    QTest::newRow("a percent that is no marker") << "100% (%1)" << QStringList{"a"} << "100% (a)";
    // The marker must be read as ten: taken as %1 followed by a 0, the result would be "10-1".
    QTest::newRow("ten arguments") << "%10-%1" << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "dez"}
                                   << "dez-1";
}

void TranslatableTextTest::filled()
{
    QFETCH(QString, source);
    QFETCH(QStringList, arguments);
    QFETCH(QString, text);
    // A named local keeps the pointer from constData() valid until the last read of kept; a
    // temporary's buffer would be gone after the constructor's statement.
    const QByteArray bytes = source.toUtf8();
    const TranslatableText kept("Nenhum", bytes.constData(), arguments);
    QCOMPARE(kept.text(), text);
    QVERIFY(!kept.isEmpty());
}

void TranslatableTextTest::readsInTheLanguageInForce()
{
    // Both values are built once, before any switch, so the differing results below can only come
    // from a lookup made at each text() call.
    const TranslatableText reason("CaptureController", "O túnel caiu (código %1).", {QStringLiteral("4")});
    const TranslatableText outside = TranslatableText::verbatim(QStringLiteral("Error getting authority"));
    QVERIFY(m_language.use(QStringLiteral("en")));
    QCOMPARE(reason.text(), QStringLiteral("The tunnel went down (code 4)."));
    QCOMPARE(outside.text(), QStringLiteral("Error getting authority"));
    QVERIFY(m_language.use(QStringLiteral("es")));
    QCOMPARE(reason.text(), QStringLiteral("El túnel se cayó (código 4)."));
    // Portuguese is the language of the source text, so after two translations the reading must
    // return to the source wording.
    QVERIFY(m_language.use(QStringLiteral("pt")));
    QCOMPARE(reason.text(), QStringLiteral("O túnel caiu (código 4)."));
}

void TranslatableTextTest::sameTextSameValue()
{
    // One pointer serves the comparisons that use it, so those values differ by argument or
    // context alone.
    const char* const source = "O túnel caiu (código %1).";
    QCOMPARE(TranslatableText("CaptureController", source, {"4"}), TranslatableText("CaptureController", source, {"4"}));
    QVERIFY(TranslatableText("CaptureController", source, {"4"}) != TranslatableText("CaptureController", source, {"5"}));
    QVERIFY(TranslatableText("CaptureController", source) != TranslatableText("HelperWatch", source));
    // The same word differs by kind: verbatim text stays fixed, while the other may change with
    // the language.
    QVERIFY(TranslatableText::verbatim(QStringLiteral("x")) != TranslatableText("CaptureController", "x"));
    QVERIFY(TranslatableText().isEmpty());
    QVERIFY(TranslatableText::verbatim(QString()).isEmpty());
    QCOMPARE(TranslatableText(), TranslatableText::verbatim(QString()));
}

QTEST_GUILESS_MAIN(TranslatableTextTest)
#include "tst_translatabletext.moc"
