#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// Signs manifest texts with the test key pair through the Python signer
// script, so the signing shares no code with the program's verification.
class ManifestSigner {
public:
    // r|s as base64url without padding; empty when the script failed.
    static QString sign(const QByteArray& text);
    // {"manifest": text, "signature": sign(text)} as compact JSON.
    static QByteArray signedBody(const QByteArray& text);
    // A manifest text with the usual fields.
    static QByteArray manifestText(const QString& version, const QString& url, const QByteArray& sha256,
                                   qint64 size = 0, bool mandatory = false, const QString& notes = QString());
    // The public key the build pins, standard base64.
    static QByteArray publicKeyText();
    // The vectors file made by the script at build time.
    static QString vectorsFile();
};
