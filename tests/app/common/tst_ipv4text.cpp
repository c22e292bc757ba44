// Dotted IPv4 text: which texts pass, and the canonical form that every
// accepted text travels on in, since "010" would be read as octal downstream.
#include "common/Ipv4Text.h"

#include <QtTest>

// Each _data slot fills the table that the slot of the same name reads, one run per row. The first
// pair covers the strict functions, isDottedIPv4 and canonicalIPv4; the second covers
// canonicalHost, which passes on text that those two refuse.
class Ipv4TextTest : public QObject {
    Q_OBJECT

private slots:
    void dottedText_data();
    void dottedText();
    void hostsKeepNamesAndCanonicaliseAddresses_data();
    void hostsKeepNamesAndCanonicaliseAddresses();
};

void Ipv4TextTest::dottedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("canonical"); // empty: refused

    QTest::newRow("plain") << "192.168.0.1" << "192.168.0.1";
    // Read as octal, 010 would be 8; the expected 10 pins the decimal reading.
    QTest::newRow("leading zero is decimal") << "010.0.0.1" << "10.0.0.1";
    QTest::newRow("zeros everywhere") << "000.00.0.001" << "0.0.0.1";
    QTest::newRow("largest octets") << "255.255.255.255" << "255.255.255.255";
    QTest::newRow("three-digit zero-padded 255") << "255.025.5.1" << "255.25.5.1";
    QTest::newRow("octet 256") << "256.1.1.1" << "";
    QTest::newRow("last octet 256") << "1.1.1.256" << "";
    QTest::newRow("three parts") << "1.2.3" << "";
    QTest::newRow("five parts") << "1.2.3.4.5" << "";
    QTest::newRow("trailing dot") << "1.2.3.4." << "";
    QTest::newRow("leading dot") << ".1.2.3.4" << "";
    QTest::newRow("empty part") << "1..2.3" << "";
    QTest::newRow("leading space") << " 1.2.3.4" << "";
    QTest::newRow("trailing space") << "1.2.3.4 " << "";
    QTest::newRow("minus sign") << "1.-2.3.4" << "";
    QTest::newRow("plus sign") << "1.+2.3.4" << "";
    // The value 1 is in range, but an octet may have at most three digits, so this is refused
    // while 000 above passes.
    QTest::newRow("four digits of zero") << "0001.2.3.4" << "";
    QTest::newRow("hex part") << "0x1.2.3.4" << "";
    QTest::newRow("letters") << "a.b.c.d" << "";
    // U+0664 is a digit to Unicode, so a check built on QChar::isDigit would let it through.
    QTest::newRow("non-ASCII digit") << QStringLiteral("1.2.3.\u0664") << "";
    QTest::newRow("with port") << "1.2.3.4:80" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("host name") << "relay.example.net" << "";
}

void Ipv4TextTest::dottedText()
{
    QFETCH(QString, text);
    QFETCH(QString, canonical);
    // An empty canonical column stands for refusal, so isDottedIPv4 must say no exactly where
    // canonicalIPv4 returns an empty string.
    QCOMPARE(isDottedIPv4(text), !canonical.isEmpty());
    QCOMPARE(canonicalIPv4(text), canonical);
    if (!canonical.isEmpty()) {
        QVERIFY(isDottedIPv4(canonical));
        QCOMPARE(canonicalIPv4(canonical), canonical);
    }
}

void Ipv4TextTest::hostsKeepNamesAndCanonicaliseAddresses_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("expected");

    QTest::newRow("address with zeros") << "010.001.000.099" << "10.1.0.99";
    QTest::newRow("name") << "relay-3.example.net" << "relay-3.example.net";
    // canonicalIPv4 gives an empty string for this text, while canonicalHost hands it back
    // unchanged, so a non-empty result does not prove a valid address.
    QTest::newRow("short address stays for a later check") << "1.2.3" << "1.2.3";
    QTest::newRow("empty") << "" << "";
}

void Ipv4TextTest::hostsKeepNamesAndCanonicaliseAddresses()
{
    QFETCH(QString, host);
    QFETCH(QString, expected);
    QCOMPARE(canonicalHost(host), expected);
}

QTEST_APPLESS_MAIN(Ipv4TextTest)
#include "tst_ipv4text.moc"
