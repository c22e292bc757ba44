#pragma once

#include "RecordedRequest.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// Cuts HTTP/1.1 requests out of one connection's byte stream, however the
// bytes arrive: split anywhere, or several pipelined in one read.
// Request bodies are framed by Content-Length only; a chunked body is refused
// (501). After a failure the parser stays failed, since the stream can no
// longer be framed; the connection answers with the failure status and closes.
class HttpRequestParser
{
public:
    enum class Result {
        NeedMore,
        Complete,
        Failed,
    };

    struct Outcome
    {
        Result result = Result::NeedMore;
        RecordedRequest request;   // set when Complete
        int failureStatus = 0;     // set when Failed: 400, 413, 431, 501 or 505
    };

    HttpRequestParser(qsizetype maxHeadBytes, qsizetype maxBodyBytes);

    void append(QByteArrayView bytes);
    // Takes the next complete request off the stream; call until NeedMore.
    Outcome next();

private:
    Outcome fail(int status);
    void skipEmptyLinesBeforeRequest();
    qsizetype findHeadEnd();
    int parseHead(QByteArrayView head);
    int parseRequestLine(QByteArrayView line);
    int parseHeaderLine(QByteArrayView line);
    int checkFraming();

    qsizetype m_maxHeadBytes;
    qsizetype m_maxBodyBytes;
    QByteArray m_buffer;
    qsizetype m_scanned = 0;   // bytes of m_buffer already searched for the head's end
    int m_failureStatus = 0;

    // The head of the request whose body is awaited.
    bool m_awaitingBody = false;
    QByteArray m_method;
    QByteArray m_target;
    QByteArray m_version;
    QList<RecordedRequest::Header> m_headers;
    qsizetype m_bodyLength = 0;
};
