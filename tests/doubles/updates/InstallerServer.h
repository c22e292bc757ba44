#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class QTcpServer;
class QTcpSocket;

// A local HTTP server for installer downloads on 127.0.0.1 that streams its
// body as the client reads it: a generated body of any size is never held
// whole. Every request gets the current Download, whatever its path.
class InstallerServer : public QObject {
    Q_OBJECT

public:
    struct Download {
        int status = 200;
        // Sent when generatedBytes is negative.
        QByteArray body;
        // A body of this many pattern bytes, made piece by piece while sent.
        qint64 generatedBytes = -1;
        // The Content-Length header: the body's size unless set; none at all
        // when sendLength is false (the body then ends with the connection).
        std::optional<qint64> announcedLength;
        bool sendLength = true;
        // After this many body bytes the server stops sending and keeps the
        // connection open (a stall), or closes it when closeAtStop is set.
        qint64 stopAfter = -1;
        bool closeAtStop = false;
        // When set, the answer is a redirect (status 302 unless `status` says
        // another) there, with no body.
        QUrl redirectTo;
    };

    explicit InstallerServer(QObject* parent = nullptr);
    ~InstallerServer() override;

    // On 127.0.0.1 unless another loopback address is given.
    bool listen(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
    // http://<address>:<port>/installer
    QUrl url() const;
    void setDownload(const Download& download) { m_download = download; }
    int requestCount() const { return m_requests; }
    // Body bytes written to sockets so far, over all requests.
    qint64 sentBytes() const { return m_sent; }

    static Download serving(const QByteArray& body);
    // The downloads the stand-in program serves by name, around a release's
    // installer: "good" (the installer), "wrong-bytes" (another body of the
    // same size), "past-cap" (a generated body one byte past the client's
    // 0x19000000-byte cap, without a length), "length-above-cap" (a length
    // above the cap announced), "stall" (half the installer, then nothing on
    // an open connection). nullopt for another name.
    static std::optional<Download> named(const QString& name, const QByteArray& installer);
    // The pattern's byte at an offset, for checks of a generated body.
    static char patternByte(qint64 offset);

private:
    class Stream;
    void accept();

    QTcpServer* m_server;
    Download m_download;
    int m_requests = 0;
    qint64 m_sent = 0;
};
