/*
 * Builds update manifests and has them signed by a Python script that stays running between calls.
 * signedBody() wraps a manifest text and its signature in one JSON object; sign() exchanges one
 * line each way with the process that signer() starts on first use. That process is shared by all
 * callers through g_signer and is ended when the application object goes.
 */
#include "ManifestSigner.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>

namespace {

QString keyFolder()
{
    return QStringLiteral(QUORVEL_TEST_UPDATE_KEYS);
}

QProcess* g_signer = nullptr;

// Ends the signer before the application object goes.
void endSigner()
{
    if (!g_signer)
        return;
    // Closing its standard input gives the script an end of file. Should it still run after five
    // seconds, deleting the QProcess kills it.
    g_signer->closeWriteChannel();
    g_signer->waitForFinished(5000);
    delete g_signer;
    g_signer = nullptr;
}

// One signer process for the whole run: starting Python per signature is slow.
QProcess* signer()
{
    // A reference, so the assignments below replace g_signer itself.
    QProcess*& process = g_signer;
    if (process && process->state() == QProcess::Running)
        return process;
    // Only without an earlier process: one that died is replaced, but the clean-up is already
    // registered.
    if (!process)
        qAddPostRoutine(endSigner);
    delete process;
    process = new QProcess;
    process->start(QStringLiteral("python3"), {QStringLiteral(QUORVEL_MANIFEST_SIGNER), QStringLiteral("serve"),
                                               keyFolder() + QStringLiteral("/update-key.pem")});
    process->waitForStarted();
    return process;
}

} // namespace

QString ManifestSigner::sign(const QByteArray& text)
{
    QProcess* process = signer();
    // Base64 keeps a text with line breaks on a single line, as the newline marks the end of the
    // request.
    process->write(text.toBase64() + '\n');
    while (!process->canReadLine()) {
        // The limit of 30 seconds applies to each wait for output. A script that has ended also
        // makes the wait fail, which gives the empty signature.
        if (!process->waitForReadyRead(30000))
            return {};
    }
    return QString::fromLatin1(process->readLine()).trimmed();
}

QByteArray ManifestSigner::signedBody(const QByteArray& text)
{
    // The manifest goes in as a string, not as a nested object, so decoding it gives back exactly
    // the text that was signed.
    const QJsonObject body{{QStringLiteral("manifest"), QString::fromUtf8(text)},
                           {QStringLiteral("signature"), sign(text)}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QByteArray ManifestSigner::manifestText(const QString& version, const QString& url, const QByteArray& sha256,
                                        qint64 size, bool mandatory, const QString& notes)
{
    QJsonObject manifest{{QStringLiteral("version"), version},
                         {QStringLiteral("url"), url},
                         {QStringLiteral("sha256"), QString::fromLatin1(sha256)},
                         {QStringLiteral("mandatory"), mandatory},
                         {QStringLiteral("notes"), notes}};
    // A size of 0 or less leaves the field out. As a double, a size is exact up to 2^53.
    if (size > 0)
        manifest.insert(QStringLiteral("size"), double(size));
    return QJsonDocument(manifest).toJson(QJsonDocument::Compact);
}

QByteArray ManifestSigner::publicKeyText()
{
    QFile file(keyFolder() + QStringLiteral("/update-key.b64"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

QString ManifestSigner::vectorsFile()
{
    return keyFolder() + QStringLiteral("/signature-vectors.json");
}
