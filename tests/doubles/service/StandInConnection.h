#pragma once

#include "HttpRequestParser.h"
#include "RecordedRequest.h"
#include "ScriptedReply.h"

#include <QByteArray>
#include <QObject>

#include <chrono>
#include <deque>
#include <functional>

class QTcpSocket;

// One client connection of the stand-in. Requests are taken off the stream as
// they complete and handed to the dispatcher at once; their replies leave in
// request order, as HTTP/1.1 requires for pipelining, so a delayed or held
// reply also holds back the replies queued behind it on this connection.
// Lives on the thread of its socket; deletes itself when the client goes.
class StandInConnection : public QObject
{
    Q_OBJECT

public:
    using Dispatcher = std::function<ScriptedReply(const RecordedRequest &)>;

    StandInConnection(QTcpSocket *socket, quint64 id, qsizetype maxHeadBytes,
                      qsizetype maxBodyBytes, Dispatcher dispatcher, QObject *parent);

private:
    // What happens to the connection once a reply's turn has come.
    enum class Ending {
        KeepAlive,
        Close,   // after the reply's bytes, the client sees the end of the stream
        Drop,    // at once, nothing sent
    };

    struct PendingReply
    {
        quint64 sequence = 0;
        QByteArray bytes;
        bool isReady = false;   // a held reply never becomes ready
        Ending ending = Ending::KeepAlive;
    };

    void readIncoming();
    void answer(RecordedRequest request);
    void queueReply(QByteArray bytes, Ending ending, std::chrono::milliseconds delay);
    void markReady(quint64 sequence);
    void sendReadyReplies();
    void endIfWritten();
    void shutDownWriting();

    QTcpSocket *m_socket;
    quint64 m_id;
    HttpRequestParser m_parser;
    Dispatcher m_dispatcher;
    std::deque<PendingReply> m_pending;
    quint64 m_nextSequence = 0;
    bool m_takesRequests = true;
    Ending m_ending = Ending::KeepAlive;   // set once a reply ends the connection
    bool m_hasShutDownWriting = false;
};
