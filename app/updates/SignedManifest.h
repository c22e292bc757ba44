#pragma once

#include "common/TranslatableText.h"
#include "updates/InstallerLauncher.h"
#include "updates/VersionNumber.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

// The update service's reply body {"manifest": <text>, "signature": <r|s base64url>}.
// On success `manifest` is the signed text read as a JSON object; on failure
// `error` holds the user's text (translation context UpdateController),
// translated when read. `signedCopy`, when given, receives the text and
// signature that verified.
bool parseSignedManifest(const QByteArray& body, const QByteArray& key, QJsonObject& manifest,
                         TranslatableText& error, SignedManifestCopy* signedCopy = nullptr);

// The fields of an accepted manifest as the update path uses them.
struct UpdateOffer {
    QString version;       // trimmed
    VersionNumber number;  // empty when the text does not start with a number
    QUrl url;              // from the trimmed text
    QByteArray sha256;     // trimmed, lower-cased Latin-1
    QString notes;         // as sent; empty when not a string
    bool mandatory = false;
    qint64 size = 0;       // bytes, 0 when absent or not a number

    static UpdateOffer fromManifest(const QJsonObject& manifest);
    // 64 characters that decode from hexadecimal to exactly 32 bytes.
    bool hasUsableHash() const;
};
