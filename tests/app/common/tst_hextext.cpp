// Hex text of session ids, keys and pipe names, and the random bytes behind
// the pipe name and the stream nonces.
#include "common/HexText.h"
#include "common/RandomBytes.h"

#include <QtTest>

#include <array>

class HexTextTest : public QObject {
    Q_OBJECT

private slots:
    void lowerCaseDigits_data();
    void lowerCaseDigits();
    void decodesExactLengthOnly_data();
    void decodesExactLengthOnly();
    void randomBytesFillLongBuffers();
};

void HexTextTest::lowerCaseDigits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("hex");

    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("high nibble first") << QByteArray("\x00\x9f\xff", 3) << "009fff";
    QTest::newRow("every nibble") << QByteArray("\x01\x23\x45\x67\x89\xab\xcd\xef", 8) << "0123456789abcdef";
    QTest::newRow("high bit set") << QByteArray("\x80\x7f", 2) << "807f";
}

void HexTextTest::lowerCaseDigits()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, hex);
    QCOMPARE(toHexLower(bytes), hex);

    QByteArray line("key=");
    appendHexLower(line, bytes);
    QCOMPARE(line, "key=" + hex.toLatin1());
    // Round trip through the decoder, which reads either case.
    QCOMPARE(bytesFromHex(hex.toUpper(), bytes.size()), std::optional<QByteArray>(bytes));
}

void HexTextTest::decodesExactLengthOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("byteCount");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("mixed case") << "aBcD0123" << 4 << true;
    QTest::newRow("one digit short") << "abcd012" << 4 << false;
    QTest::newRow("one digit long") << "abcd01234" << 4 << false;
    QTest::newRow("letter past f") << "abcd012g" << 4 << false;
    QTest::newRow("blank inside") << "abcd 123" << 4 << false;
    QTest::newRow("sign") << "+bcd0123" << 4 << false;
    QTest::newRow("non-ASCII digit") << QStringLiteral("abcd012\u0663") << 4 << false;
    QTest::newRow("nothing for nothing") << "" << 0 << true;
}

void HexTextTest::decodesExactLengthOnly()
{
    QFETCH(QString, text);
    QFETCH(int, byteCount);
    QFETCH(bool, accepted);
    const auto bytes = bytesFromHex(text, byteCount);
    QCOMPARE(bytes.has_value(), accepted);
    if (accepted)
        QCOMPARE(toHexLower(*bytes), text.toLower());
}

void HexTextTest::randomBytesFillLongBuffers()
{
    // Longer than one kernel request may deliver, with a guard on each side.
    std::array<unsigned char, 1002> first{};
    std::array<unsigned char, 1002> second{};
    QVERIFY(randomBytes(first.data() + 1, 1000));
    QVERIFY(randomBytes(second.data() + 1, 1000));
    QCOMPARE(first.front(), 0);
    QCOMPARE(first.back(), 0);
    QVERIFY(first != second);
    // No run of 64 zero bytes anywhere, so the tail was written too.
    const QByteArray written(reinterpret_cast<const char*>(first.data() + 1), 1000);
    QVERIFY(!written.contains(QByteArray(64, '\0')));
    QVERIFY(randomBytes(nullptr, 0));
}

QTEST_APPLESS_MAIN(HexTextTest)
#include "tst_hextext.moc"
