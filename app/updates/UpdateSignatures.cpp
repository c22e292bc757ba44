/*
 * Turns the text forms of keys, signatures and thumbprints into checked values and passes ECDSA
 * checks on to the signing code. The decoders answer malformed input with empty bytes, so a caller
 * has to test for emptiness. The built-in key goes through the same decoder as any other key text,
 * and the built-in thumbprint list through the same splitter.
 */
#include "updates/UpdateSignatures.h"

#include "signing/EcdsaP256.h"

#include <QRegularExpression>

namespace {

constexpr qsizetype KeyBytes = 65;
constexpr qsizetype ThumbprintLength = 40;
constexpr char BuiltInKey[] = QUORVEL_UPDATE_KEY;
constexpr char BuiltInThumbprints[] = "";

bool isBase64UrlByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

} // namespace

QByteArray decodeManifestKey(const QByteArray& base64Text)
{
    // Without the abort option Qt skips foreign characters, and a damaged key could still decode
    // to something. The size is tested before front(), which must not be called on an empty array.
    const auto decoded = QByteArray::fromBase64Encoding(base64Text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != KeyBytes || decoded.decoded.front() != '\x04')
        return {};
    return decoded.decoded;
}

QByteArray pinnedManifestKey()
{
    return decodeManifestKey(QByteArray(BuiltInKey));
}

QByteArray decodeBase64Url(const QString& text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return {};
    qsizetype padding = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '=') {
            ++padding;
            continue;
        }
        // Padding only at the very end.
        if (padding > 0 || !isBase64UrlByte(c))
            return {};
    }
    // Unpadded text passes whatever its length; padded text must fill whole groups of four: "QUI="
    // passes, "QUJD=" has five characters and is refused.
    if (padding > 2 || (padding > 0 && bytes.size() % 4 != 0))
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(
        bytes, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? decoded.decoded : QByteArray();
}

bool verifyEcdsaP256(const QByteArray& key, const QByteArray& data, const QByteArray& signature)
{
    // The views borrow the arrays' bytes with explicit lengths, so zero bytes inside binary data
    // do not cut them short.
    return platform::EcdsaP256::verify(std::string_view(key.constData(), std::size_t(key.size())),
                                       std::string_view(data.constData(), std::size_t(data.size())),
                                       std::string_view(signature.constData(), std::size_t(signature.size())));
}

SignerInfo authenticodeSigner(const QString& path)
{
    Q_UNUSED(path);
    return {};
}

QStringList parseSignerThumbprints(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    QStringList kept;
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
        // Parts of another length are dropped without notice. The kept ones are upper case, so
        // compare them with upper-case text.
        if (part.size() == ThumbprintLength)
            kept.append(part.toUpper());
    }
    return kept;
}

QStringList allowedSignerThumbprints()
{
    return parseSignerThumbprints(QString::fromLatin1(BuiltInThumbprints));
}
