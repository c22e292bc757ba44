#pragma once

#include "InstallerServer.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class ServiceStandIn;

// The service's update side: GET /api/desktop/latest answers 204 (nothing
// newer) until a release is offered; then the signed manifest, naming the
// installer server that this object runs beside the stand-in.
class UpdateEndpoints : public QObject {
    Q_OBJECT

public:
    // Registers the endpoint as a default handler; the stand-in owns the result.
    static UpdateEndpoints* install(ServiceStandIn& standIn);

    InstallerServer& installers() { return *m_installers; }
    // A signed manifest for the version whose installer is `installer`,
    // served by the installer server; false when it could not be signed.
    bool offer(const QString& version, const QByteArray& installer, bool mandatory = false);
    // The same for an installer served as `download` says, whose hash and
    // size the caller knows (a generated body is never held whole).
    bool offerDownload(const QString& version, const InstallerServer::Download& download, const QByteArray& sha256Hex,
                       qint64 size, bool mandatory = false);
    // Any body for the manifest request, with status 200.
    void answerWith(const QByteArray& body);
    void offerNothing();

private:
    explicit UpdateEndpoints(QObject* parent);

    InstallerServer* m_installers;
    QByteArray m_body;
};
