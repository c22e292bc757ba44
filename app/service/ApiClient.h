#pragma once

#include "service/ApiResponse.h"

#include <QByteArray>
#include <QJSValue>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <memory>

class AppConfig;
class QNetworkAccessManager;
class QNetworkReply;

// The application's one client of the service's REST API. Every request gets
// the same headers and goes out at once (no queue, no retry); each reply
// becomes one ApiResponse for the caller's callback. Notices when the service
// rejects the signed-in session.
//
// Redirects are followed only within the API's own origin: the bearer token
// and the device id must never travel to another host. A reply body above
// maxReplyBytes ends the transfer as a failure instead of filling memory.
//
// GUI thread only.
class ApiClient : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString baseUrl READ baseUrl NOTIFY baseUrlChanged)

public:
    using HeaderList = QList<QPair<QByteArray, QByteArray>>;

    static constexpr int jsonTimeoutMs = 10000;
    static constexpr int uploadTimeoutMs = 60000;
    static constexpr qint64 maxReplyBytes = qint64(16) * 1024 * 1024;

    explicit ApiClient(AppConfig* config, QObject* parent = nullptr);
    ~ApiClient() override;

    void get(const QString& path, ApiCallback callback);
    void post(const QString& path, const QJsonObject& body, ApiCallback callback);
    void postRaw(const QString& path, const QByteArray& body, const QByteArray& contentType,
                 const HeaderList& headers, ApiCallback callback);

    // For scripts of the window: as get and post, with the reply handed to a
    // script function as {ok, status, error, data}; data is the reply's JSON as
    // a map or a list, undefined when the body is empty or not JSON. A cb that
    // is not a function, or an engine gone before the reply, calls nothing;
    // the request goes out either way.
    Q_INVOKABLE void qmlGet(const QString& path, const QJSValue& cb);
    Q_INVOKABLE void qmlPost(const QString& path, const QVariantMap& body, const QJSValue& cb);

    QString token() const { return m_token; }
    void setToken(const QString& token);
    QString baseUrl() const;

    // Keeps the event loop turning until no request is pending or the time is up.
    void waitForIdle(int milliseconds);
    int pendingCount() const { return m_pending; }

    // The time-out of get and post; tests shorten it to see a time-out quickly.
    void setJsonTimeoutMs(int milliseconds) { m_jsonTimeoutMs = milliseconds; }

Q_SIGNALS:
    void baseUrlChanged();
    // code is "session_replaced" or "session_expired".
    void sessionRejected(const QString& code);

private:
    struct Exchange;

    void send(const QByteArray& verb, const QString& path, const QByteArray& body, const QByteArray& contentType,
              const HeaderList& headers, int timeoutMs, ApiCallback callback);
    void limitReplySize(QNetworkReply* reply, const std::shared_ptr<Exchange>& exchange);
    void onFinished(QNetworkReply* reply, const Exchange& exchange);
    ApiCallback scriptCallback(const QJSValue& cb);

    AppConfig* m_config = nullptr;
    QNetworkAccessManager* m_network = nullptr;
    QString m_token;
    int m_pending = 0;
    int m_jsonTimeoutMs = jsonTimeoutMs;
};
