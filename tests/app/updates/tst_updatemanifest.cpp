// Manifests as the update check reads them: the signed body, the fields of an
// accepted manifest, version numbers, allowed addresses and installer names.
#include "ManifestSigner.h"
#include "updates/SignedManifest.h"
#include "updates/UpdateController.h"
#include "updates/UpdateSignatures.h"
#include "updates/VersionNumber.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

// The version 9.0.1 is repeated in two other places: the row that swaps it for 9.0.2 and the check
// in signedBody() on the accepted manifest. Change all of them together. The hash argument is "ab"
// 32 times, so 64 hexadecimal characters.
const QByteArray GoodText = ManifestSigner::manifestText(QStringLiteral("9.0.1"), QStringLiteral("https://h.example/i"),
                                                         QByteArray("ab").repeated(32));

// Because the manifest travels as a string value, its own quotes come out here as \", a form the
// "escaped otherwise" row searches for.
QByteArray body(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// Qt Test runs each private slot as a test and first calls the slot of the same name plus _data to
// fill its table. The column names are matched as text at run time, so a renamed column must also
// be renamed in the QFETCH or QTEST that reads it.
class UpdateManifestTest : public QObject {
    Q_OBJECT

private slots:
    void signedBody_data();
    void signedBody();
    void offerFields_data();
    void offerFields();
    void versions_data();
    void versions();
    void allowedUrls_data();
    void allowedUrls();
    void installerNames_data();
    void installerNames();
};

void UpdateManifestTest::signedBody_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("error");

    // One real signature over GoodText serves most rows, so each refused row differs from the
    // accepted one in a single respect. If signing yields nothing, the QVERIFY leaves before any
    // row is added.
    const QString signature = ManifestSigner::sign(GoodText);
    QVERIFY(!signature.isEmpty());
    const QByteArray key = pinnedManifestKey();
    const QString unsignedText = QStringLiteral("Manifesto de atualização sem assinatura. Nada foi instalado.");
    const QString mismatch = QStringLiteral("A assinatura do manifesto de atualização não confere. Nada foi instalado.");
    const QJsonObject good{{QStringLiteral("manifest"), QString::fromUtf8(GoodText)},
                           {QStringLiteral("signature"), signature}};

    // An empty error column means the body must be accepted; any other value is the exact message
    // expected with the refusal.
    QTest::newRow("good") << body(good) << key << QString();
    // The same decoded text, escaped another way inside the JSON string.
    QByteArray escaped = body(good);
    escaped.replace("\\\"version\\\"", "\\\"\\u0076ersion\\\"");
    // Guards against the replacement finding nothing, which would turn this row into a silent copy
    // of "good".
    QVERIFY(escaped != body(good));
    QTest::newRow("escaped otherwise") << escaped << key << QString();
    QTest::newRow("not JSON") << QByteArray("<html>") << key << unsignedText;
    QTest::newRow("JSON array") << QByteArray("[1]") << key << unsignedText;
    // The signature is present, but a manifest given as a nested object has no exact text to
    // verify, so it counts as unsigned.
    QTest::newRow("manifest not a string")
        << body({{QStringLiteral("manifest"), QJsonObject{{QStringLiteral("version"), QStringLiteral("9")}}},
                 {QStringLiteral("signature"), signature}})
        << key << unsignedText;
    QJsonObject changed = good;
    // The new version keeps the length and the JSON valid, so only the signature, which still
    // covers 9.0.1, can reveal the change.
    changed.insert(QStringLiteral("manifest"), QString::fromUtf8(GoodText).replace(QStringLiteral("9.0.1"), QStringLiteral("9.0.2")));
    QTest::newRow("one character changed") << body(changed) << key << mismatch;
    QJsonObject noSignature = good;
    noSignature.remove(QStringLiteral("signature"));
    // With the manifest text in place, a missing signature is reported as a mismatch and not as an
    // unsigned manifest. The numeric signature below gets the same answer.
    QTest::newRow("no signature") << body(noSignature) << key << mismatch;
    QJsonObject numberSignature = good;
    numberSignature.insert(QStringLiteral("signature"), 5);
    QTest::newRow("signature not text") << body(numberSignature) << key << mismatch;
    QJsonObject plusSlash = good;
    // The appended +/ makes sure that characters of the standard Base64 alphabet occur even when
    // this signature happens to contain neither - nor _.
    plusSlash.insert(QStringLiteral("signature"), QString(signature).replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/')) + QStringLiteral("+/"));
    QTest::newRow("standard alphabet") << body(plusSlash) << key << mismatch;
    // Without a key the correctly signed body is still refused: an empty key must not switch the
    // check off.
    QTest::newRow("no pinned key") << body(good) << QByteArray() << mismatch;
    QTest::newRow("malformed key") << body(good) << key.left(64) << mismatch;
    // This text is truly signed, so it gets past the signature check and is refused for its shape,
    // with a third message of its own.
    const QByteArray arrayText = "[\"version\"]";
    QTest::newRow("signed text not an object")
        << body({{QStringLiteral("manifest"), QString::fromUtf8(arrayText)},
                 {QStringLiteral("signature"), ManifestSigner::sign(arrayText)}})
        << key << QStringLiteral("Manifesto de atualização inválido.");
}

// The failure text is compared on acceptance too, so parseSignedManifest() must leave it empty
// when it succeeds. Messages are compared word for word, so rewording one means editing the table.
void UpdateManifestTest::signedBody()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, key);
    QFETCH(QString, error);
    QJsonObject manifest;
    TranslatableText failure;
    const bool accepted = parseSignedManifest(body, key, manifest, failure);
    QCOMPARE(accepted, error.isEmpty());
    QCOMPARE(failure.text(), error);
    if (accepted)
        QCOMPARE(manifest.value(QStringLiteral("version")).toString(), QStringLiteral("9.0.1"));
}

void UpdateManifestTest::offerFields_data()
{
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QByteArray>("sha256");
    QTest::addColumn<bool>("usableHash");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<bool>("mandatory");
    QTest::addColumn<qint64>("size");

    const QByteArray hash = QByteArray("a1").repeated(32);
    // Version and hash lose their surrounding spaces and the hash is lowered to a1a1..., while the
    // notes keep theirs. The size 12.9 is cut to 12, not rounded to 13.
    QTest::newRow("trimmed, upper-case hash")
        << QByteArray(R"({"version":" 1.2.3 ","url":" https://x/ ","sha256":" )" + hash.toUpper() + R"( ","notes":" n ","mandatory":true,"size":12.9})")
        << QStringLiteral("1.2.3") << hash << true << QStringLiteral(" n ") << true << qint64(12);
    // A hash of the wrong length is kept as it was read; only hasUsableHash() turns false. The
    // next two rows expect the same of 65 characters and of 64 that end in zz.
    QTest::newRow("63 characters") << QByteArray(R"({"version":"1","sha256":")" + hash.left(63) + R"("})")
                                   << QStringLiteral("1") << hash.left(63) << false << QString() << false << qint64(0);
    QTest::newRow("65 characters") << QByteArray(R"({"version":"1","sha256":")" + hash + R"(a"})")
                                   << QStringLiteral("1") << hash + "a" << false << QString() << false << qint64(0);
    QTest::newRow("not hexadecimal") << QByteArray(R"({"version":"1","sha256":")" + hash.left(62) + R"(zz"})")
                                     << QStringLiteral("1") << hash.left(62) + "zz" << false << QString() << false
                                     << qint64(0);
    // Values of another JSON type are not converted: the string "true" leaves mandatory false, and
    // the string "12" leaves the size at 0.
    QTest::newRow("wrong types")
        << QByteArray(R"({"version":"1","sha256":5,"notes":7,"mandatory":"true","size":"12"})")
        << QStringLiteral("1") << QByteArray() << false << QString() << false << qint64(0);
    // 1e300 does not fit in a qint64, and converting such a double directly is undefined in C++.
    // The expected result is a cap at 9.2e18, a little below the largest qint64.
    QTest::newRow("huge size") << QByteArray(R"({"version":"1","size":1e300})") << QStringLiteral("1") << QByteArray()
                               << false << QString() << false << qint64(9.2e18);
}

// QTEST fetches the named column itself, so only the input needs QFETCH. A typing error in a row's
// JSON would give an empty object and show up as a version mismatch.
void UpdateManifestTest::offerFields()
{
    QFETCH(QByteArray, manifest);
    const UpdateOffer offer = UpdateOffer::fromManifest(QJsonDocument::fromJson(manifest).object());
    QTEST(offer.version, "version");
    QTEST(offer.sha256, "sha256");
    QTEST(offer.hasUsableHash(), "usableHash");
    QTEST(offer.notes, "notes");
    QTEST(offer.mandatory, "mandatory");
    QTEST(offer.size, "size");
}

void UpdateManifestTest::versions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("aEmpty");

    QTest::newRow("equal") << QStringLiteral("0.4.13") << QStringLiteral("0.4.13") << 0 << false;
    QTest::newRow("older") << QStringLiteral("0.4.12") << QStringLiteral("0.4.13") << -1 << false;
    // As text, 0.4.100 would sort before 0.4.13, because 0 comes before 3 at the first difference.
    // As numbers, 100 is greater than 13.
    QTest::newRow("numeric, not text") << QStringLiteral("0.4.100") << QStringLiteral("0.4.13") << 1 << false;
    // When all shared segments are equal, the longer version is newer, even if the extra segment
    // is 0.
    QTest::newRow("extra zero segment") << QStringLiteral("0.4.13.0") << QStringLiteral("0.4.13") << 1 << false;
    QTest::newRow("suffix ignored") << QStringLiteral("1.2.3-beta") << QStringLiteral("1.2.3") << 0 << false;
    // The trailing dot adds no segment; an added zero segment would make the first version newer,
    // as in "extra zero segment".
    QTest::newRow("trailing dot") << QStringLiteral("1.2.") << QStringLiteral("1.2") << 0 << false;
    QTest::newRow("leading zeros") << QStringLiteral("01.002") << QStringLiteral("1.2") << 0 << false;
    // The right-hand segment is the largest unsigned 64-bit value. A parser that clamped to that
    // limit would call the two equal, and one that wrapped around could not rank them reliably.
    QTest::newRow("beyond 64 bits") << QStringLiteral("1.99999999999999999999999") << QStringLiteral("1.18446744073709551615")
                                    << 1 << false;
    // Parsing stops at the letter, so nothing is read and the version is empty. An empty version
    // ranks below 1.0.
    QTest::newRow("letter first") << QStringLiteral("v1.0") << QStringLiteral("1.0") << -1 << true;
    QTest::newRow("white space") << QStringLiteral("  2.0 ") << QStringLiteral("2.0") << 0 << false;
}

// Comparing both ways round checks that the order is symmetric. compare() must return exactly -1,
// 0 or 1, since the values are tested for equality and not just for sign.
void UpdateManifestTest::versions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QFETCH(bool, aEmpty);
    const VersionNumber first = VersionNumber::parse(a);
    const VersionNumber second = VersionNumber::parse(b);
    QCOMPARE(first.isEmpty(), aEmpty);
    QCOMPARE(first.compare(second), order);
    QCOMPARE(second.compare(first), -order);
    QCOMPARE(first.isNewerThan(second), order > 0);
}

void UpdateManifestTest::allowedUrls_data()
{
    QTest::addColumn<QString>("url");
    // When set, `url` is where a reply from this address redirects.
    QTest::addColumn<QString>("redirectedFrom");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("https") << QStringLiteral("https://cdn.example.com/a.exe") << QString() << true;
    QTest::newRow("http to another host") << QStringLiteral("http://cdn.example.com/a.exe") << QString() << false;
    QTest::newRow("http localhost") << QStringLiteral("http://localhost:8080/a") << QString() << true;
    QTest::newRow("http 127.0.0.1") << QStringLiteral("http://127.0.0.1/a") << QString() << true;
    QTest::newRow("http ::1") << QStringLiteral("http://[::1]:9/a") << QString() << true;
    QTest::newRow("http 127.0.0.2") << QStringLiteral("http://127.0.0.2/a") << QString() << false;
    QTest::newRow("user information") << QStringLiteral("https://me@cdn.example.com/a") << QString() << false;
    QTest::newRow("user and password") << QStringLiteral("https://me:pw@cdn.example.com/a") << QString() << false;
    QTest::newRow("ftp") << QStringLiteral("ftp://cdn.example.com/a") << QString() << false;
    QTest::newRow("file") << QStringLiteral("file:///tmp/a") << QString() << false;
    QTest::newRow("no host") << QStringLiteral("https:///a") << QString() << false;
    // QUrl lowers the scheme while parsing, so the check sees https.
    QTest::newRow("upper-case scheme read as lower") << QStringLiteral("HTTPS://cdn.example.com/a") << QString() << true;
    QTest::newRow("empty") << QString() << QString() << false;
    const QString https = QStringLiteral("https://cdn.example.com/a");
    QTest::newRow("redirect from https to https") << QStringLiteral("https://mirror.example.com/a") << https << true;
    QTest::newRow("redirect from http to http, loopback")
        << QStringLiteral("http://127.0.0.1/b") << QStringLiteral("http://localhost/a") << true;
    // The loopback host is allowed over http, but a redirect never leaves https.
    QTest::newRow("redirect from https to http, loopback") << QStringLiteral("http://127.0.0.1/a") << https << false;
    // Staying on https is not enough: the target must also pass the rules for a direct address,
    // and here the user name rules it out.
    QTest::newRow("redirect from https to a refused address")
        << QStringLiteral("https://me@cdn.example.com/a") << https << false;
}

// An empty redirectedFrom selects the check for a direct address; otherwise the pair goes to the
// redirect check, with the old address first.
void UpdateManifestTest::allowedUrls()
{
    QFETCH(QString, url);
    QFETCH(QString, redirectedFrom);
    const QUrl address(url, QUrl::TolerantMode);
    if (redirectedFrom.isEmpty())
        QTEST(UpdateController::isAllowedUrl(address), "allowed");
    else
        QTEST(UpdateController::isAllowedRedirect(QUrl(redirectedFrom), address), "allowed");
}

void UpdateManifestTest::installerNames_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("name");

    QTest::newRow("plain") << QStringLiteral("0.5.0") << QStringLiteral("quorvel_0.5.0_amd64.deb");
    QTest::newRow("kept characters") << QStringLiteral("1.0-rc_2") << QStringLiteral("quorvel_1.0-rc_2_amd64.deb");
    // Each slash becomes one underscore and the dots stay, so no path separator is left and the
    // result is a single file name.
    QTest::newRow("path steps") << QStringLiteral("1.0/../../x") << QStringLiteral("quorvel_1.0_.._.._x_amd64.deb");
    // Replacement is character by character: the line break and the space give two underscores,
    // not one.
    QTest::newRow("line break and space") << QStringLiteral("1.0\n x") << QStringLiteral("quorvel_1.0__x_amd64.deb");
}

void UpdateManifestTest::installerNames()
{
    QFETCH(QString, version);
    QTEST(UpdateController::installerFileName(version), "name");
}

// Starts the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(UpdateManifestTest)
#include "tst_updatemanifest.moc"
