#include "shell/LoopbackImageAccess.h"

#include <QHostAddress>
#include <QNetworkRequest>

LoopbackImageAccess::LoopbackImageAccess(QUrl standIn, QObject* parent)
    : QNetworkAccessManager(parent)
    , m_standIn(std::move(standIn))
{
}

bool LoopbackImageAccess::isWanted()
{
    return qEnvironmentVariableIntValue(EnvironmentVariable) == 1;
}

bool LoopbackImageAccess::staysOnThisMachine(const QUrl& url)
{
    const QString host = url.host();
    if (host.isEmpty())
        return true; // qrc: and file:
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    return QHostAddress(host).isLoopback();
}

QNetworkReply* LoopbackImageAccess::createRequest(Operation operation, const QNetworkRequest& request,
    QIODevice* outgoingData)
{
    if (staysOnThisMachine(request.url()))
        return QNetworkAccessManager::createRequest(operation, request, outgoingData);
    QNetworkRequest local(request);
    local.setUrl(m_standIn);
    return QNetworkAccessManager::createRequest(GetOperation, local, nullptr);
}
