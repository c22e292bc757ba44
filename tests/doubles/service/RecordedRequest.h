#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonDocument>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QUrlQuery>

// One request as the stand-in received it. Header names keep the client's
// spelling and order; lookups ignore case, as HTTP does.
class RecordedRequest
{
public:
    using Header = QPair<QByteArray, QByteArray>;

    RecordedRequest() = default;
    RecordedRequest(QByteArray method, QByteArray target, QByteArray httpVersion,
                    QList<Header> headers, QByteArray body);

    // Arrival order since the stand-in's record was last cleared, from 0;
    // -1 until the stand-in records the request.
    int index() const;
    void setIndex(int index);

    // Requests that share a keep-alive connection share this id.
    quint64 connectionId() const;
    void setConnectionId(quint64 connectionId);

    QByteArray method() const;
    QByteArray target() const;
    QByteArray httpVersion() const;

    // The path with percent-escapes decoded, except those that would change
    // its segments ("%2F" stays encoded).
    QString path() const;
    QUrlQuery query() const;
    QString queryValue(const QString &key) const;

    QList<Header> headers() const;
    bool hasHeader(QByteArrayView name) const;
    // Repeated fields come back joined with ", ", which HTTP treats as equal.
    QByteArray header(QByteArrayView name) const;
    // The bearer token "Authorization" carries (scheme in any case, blanks
    // around it dropped), or an empty text.
    QString bearerToken() const;
    // Whether "Authorization" carries a non-empty bearer token.
    bool hasBearerToken() const;

    QByteArray body() const;
    // A null document when the body is empty or not JSON.
    QJsonDocument json() const;

    // HTTP/1.1 keeps the connection unless told "close"; HTTP/1.0 closes
    // unless told "keep-alive".
    bool wantsClose() const;

private:
    bool connectionHeaderHas(QByteArrayView option) const;

    int m_index = -1;
    quint64 m_connectionId = 0;
    QByteArray m_method;
    QByteArray m_target;
    QByteArray m_httpVersion;
    QString m_path;
    QUrlQuery m_query;
    QList<Header> m_headers;
    QByteArray m_body;
};

Q_DECLARE_METATYPE(RecordedRequest)
