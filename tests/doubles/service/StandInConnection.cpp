/*
 * Turns the bytes of one client socket into requests and writes the replies back in order.
 * readIncoming() feeds the parser and passes each complete request to answer(), which asks the
 * dispatcher and queues the result. sendReadyReplies() writes from the front of that queue only,
 * and timers mark delayed entries as ready. A reply that ends the connection stops further
 * parsing; endIfWritten() then waits for the socket's buffer to empty before it closes or aborts.
 */
#include "StandInConnection.h"

#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// How long a closing connection keeps reading what the client still sends, so
// that closing with unread input does not reset the connection and destroy
// the answer before the client has read it.
constexpr auto LingerLimit = 1000ms;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Content Too Large";
    case 418: return "I'm a teapot";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    // Clients act on the number, so a scripted status without an entry, such as 599, still gives a
    // well-formed status line.
    default: return "Status";
    }
}

QString errorCodeFor(int failureStatus)
{
    switch (failureStatus) {
    case 413: return QStringLiteral("body_too_large");
    case 431: return QStringLiteral("headers_too_large");
    case 501: return QStringLiteral("not_implemented");
    case 505: return QStringLiteral("http_version_not_supported");
    default: return QStringLiteral("bad_request");
    }
}

void setHeader(QList<ScriptedReply::Header> &headers, const ScriptedReply::Header &header)
{
    // Header names are compared without regard to case, so a scripted "content-type" replaces the
    // "Content-Type" set here instead of being sent beside it. Two scripted headers of the same
    // name leave only the later one.
    headers.removeIf([&header](const ScriptedReply::Header &existing) {
        return existing.first.compare(header.first, Qt::CaseInsensitive) == 0;
    });
    headers.append(header);
}

QByteArray responseBytes(const ScriptedReply &reply, bool isHeadRequest, bool keepsAlive)
{
    const int status = reply.status();
    // HTTP allows no body for 1xx, 204 and 304, so these also go out without type and length. A
    // HEAD reply keeps both headers but omits the body: for 11 bytes it says Content-Length: 11
    // and ends at the blank line.
    const bool mayHaveBody = status >= 200 && status != 204 && status != 304;

    QList<ScriptedReply::Header> headers;
    if (mayHaveBody) {
        if (!reply.contentType().isEmpty())
            headers.append({QByteArray("Content-Type"), reply.contentType()});
        headers.append({QByteArray("Content-Length"), QByteArray::number(reply.body().size())});
    }
    headers.append({QByteArray("Connection"), QByteArray(keepsAlive ? "keep-alive" : "close")});
    // Applied last, so a script can override even the length or the Connection header. That
    // changes only what the client is told, not how the connection really ends.
    for (const ScriptedReply::Header &header : reply.headers())
        setHeader(headers, header);

    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const ScriptedReply::Header &header : std::as_const(headers))
        bytes += header.first + ": " + header.second + "\r\n";
    bytes += "\r\n";
    if (mayHaveBody && !isHeadRequest)
        bytes += reply.body();
    return bytes;
}

} // namespace

StandInConnection::StandInConnection(QTcpSocket *socket, quint64 id, qsizetype maxHeadBytes,
                                     qsizetype maxBodyBytes, Dispatcher dispatcher, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_id(id)
    , m_parser(maxHeadBytes, maxBodyBytes)
    , m_dispatcher(std::move(dispatcher))
{
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &StandInConnection::readIncoming);
    // The last reply may still sit in the socket's buffer when its turn has come, so the ending is
    // tried again each time the buffer runs empty.
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_socket->bytesToWrite() == 0)
            endIfWritten();
    });
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // Bytes that arrived before the connect above raise no new readyRead, so they are read from
    // the event loop, once the constructor has finished.
    if (m_socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &StandInConnection::readIncoming);
}

void StandInConnection::readIncoming()
{
    // Read even when no more requests are taken: this is what drains the client's input after the
    // half-close.
    const QByteArray bytes = m_socket->readAll();
    if (!m_takesRequests)
        return;
    m_parser.append(bytes);
    // One read may hold several pipelined requests or only part of one; the parser keeps the
    // remainder. The flag is tested again each time because answer() can end the connection.
    while (m_takesRequests) {
        HttpRequestParser::Outcome outcome = m_parser.next();
        switch (outcome.result) {
        case HttpRequestParser::Result::NeedMore:
            return;
        case HttpRequestParser::Result::Complete:
            answer(std::move(outcome.request));
            break;
        case HttpRequestParser::Result::Failed: {
            // The refusal joins the queue like any other reply, so answers to earlier requests
            // still leave first.
            const ScriptedReply refusal = ScriptedReply::error(outcome.failureStatus,
                                                               errorCodeFor(outcome.failureStatus));
            queueReply(responseBytes(refusal, false, false), Ending::Close, 0ms);
            return;
        }
        }
    }
}

void StandInConnection::answer(RecordedRequest request)
{
    // Set before dispatching, so that the recorded copy carries the id as well.
    request.setConnectionId(m_id);
    const ScriptedReply reply = m_dispatcher(request);
    const bool keepsAlive = !request.wantsClose();
    switch (reply.delivery()) {
    case ScriptedReply::Delivery::Answer:
        queueReply(responseBytes(reply, request.method() == "HEAD", keepsAlive),
                   keepsAlive ? Ending::KeepAlive : Ending::Close, reply.delay());
        break;
    case ScriptedReply::Delivery::NeverAnswer:
        // Never marked ready, so it blocks the front of the queue. Later requests on this
        // connection are still dispatched and recorded, but their replies stay behind it.
        m_pending.push_back({m_nextSequence++, {}, false, Ending::KeepAlive});
        break;
    case ScriptedReply::Delivery::CloseWithoutReply:
        queueReply({}, Ending::Drop, reply.delay());
        break;
    }
}

void StandInConnection::queueReply(QByteArray bytes, Ending ending, std::chrono::milliseconds delay)
{
    // The timer remembers a number, not a position, because positions shift as earlier replies
    // leave the queue.
    const quint64 sequence = m_nextSequence++;
    m_pending.push_back({sequence, std::move(bytes), delay <= 0ms, ending});
    // Nothing after the end would ever be answered, so nothing more is read.
    if (ending != Ending::KeepAlive)
        m_takesRequests = false;
    if (delay > 0ms)
        QTimer::singleShot(delay, this, [this, sequence] { markReady(sequence); });
    sendReadyReplies();
}

void StandInConnection::markReady(quint64 sequence)
{
    for (PendingReply &pending : m_pending) {
        if (pending.sequence == sequence)
            pending.isReady = true;
    }
    sendReadyReplies();
}

void StandInConnection::sendReadyReplies()
{
    // If request A is delayed by 200 ms and B is not, B is ready at once but waits; when A's timer
    // fires, this loop writes A and then B.
    while (!m_pending.empty() && m_pending.front().isReady) {
        const PendingReply reply = std::move(m_pending.front());
        m_pending.pop_front();
        m_socket->write(reply.bytes);
        if (reply.ending != Ending::KeepAlive) {
            m_pending.clear();
            m_ending = reply.ending;
            // Called directly because a dropped connection writes no bytes, so no bytesWritten
            // signal need follow.
            endIfWritten();
            return;
        }
    }
}

// Earlier replies go out in full before the connection ends, however it ends.
void StandInConnection::endIfWritten()
{
    if (m_ending == Ending::KeepAlive || m_socket->bytesToWrite() > 0)
        return;
    if (m_ending == Ending::Close) {
        shutDownWriting();
        return;
    }
    m_socket->abort();
    // Deferred, since this can run inside a signal of the socket that this object owns.
    deleteLater();
}

// Half-close and drain: the client reads the whole answer, then sees the end
// of the stream; whatever it still sends is read and dropped.
void StandInConnection::shutDownWriting()
{
    // endIfWritten() can get here more than once; the flag keeps it to one shutdown and one timer.
    // A socket that is no longer connected is left to its disconnected signal.
    if (m_hasShutDownWriting || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_hasShutDownWriting = true;
    ::shutdown(static_cast<int>(m_socket->socketDescriptor()), SHUT_WR);
    // Normally the client closes first, and the timer goes away with this object. It matters only
    // for a client that keeps its side open.
    QTimer::singleShot(LingerLimit, this, [this] {
        m_socket->abort();
        deleteLater();
    });
}
