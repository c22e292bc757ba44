/*
 * Serves installer downloads over HTTP, one Stream for each accepted socket. A Stream collects the
 * request head, copies the server's current Download, writes the response head and lets pump()
 * feed the body as bytesWritten reports progress. Streams add to the server's request and byte
 * counters directly. named() builds ready-made downloads, and patternByte() defines the generated
 * body so that a check can compute any of its bytes. listen() has to come before url(), which
 * reads the bound port.
 */
#include "InstallerServer.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {

constexpr qint64 ChunkBytes = 64 * 1024;
// Full chunks keep the offset a multiple of the pattern's period, so each chunk of a generated
// body starts at pattern position 0.
static_assert(ChunkBytes % 256 == 0);
// pump() stops queuing once this much is unsent, so a slow client holds up the body instead of
// letting it pile up in memory.
constexpr qint64 LowWater = 256 * 1024;
constexpr qint64 ClientCap = 0x19000000;

} // namespace

// One response, written as the socket drains.
class InstallerServer::Stream : public QObject {
public:
    // The socket is the parent, so the Stream goes with it when the disconnect deletes the socket.
    Stream(QTcpSocket* socket, InstallerServer& server)
        : QObject(socket)
        , m_socket(socket)
        , m_server(server)
    {
        connect(socket, &QTcpSocket::readyRead, this, &Stream::readRequest);
        connect(socket, &QTcpSocket::bytesWritten, this, &Stream::pump);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void readRequest()
    {
        m_head += m_socket->readAll();
        // A head may arrive in several pieces, so nothing happens before its blank line. Bytes
        // after the first complete head start no second response.
        if (m_started || !m_head.contains("\r\n\r\n"))
            return;
        m_started = true;
        ++m_server.m_requests;
        // A copy, so a later setDownload() changes only the requests that follow, not a transfer
        // under way.
        m_download = m_server.m_download;
        m_total = m_download.generatedBytes >= 0 ? m_download.generatedBytes : m_download.body.size();
        // A stop point beyond the end has no effect: with a 1000-byte body, stopAfter 500 gives a
        // limit of 500 and stopAfter 2000 gives 1000.
        if (m_download.stopAfter >= 0)
            m_limit = qMin(m_total, m_download.stopAfter);
        else
            m_limit = m_total;
        if (m_download.redirectTo.isValid()) {
            // 200 is the default and so counts as "not set"; another status, such as 307, is sent
            // as it is.
            const int status = m_download.status == 200 ? 302 : m_download.status;
            m_socket->write("HTTP/1.1 " + QByteArray::number(status) + " Moved\r\nLocation: "
                            + m_download.redirectTo.toEncoded() + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            m_ended = true;
            m_socket->disconnectFromHost();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(m_download.status) + " Status\r\n";
        head += "Content-Type: application/octet-stream\r\nConnection: close\r\n";
        // The announced length is the whole body's, not the limit's: a body of 1000 bytes stopped
        // at 500 still announces 1000.
        if (m_download.sendLength)
            head += "Content-Length: " + QByteArray::number(m_download.announcedLength.value_or(m_total)) + "\r\n";
        m_socket->write(head + "\r\n");
        pump();
    }

    void pump()
    {
        if (!m_started)
            return;
        while (m_offset < m_limit && m_socket->bytesToWrite() < LowWater) {
            const qint64 size = qMin(ChunkBytes, m_limit - m_offset);
            m_socket->write(chunk(size));
            m_offset += size;
            // Counts bytes when they are handed to the socket, which may be before the client has
            // read them.
            m_server.m_sent += size;
        }
        // Closing waits until the socket has passed on everything queued; the last bytesWritten
        // signal calls pump() again and gets past this line.
        if (m_offset < m_limit || m_socket->bytesToWrite() > 0 || m_ended)
            return;
        const bool stalled = m_offset < m_total && !m_download.closeAtStop;
        if (stalled)
            return;
        m_ended = true;
        m_socket->disconnectFromHost();
    }

    QByteArray chunk(qint64 size) const
    {
        if (m_download.generatedBytes < 0)
            return m_download.body.mid(m_offset, size);
        // The pattern repeats every 256 bytes, so every chunk starts alike.
        static const QByteArray pattern = [] {
            // The 256 extra bytes let a full chunk be cut from any start position between 0 and
            // 255.
            QByteArray bytes(ChunkBytes + 256, Qt::Uninitialized);
            for (qint64 i = 0; i < bytes.size(); ++i)
                bytes[i] = patternByte(i);
            return bytes;
        }();
        return pattern.mid(m_offset % 256, size);
    }

    QTcpSocket* m_socket;
    InstallerServer& m_server;
    Download m_download;
    QByteArray m_head;
    bool m_started = false;
    bool m_ended = false;
    qint64 m_total = 0;
    qint64 m_limit = 0;
    qint64 m_offset = 0;
};

InstallerServer::InstallerServer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &InstallerServer::accept);
}

InstallerServer::~InstallerServer() = default;

bool InstallerServer::listen(const QHostAddress& address)
{
    // Port 0 asks the system for a free port, which url() then reports.
    return m_server->listen(address, 0);
}

QUrl InstallerServer::url() const
{
    return QUrl(QStringLiteral("http://%1:%2/installer").arg(m_server->serverAddress().toString()).arg(m_server->serverPort()));
}

InstallerServer::Download InstallerServer::serving(const QByteArray& body)
{
    Download download;
    download.body = body;
    return download;
}

std::optional<InstallerServer::Download> InstallerServer::named(const QString& name, const QByteArray& installer)
{
    Download download = serving(installer);
    if (name == QLatin1String("good"))
        return download;
    if (name == QLatin1String("wrong-bytes")) {
        // Inverting each byte changes all of them and keeps the size, so the hash differs while
        // the length still matches.
        for (char& byte : download.body)
            byte = char(~byte);
        return download;
    }
    if (name == QLatin1String("past-cap")) {
        // One byte past 419430400: 6400 full chunks and a last one of a single byte.
        download.generatedBytes = ClientCap + 1;
        download.sendLength = false;
        return download;
    }
    if (name == QLatin1String("length-above-cap")) {
        download.announcedLength = ClientCap + 1;
        return download;
    }
    if (name == QLatin1String("stall")) {
        download.stopAfter = installer.size() / 2;
        return download;
    }
    return std::nullopt;
}

char InstallerServer::patternByte(qint64 offset)
{
    // Offsets 0, 1 and 2 give 7, 138 and 13. As 131 is odd, 256 consecutive offsets give 256
    // different values, and offset 256 starts again at 7.
    return char((offset * 131 + 7) & 0xff);
}

void InstallerServer::accept()
{
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        new Stream(socket, *this);
    }
}
