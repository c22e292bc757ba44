#include "service/ApiClient.h"

#include "service/DeviceIdentity.h"
#include "settings/AppConfig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJSEngine>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

const QByteArray JsonContentType = QByteArrayLiteral("application/json");
// waitForIdle looks at the pending count at least this often.
constexpr qint64 IdlePollMs = 50;

bool isSessionRejection(const QString& code)
{
    return code == QLatin1String("session_replaced") || code == QLatin1String("session_expired");
}

} // namespace

// What travels with one request from sending to its reply.
struct ApiClient::Exchange {
    QString tokenAtSend;
    ApiCallback callback;
    bool isOversized = false;
};

ApiClient::ApiClient(AppConfig* config, QObject* parent)
    : QObject(parent)
    , m_config(config)
    , m_network(new QNetworkAccessManager(this))
{
    connect(m_config, &AppConfig::apiBaseUrlChanged, this, &ApiClient::baseUrlChanged);
}

ApiClient::~ApiClient() = default;

void ApiClient::get(const QString& path, ApiCallback callback)
{
    send("GET", path, {}, {}, {}, m_jsonTimeoutMs, std::move(callback));
}

void ApiClient::post(const QString& path, const QJsonObject& body, ApiCallback callback)
{
    send("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact), JsonContentType, {}, m_jsonTimeoutMs,
         std::move(callback));
}

void ApiClient::postRaw(const QString& path, const QByteArray& body, const QByteArray& contentType,
                        const HeaderList& headers, ApiCallback callback)
{
    send("POST", path, body, contentType, headers, uploadTimeoutMs, std::move(callback));
}

void ApiClient::qmlGet(const QString& path, const QJSValue& cb)
{
    get(path, scriptCallback(cb));
}

void ApiClient::qmlPost(const QString& path, const QVariantMap& body, const QJSValue& cb)
{
    post(path, QJsonObject::fromVariantMap(body), scriptCallback(cb));
}

void ApiClient::setToken(const QString& token)
{
    m_token = token;
}

QString ApiClient::baseUrl() const
{
    return m_config->apiBaseUrl();
}

void ApiClient::waitForIdle(int milliseconds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (m_pending > 0 && elapsed.elapsed() < milliseconds) {
        QEventLoop loop;
        QTimer::singleShot(int(std::min(IdlePollMs, milliseconds - elapsed.elapsed())), &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void ApiClient::send(const QByteArray& verb, const QString& path, const QByteArray& body,
                     const QByteArray& contentType, const HeaderList& headers, int timeoutMs, ApiCallback callback)
{
    QNetworkRequest request(QUrl(baseUrl() + path, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType.isEmpty() ? JsonContentType : contentType);
    request.setRawHeader("Accept", JsonContentType);
    request.setTransferTimeout(timeoutMs);
    request.setRawHeader("X-Client-Version", QCoreApplication::applicationVersion().toLatin1());
    const QString deviceId = DeviceIdentity::deviceId();
    if (!deviceId.isEmpty())
        request.setRawHeader("X-Device-Id", deviceId.toLatin1());
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    if (!m_token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
    // Qt's default policy follows a redirect to any other origin and resends
    // every header there, the bearer token included.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);

    QNetworkReply* reply = m_network->sendCustomRequest(request, verb, body);
    ++m_pending;
    auto exchange = std::make_shared<Exchange>(Exchange{m_token, std::move(callback)});
    limitReplySize(reply, exchange);
    connect(reply, &QNetworkReply::finished, this, [this, reply, exchange] { onFinished(reply, *exchange); });
}

// The reply's body is kept whole in memory until it ends, so a body past the
// limit ends the transfer: announced by its length, or found while it arrives
// (a chunked or dishonestly sized body).
void ApiClient::limitReplySize(QNetworkReply* reply, const std::shared_ptr<Exchange>& exchange)
{
    auto abortWhenOver = [reply, exchange](qint64 bytes) {
        if (bytes <= maxReplyBytes || exchange->isOversized || reply->isFinished())
            return;
        exchange->isOversized = true;
        reply->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, abortWhenOver] {
        abortWhenOver(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    // Nothing reads the reply before it ends: what is available is all that arrived.
    connect(reply, &QNetworkReply::readyRead, reply, [reply, abortWhenOver] { abortWhenOver(reply->bytesAvailable()); });
}

void ApiClient::onFinished(QNetworkReply* reply, const Exchange& exchange)
{
    reply->deleteLater();
    --m_pending;

    ApiResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A reply closed by an abort (time-out, size limit) has nothing left to read.
    const QByteArray body = reply->isOpen() && !exchange.isOversized ? reply->readAll() : QByteArray();
    if (!body.isEmpty()) {
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
        if (parseError.error == QJsonParseError::NoError)
            response.doc = doc;
    }
    response.ok = reply->error() == QNetworkReply::NoError && unsigned(response.status - 200) <= 99;
    if (!response.ok) {
        if (response.doc.isObject())
            response.error = response.doc.object().value(QLatin1String("error")).toString();
        if (exchange.isOversized)
            response.error = tr("Resposta do servidor grande demais.");
        if (response.error.isEmpty())
            response.error = reply->errorString();
    }

    if (exchange.callback)
        exchange.callback(response);

    // A reply to a request made under an older token, or a callback that has
    // cleared the token itself, must not sign out the current session.
    if (response.status == 401 && !exchange.tokenAtSend.isEmpty() && exchange.tokenAtSend == m_token) {
        const QString code = response.doc.object().value(QLatin1String("code")).toString();
        if (isSessionRejection(code))
            Q_EMIT sessionRejected(code);
    }
}

// The engine is held weakly: the window's engine may be gone when the reply
// comes, and a script value outlives its engine only as a dead handle.
ApiCallback ApiClient::scriptCallback(const QJSValue& cb)
{
    QPointer<QJSEngine> engine = qjsEngine(this);
    return [engine, cb](const ApiResponse& response) {
        if (!engine || !cb.isCallable())
            return;
        QJSValue result = engine->toScriptValue(QVariantMap{
            {QStringLiteral("ok"), response.ok},
            {QStringLiteral("status"), response.status},
            {QStringLiteral("error"), response.error},
        });
        result.setProperty(QStringLiteral("data"), response.doc.isNull()
                                                       ? QJSValue(QJSValue::UndefinedValue)
                                                       : engine->toScriptValue(response.doc.toVariant()));
        // The script's own errors are its page's to show; the client goes on.
        cb.call({result});
    };
}
