#include "UpdateEndpoints.h"

#include "ManifestSigner.h"
#include "ServiceStandIn.h"

#include <QCryptographicHash>

UpdateEndpoints::UpdateEndpoints(QObject* parent)
    : QObject(parent)
    , m_installers(new InstallerServer(this))
{
    // Listening from the start gives url() its port before the first manifest is built.
    m_installers->listen();
}

UpdateEndpoints* UpdateEndpoints::install(ServiceStandIn& standIn)
{
    auto* endpoints = new UpdateEndpoints(&standIn);
    standIn.setDefaultHandler("GET", QStringLiteral("/api/desktop/latest"), [endpoints](const RecordedRequest&) {
        // An empty body stands for "nothing newer", so answerWith() with an empty array also gives
        // 204.
        if (endpoints->m_body.isEmpty())
            return ScriptedReply::raw(204, QByteArray(), QByteArray());
        return ScriptedReply::raw(200, endpoints->m_body, "application/json");
    });
    return endpoints;
}

bool UpdateEndpoints::offer(const QString& version, const QByteArray& installer, bool mandatory)
{
    const QByteArray hash = QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex();
    return offerDownload(version, InstallerServer::serving(installer), hash, installer.size(), mandatory);
}

bool UpdateEndpoints::offerDownload(const QString& version, const InstallerServer::Download& download,
                                    const QByteArray& sha256Hex, qint64 size, bool mandatory)
{
    m_installers->setDownload(download);
    const QByteArray text = ManifestSigner::manifestText(version, m_installers->url().toString(), sha256Hex, size,
                                                         mandatory);
    const QByteArray body = ManifestSigner::signedBody(text);
    // A failed signing shows as an empty signature string. Quotes inside the manifest text are
    // escaped in the body, so its content cannot match here. On failure m_body keeps the earlier
    // answer.
    if (!body.contains("\"signature\":\"") || body.contains("\"signature\":\"\""))
        return false;
    m_body = body;
    return true;
}

void UpdateEndpoints::answerWith(const QByteArray& body)
{
    m_body = body;
}

void UpdateEndpoints::offerNothing()
{
    m_body.clear();
}
