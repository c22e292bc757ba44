// libFuzzer target: the update check's reader of the signed reply body and
// the fields it takes from an accepted manifest. The input's subject is a
// manifest text; the harness signs it with a key of its own, wraps it in a
// reply body as the service would, and lets the input's edit change that body
// (FuzzEdit.h). Whatever the edit does, the reader accepts only the manifest
// that was signed; an unedited body of a JSON object is always accepted; a
// refused body leaves the caller's manifest as it was and names one of the
// three failures; an accepted one leaves the error text alone.
#include "FuzzEdit.h"
#include "FuzzSigningKey.h"
#include "updates/SignedManifest.h"
#include "updates/VersionNumber.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

int signOf(int order)
{
    return (order > 0) - (order < 0);
}

const QStringList& refusals()
{
    static const QStringList texts{
        QStringLiteral("Manifesto de atualização sem assinatura. Nada foi instalado."),
        QStringLiteral("A assinatura do manifesto de atualização não confere. Nada foi instalado."),
        QStringLiteral("Manifesto de atualização inválido."),
    };
    return texts;
}

bool isHexText(const QByteArray& text)
{
    return std::all_of(text.cbegin(), text.cend(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// What the update path takes from a manifest: trimmed version and hash, a
// lower-case hash, a hash called usable only when it is 32 bytes of hex, and a
// version number that ignores what follows it and orders consistently.
void checkOffer(const QJsonObject& manifest)
{
    const UpdateOffer offer = UpdateOffer::fromManifest(manifest);
    require(offer.version == offer.version.trimmed());
    require(offer.sha256 == offer.sha256.trimmed() && offer.sha256 == offer.sha256.toLower());
    if (offer.hasUsableHash())
        require(offer.sha256.size() == 64 && isHexText(offer.sha256)
                && QByteArray::fromHex(offer.sha256).size() == 32);
    const bool digitFirst = !offer.version.isEmpty() && offer.version.front() >= u'0' && offer.version.front() <= u'9';
    require(offer.number.isEmpty() == !digitFirst);
    require(offer.number.compare(offer.number) == 0);
    require(VersionNumber::parse(offer.version + QStringLiteral("-beta")).compare(offer.number) == 0);
    const VersionNumber running = VersionNumber::parse(QStringLiteral("0.4.13"));
    require(signOf(offer.number.compare(running)) == -signOf(running.compare(offer.number)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzSigningKey key;
    const FuzzEdit edit = FuzzEdit::of(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

    // The service signs the text it embeds, which is Unicode: bytes that are
    // not UTF-8 reach the string as replacement characters.
    const QString manifestText = QString::fromUtf8(edit.subject());
    const QByteArray signedText = manifestText.toUtf8();
    const QJsonObject reply{{QStringLiteral("manifest"), manifestText},
                            {QStringLiteral("signature"),
                             QString::fromLatin1(key.sign(signedText).toBase64(
                                 QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))}};
    const QByteArray made = QJsonDocument(reply).toJson(QJsonDocument::Compact);
    const QByteArray body = edit.applyTo(made);

    const QJsonObject untouched{{QStringLiteral("untouched"), true}};
    QJsonObject manifest = untouched;
    const TranslatableText noError = TranslatableText::verbatim(QStringLiteral("no error"));
    TranslatableText error = noError;
    const bool accepted = parseSignedManifest(body, key.publicKey(), manifest, error);

    const QJsonDocument signedDocument = QJsonDocument::fromJson(signedText);
    if (body == made)
        require(accepted == signedDocument.isObject());
    if (!accepted) {
        require(manifest == untouched);
        require(refusals().contains(error.text()));
        return 0;
    }
    require(error == noError);
    require(signedDocument.isObject() && manifest == signedDocument.object());
    checkOffer(manifest);
    return 0;
}
