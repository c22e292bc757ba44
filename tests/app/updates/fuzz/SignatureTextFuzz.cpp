// libFuzzer target: the signature's text and the key's text as the update
// check decodes them, and the verification they feed.
//   - Any input read as signature text: what decodes is only the base64url
//     alphabet with correct padding, never the standard alphabet's "+" or
//     "/", and encodes back to a text that decodes to the same bytes.
//   - Any input as bytes encodes, padded or not and with white space around,
//     to a text that decodes back to them.
//   - Any input read as key text gives nothing or an uncompressed point.
//   - The input's subject signed by a key of the harness's own, the signature
//     encoded and then changed by the input's edit (FuzzEdit.h): unchanged, it
//     verifies; whatever verifies is that signature (or its twin with the
//     same r), and never over a changed text.
#include "FuzzEdit.h"
#include "FuzzSigningKey.h"
#include "updates/UpdateSignatures.h"

#include <QRegularExpression>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

QString urlText(const QByteArray& bytes, bool padded)
{
    const QByteArray::Base64Options options = padded
        ? QByteArray::Base64UrlEncoding
        : QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
    return QString::fromLatin1(bytes.toBase64(options));
}

void checkDecoding(const QString& text)
{
    const QByteArray decoded = decodeBase64Url(text);
    if (decoded.isEmpty())
        return;
    static const QRegularExpression wellFormed(QStringLiteral("^[A-Za-z0-9_-]+={0,2}$"));
    const QString trimmed = text.trimmed();
    require(wellFormed.match(trimmed).hasMatch());
    require(!trimmed.endsWith(u'=') || trimmed.size() % 4 == 0);
    require(decodeBase64Url(urlText(decoded, false)) == decoded);
    require(decodeBase64Url(urlText(decoded, true)) == decoded);
}

void checkEncoding(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    require(decodeBase64Url(urlText(bytes, false)) == bytes);
    require(decodeBase64Url(urlText(bytes, true)) == bytes);
    require(decodeBase64Url(QStringLiteral(" \t") + urlText(bytes, true) + QStringLiteral("\r\n")) == bytes);
}

void checkKeyText(const QByteArray& text)
{
    const QByteArray point = decodeManifestKey(text);
    if (point.isEmpty())
        return;
    require(point.size() == 65 && point.front() == '\x04');
    require(decodeManifestKey(point.toBase64()) == point);
}

void checkVerification(const FuzzSigningKey& key, const FuzzEdit& edit, bool padded)
{
    const QByteArray& text = edit.subject();
    const QByteArray signature = key.sign(text);
    const QString made = urlText(signature, padded);
    const QString changed = QString::fromLatin1(edit.applyTo(made.toLatin1()));
    const QByteArray decoded = decodeBase64Url(changed);
    const bool verified = verifyEcdsaP256(key.publicKey(), text, decoded);
    if (changed == made)
        require(verified && decoded == signature);
    if (verified)
        require(decoded.left(32) == signature.left(32));
    require(!verifyEcdsaP256(key.publicKey(), text + '\n', decoded));
    if (!text.isEmpty())
        require(!verifyEcdsaP256(key.publicKey(), text.chopped(1), signature));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzSigningKey key;
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    checkDecoding(QString::fromUtf8(input));
    checkDecoding(QString::fromLatin1(input));
    checkEncoding(input);
    checkKeyText(input);
    // A point and a signature of the input's own (65 and 64 bytes, then the
    // data) must not upset the verification; with a key of one's choosing
    // anything may verify, so only its safety is checked.
    verifyEcdsaP256(input.left(65), input.mid(129), input.mid(65, 64));
    const FuzzEdit edit = FuzzEdit::of(input);
    checkVerification(key, edit, size % 2 == 0);
    return 0;
}
