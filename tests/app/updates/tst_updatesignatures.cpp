// The signature routines: strict base64url, the key form, ECDSA P-256 against
// vectors signed by the Python signer, and the thumbprint list.
#include "ManifestSigner.h"
#include "updates/UpdateSignatures.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Runs the decoders, the ECDSA check and the signer queries of UpdateSignatures.h on fixed inputs
// and compares the results. The decoding and vector tests take their rows from a companion data
// function, while the others build their input in place. ManifestSigner supplies the public key
// and the path of the vector file, so the build under test must pin that same key. The decoders
// report a refusal as empty bytes, which is why many rows expect an empty array.
class UpdateSignaturesTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls a slot named with _data before its namesake, then runs the namesake once per
    // row, so the two names must stay in step.
    void base64Url_data();
    void base64Url();
    void manifestKeyForm_data();
    void manifestKeyForm();
    void buildPinsTheTestKey();
    void ecdsaVectors_data();
    void ecdsaVectors();
    void thumbprints();
    void linuxFilesAreUnsigned();
};

void UpdateSignaturesTest::base64Url_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // The bytes fb ff fb encode to "-__7", so the text holds both characters special to base64url,
    // and the plus and slash rows below really change it. 64 bytes make 21 groups of three and one
    // byte over: 84 + 2 = 86 characters.
    const QByteArray sixtyFour = QByteArray::fromHex(QByteArray("fbff").repeated(32));
    const QString plain = QString::fromLatin1(sixtyFour.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    QTest::newRow("86 characters") << plain << sixtyFour;
    QTest::newRow("with padding") << plain + QStringLiteral("==") << sixtyFour;
    QTest::newRow("white space around") << QStringLiteral(" \t") + plain + QStringLiteral("\n") << sixtyFour;
    QTest::newRow("plus") << QString(plain).replace(QLatin1Char('-'), QLatin1Char('+')) << QByteArray();
    QTest::newRow("slash") << QString(plain).replace(QLatin1Char('_'), QLatin1Char('/')) << QByteArray();
    QTest::newRow("space inside") << plain.left(10) + QLatin1Char(' ') + plain.mid(10) << QByteArray();
    QTest::newRow("padding inside") << QStringLiteral("AA==AAAA") << QByteArray();
    // 86 characters need two pads to reach a multiple of four; one gives 87.
    QTest::newRow("one pad, wrong length") << plain + QStringLiteral("=") << QByteArray();
    QTest::newRow("three pads") << QStringLiteral("AA===") << QByteArray();
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("not Latin-1") << QStringLiteral("AAé") << QByteArray();
    // Three characters carry 18 bits: 0, 16 and 8 give 01 02 and two spare zero bits.
    QTest::newRow("short text") << QStringLiteral("AQI") << QByteArray("\x01\x02");
}

void UpdateSignaturesTest::base64Url()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(decodeBase64Url(text), bytes);
}

void UpdateSignaturesTest::manifestKeyForm_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");

    const QByteArray point = QByteArray::fromBase64(ManifestSigner::publicKeyText());
    QTest::newRow("uncompressed point") << point.toBase64() << true;
    QTest::newRow("64 bytes") << point.mid(1).toBase64() << false;
    // Only the first byte differs from the accepted row; the length is unchanged, so this tests
    // the prefix alone.
    QTest::newRow("compressed prefix") << (QByteArray("\x02") + point.mid(1)).toBase64() << false;
    QTest::newRow("not base64") << QByteArray("!!!!") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void UpdateSignaturesTest::manifestKeyForm()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, accepted);
    const QByteArray key = decodeManifestKey(text);
    QCOMPARE(!key.isEmpty(), accepted);
    if (accepted)
        QCOMPARE(key.size(), 65);
}

void UpdateSignaturesTest::buildPinsTheTestKey()
{
    // Two empty arrays compare equal, so without this check a missing key could pass the
    // comparison below.
    QVERIFY(!ManifestSigner::publicKeyText().isEmpty());
    QCOMPARE(pinnedManifestKey(), QByteArray::fromBase64(ManifestSigner::publicKeyText()));
}

void UpdateSignaturesTest::ecdsaVectors_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<bool>("valid");

    QFile file(ManifestSigner::vectorsFile());
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QJsonArray cases = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("cases")).toArray();
    // Malformed JSON or a missing "cases" also ends up as an empty array here, and must fail
    // rather than leave no vectors to run.
    QVERIFY(!cases.isEmpty());
    for (const QJsonValue& value : cases) {
        const QJsonObject item = value.toObject();
        // The signature stays text so that the test itself sends it through decodeBase64Url(). A
        // case without "valid" reads as false.
        QTest::newRow(qPrintable(item.value(QStringLiteral("name")).toString()))
            << QByteArray::fromBase64(item.value(QStringLiteral("key")).toString().toLatin1())
            << QByteArray::fromBase64(item.value(QStringLiteral("data")).toString().toLatin1())
            << item.value(QStringLiteral("signature")).toString() << item.value(QStringLiteral("valid")).toBool();
    }
}

void UpdateSignaturesTest::ecdsaVectors()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, data);
    QFETCH(QString, signature);
    QFETCH(bool, valid);
    QCOMPARE(verifyEcdsaP256(key, data, decodeBase64Url(signature)), valid);
}

void UpdateSignaturesTest::thumbprints()
{
    const QString a = QStringLiteral("ab").repeated(20);
    const QString b = QStringLiteral("0f").repeated(20);
    // Semicolon, comma and spaces all separate entries. "abc" is too short and the last entry has
    // 41 digits, so only the two of 40 remain, in upper case and in their order.
    QCOMPARE(parseSignerThumbprints(a + QStringLiteral(";  ") + b + QStringLiteral(",abc ") + a + QStringLiteral("0")),
             (QStringList{a.toUpper(), b.toUpper()}));
    QVERIFY(allowedSignerThumbprints().isEmpty());
}

void UpdateSignaturesTest::linuxFilesAreUnsigned()
{
    // The running test program serves as the unsigned file.
    const SignerInfo signer = authenticodeSigner(QCoreApplication::applicationFilePath());
    QVERIFY(!signer.trusted);
    QVERIFY(signer.signerName.isEmpty());
    QVERIFY(signer.thumbprint.isEmpty());
}

// Creates the QCoreApplication that applicationFilePath() relies on, without needing a display.
QTEST_GUILESS_MAIN(UpdateSignaturesTest)
#include "tst_updatesignatures.moc"
