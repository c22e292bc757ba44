#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Whether something really comes from the product's publisher. No state; every
// failure is an empty or false result, never an error text.

// The signer of an executable file as the system's code signing reports it.
struct SignerInfo {
    bool trusted = false;
    QString signerName;
    QString thumbprint;
};

// The built-in public key for update manifests (the build setting
// QUORVEL_UPDATE_KEY, standard base64 of a 65-byte uncompressed P-256 point);
// empty when the build has none or it is malformed.
QByteArray pinnedManifestKey();
// The same rule for any base64 key text; exposed so the rule can be tested.
QByteArray decodeManifestKey(const QByteArray& base64Text);

// Strict base64url: only A-Z, a-z, 0-9, "-", "_" and trailing "=" padding
// (length then a multiple of four); surrounding white space ignored. Empty
// bytes for anything else.
QByteArray decodeBase64Url(const QString& text);

// ECDSA P-256 over SHA-256 of `data`: key 0x04|X|Y (65 bytes), signature r|s
// (64 bytes, big-endian). False for anything malformed.
bool verifyEcdsaP256(const QByteArray& key, const QByteArray& data, const QByteArray& signature);

// Linux has no signature block in executables: every file reads as unsigned,
// so the publisher's signed hash alone vouches for an installer.
SignerInfo authenticodeSigner(const QString& path);

// Thumbprints allowed in place of the signer's name; none in this build.
QStringList allowedSignerThumbprints();
// The splitting rule of the thumbprint list, for any text.
QStringList parseSignerThumbprints(const QString& text);
