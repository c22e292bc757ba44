/*
 * Holds one parsed request and answers questions about it. The constructor splits the target into
 * path and query once, while header lookups walk the stored list on each call. Bearer tokens and
 * the keep-alive decision both build on header(), so they see repeated fields as one joined value.
 */
#include "RecordedRequest.h"

#include <QUrl>

RecordedRequest::RecordedRequest(QByteArray method, QByteArray target, QByteArray httpVersion,
                                 QList<Header> headers, QByteArray body)
    : m_method(std::move(method))
    , m_target(std::move(target))
    , m_httpVersion(std::move(httpVersion))
    , m_headers(std::move(headers))
    , m_body(std::move(body))
{
    // Works on m_target because the parameter has been moved from. "/a%20b?x=1" gives the path "/a
    // b" and the query x=1; a second '?' belongs to the query.
    const qsizetype queryStart = m_target.indexOf('?');
    const QByteArray encodedPath = queryStart < 0 ? m_target : m_target.first(queryStart);
    QUrl url;
    url.setPath(QString::fromUtf8(encodedPath), QUrl::TolerantMode);
    m_path = url.path(QUrl::PrettyDecoded);
    if (queryStart >= 0)
        m_query = QUrlQuery(QString::fromUtf8(m_target.sliced(queryStart + 1)));
}

int RecordedRequest::index() const
{
    return m_index;
}

void RecordedRequest::setIndex(int index)
{
    m_index = index;
}

quint64 RecordedRequest::connectionId() const
{
    return m_connectionId;
}

void RecordedRequest::setConnectionId(quint64 connectionId)
{
    m_connectionId = connectionId;
}

QByteArray RecordedRequest::method() const
{
    return m_method;
}

QByteArray RecordedRequest::target() const
{
    return m_target;
}

QByteArray RecordedRequest::httpVersion() const
{
    return m_httpVersion;
}

QString RecordedRequest::path() const
{
    return m_path;
}

QUrlQuery RecordedRequest::query() const
{
    return m_query;
}

QString RecordedRequest::queryValue(const QString &key) const
{
    // Gives the first value of a repeated key and an empty text for an absent one. A '+' is not
    // turned into a blank.
    return m_query.queryItemValue(key, QUrl::FullyDecoded);
}

QList<RecordedRequest::Header> RecordedRequest::headers() const
{
    return m_headers;
}

bool RecordedRequest::hasHeader(QByteArrayView name) const
{
    for (const Header &header : m_headers) {
        if (name.compare(header.first, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// An absent header and an empty one both give an empty result; hasHeader() tells them apart.
QByteArray RecordedRequest::header(QByteArrayView name) const
{
    QByteArray joined;
    for (const Header &header : m_headers) {
        if (name.compare(header.first, Qt::CaseInsensitive) != 0)
            continue;
        // Values that are empty so far add no leading separator.
        if (!joined.isEmpty())
            joined += ", ";
        joined += header.second;
    }
    return joined;
}

QString RecordedRequest::bearerToken() const
{
    const QByteArray authorization = header("Authorization").trimmed();
    const QByteArray scheme("bearer ");
    // The lowered copy serves only the comparison; the token is cut from the original and keeps
    // its case. "Bearer  AbC" gives "AbC", and a bare "Bearer" lacks the blank and gives nothing.
    if (!authorization.toLower().startsWith(scheme))
        return {};
    return QString::fromUtf8(authorization.mid(scheme.size()).trimmed());
}

bool RecordedRequest::hasBearerToken() const
{
    return !bearerToken().isEmpty();
}

QByteArray RecordedRequest::body() const
{
    return m_body;
}

QJsonDocument RecordedRequest::json() const
{
    return QJsonDocument::fromJson(m_body);
}

bool RecordedRequest::wantsClose() const
{
    if (m_httpVersion == "HTTP/1.0")
        return !connectionHeaderHas("keep-alive");
    return connectionHeaderHas("close");
}

// Compares whole options of the comma-separated list, so "keep-alive, Upgrade" has "keep-alive",
// but "closed" does not count as "close".
bool RecordedRequest::connectionHeaderHas(QByteArrayView option) const
{
    const QList<QByteArray> options = header("Connection").split(',');
    for (const QByteArray &candidate : options) {
        if (option.compare(candidate.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
