/*
 * Opens an update manifest wrapped in a signed JSON envelope and reads the offer out of it.
 * parseSignedManifest verifies the signature over the inner text before parsing that text;
 * fromManifest copies the fields with defaults for absent ones, and hasUsableHash judges the hash
 * separately.
 */
#include "updates/SignedManifest.h"

#include "updates/UpdateSignatures.h"

#include <QtGlobal>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

constexpr qsizetype HashLength = 64;

// Invalid JSON and a top-level array both give an empty object, so the caller's lookup finds no
// manifest.
QJsonObject objectOf(const QByteArray& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    return document.isObject() ? document.object() : QJsonObject();
}

// 1234.9 gives 1234, a string gives 0 and 1e30 gives 9.2e18, which still fits qint64; a negative
// number stays negative.
qint64 sizeOf(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double number = std::trunc(value.toDouble());
    // Out-of-range sizes saturate rather than wrap.
    constexpr double limit = 9.2e18;
    if (!std::isfinite(number))
        return 0;
    return qint64(std::clamp(number, -limit, limit));
}

// Capitals fail here; fromManifest lowers the hash first.
bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// The update controller's text, as the player reads it beside its other failures.
TranslatableText refusal(const char* source)
{
    return {"UpdateController", source};
}

} // namespace

bool parseSignedManifest(const QByteArray& body, const QByteArray& key, QJsonObject& manifest,
                         TranslatableText& error, SignedManifestCopy* signedCopy)
{
    const QJsonObject signedBody = objectOf(body);
    const QJsonValue text = signedBody.value(QStringLiteral("manifest"));
    if (!text.isString()) {
        error = refusal(
            QT_TRANSLATE_NOOP("UpdateController", "Manifesto de atualização sem assinatura. Nada foi instalado."));
        return false;
    }
    // The signature is checked over the decoded string's UTF-8 bytes. These same bytes are parsed
    // and copied out, since re-serialised JSON could differ and no longer verify.
    const QByteArray manifestBytes = text.toString().toUtf8();
    const QByteArray signature = decodeBase64Url(signedBody.value(QStringLiteral("signature")).toString());
    if (!verifyEcdsaP256(key, manifestBytes, signature)) {
        error = refusal(QT_TRANSLATE_NOOP("UpdateController",
                                          "A assinatura do manifesto de atualização não confere. Nada foi instalado."));
        return false;
    }
    const QJsonDocument document = QJsonDocument::fromJson(manifestBytes);
    if (!document.isObject()) {
        error = refusal(QT_TRANSLATE_NOOP("UpdateController", "Manifesto de atualização inválido."));
        return false;
    }
    // Written only after all checks pass, so a refusal leaves the caller's manifest and copy
    // untouched.
    manifest = document.object();
    if (signedCopy)
        *signedCopy = {manifestBytes, signature};
    return true;
}

UpdateOffer UpdateOffer::fromManifest(const QJsonObject& manifest)
{
    UpdateOffer offer;
    offer.version = manifest.value(QStringLiteral("version")).toString().trimmed();
    offer.number = VersionNumber::parse(offer.version);
    offer.url = QUrl(manifest.value(QStringLiteral("url")).toString().trimmed(), QUrl::TolerantMode);
    // Lower case matches what Sha256 produces; a character outside Latin-1 becomes a question
    // mark, which hasUsableHash rejects.
    offer.sha256 = manifest.value(QStringLiteral("sha256")).toString().trimmed().toLower().toLatin1();
    offer.notes = manifest.value(QStringLiteral("notes")).toString();
    offer.mandatory = manifest.value(QStringLiteral("mandatory")).toBool(false);
    offer.size = sizeOf(manifest.value(QStringLiteral("size")));
    return offer;
}

bool UpdateOffer::hasUsableHash() const
{
    if (sha256.size() != HashLength)
        return false;
    return std::all_of(sha256.cbegin(), sha256.cend(), isHexDigit);
}
