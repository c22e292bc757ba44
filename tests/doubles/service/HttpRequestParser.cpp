/*
 * Turns a growing byte buffer into requests in two stages, head first and then body, with
 * m_awaitingBody remembering the stage between calls. append() only stores bytes, and next() does
 * the work: it finds the end of the head, has parseHead() check and copy its parts into members,
 * then waits until the buffer holds m_bodyLength bytes and moves everything into a
 * RecordedRequest. The parse steps return 0 for success or the HTTP status to refuse with, which
 * next() passes to fail(). Bytes beyond the finished request stay in the buffer for the next call.
 */
#include "HttpRequestParser.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int BadRequest = 400;
constexpr int ContentTooLarge = 413;
constexpr int HeadTooLarge = 431;
constexpr int NotImplemented = 501;
constexpr int VersionNotSupported = 505;

// Enough digits for any body we would accept, few enough never to overflow.
constexpr qsizetype MaxLengthDigits = 15;

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // The view ends before the literal's terminating NUL, so a NUL byte is no token character.
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// Visible ASCII only: clients percent-encode everything else in a target.
bool isTarget(QByteArrayView text)
{
    return text.startsWith('/') && std::all_of(text.begin(), text.end(), [](char c) {
               // Bytes from 0x80 up fail whether char is signed or not: negative values miss the
               // lower bound, large ones the upper.
               return c > 0x20 && c < 0x7f;
           });
}

// Control characters other than tab have no place in a field value; a bare CR
// or a NUL here is how smuggled headers and split responses begin.
bool isFieldValue(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        // Compared as unsigned, because where char is signed the bytes from 0x80 up would be
        // negative and be refused as control characters.
        const auto byte = static_cast<unsigned char>(c);
        return byte == '\t' || (byte >= 0x20 && byte != 0x7f);
    });
}

bool isDigits(QByteArrayView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) {
               return c >= '0' && c <= '9';
           });
}

// Strips spaces and tabs but leaves a CR in place, so that isFieldValue() still sees and refuses
// it.
QByteArrayView trimmedOws(QByteArrayView text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

QByteArrayView withoutCr(QByteArrayView line)
{
    // One CR at most belongs to the line end; a second one stays in the line and fails the checks
    // on its content.
    return line.endsWith('\r') ? line.chopped(1) : line;
}

} // namespace

HttpRequestParser::HttpRequestParser(qsizetype maxHeadBytes, qsizetype maxBodyBytes)
    : m_maxHeadBytes(maxHeadBytes)
    , m_maxBodyBytes(maxBodyBytes)
{
}

void HttpRequestParser::append(QByteArrayView bytes)
{
    // After a failure the bytes are dropped, so the buffer cannot grow while the connection winds
    // down.
    if (m_failureStatus == 0)
        m_buffer.append(bytes);
}

HttpRequestParser::Outcome HttpRequestParser::next()
{
    // A failure is sticky: every later call reports the same status again.
    if (m_failureStatus != 0)
        return fail(m_failureStatus);

    if (!m_awaitingBody) {
        skipEmptyLinesBeforeRequest();
        const qsizetype headEnd = findHeadEnd();
        // The limit is checked here for a head still without an end, and again below for one that
        // arrived whole but too long.
        if (headEnd < 0)
            return m_buffer.size() > m_maxHeadBytes ? fail(HeadTooLarge) : Outcome{};
        if (headEnd > m_maxHeadBytes)
            return fail(HeadTooLarge);
        // The head is parsed through views into m_buffer, so its bytes may be removed only after
        // parseHead() has copied what it needs.
        if (const int status = parseHead(QByteArrayView(m_buffer).first(headEnd)); status != 0)
            return fail(status);
        m_buffer.remove(0, headEnd);
        m_scanned = 0;
        m_awaitingBody = true;
    }

    // The head stays parsed in the members while the body arrives, so the next call resumes here.
    // A length of 0 completes at once.
    if (m_buffer.size() < m_bodyLength)
        return {};
    QByteArray body = m_buffer.left(m_bodyLength);
    m_buffer.remove(0, m_bodyLength);
    m_awaitingBody = false;
    // The moved-from members are filled again by the next head before they are read.
    return {Result::Complete,
            RecordedRequest(std::move(m_method), std::move(m_target), std::move(m_version),
                            std::exchange(m_headers, {}), std::move(body)),
            0};
}

HttpRequestParser::Outcome HttpRequestParser::fail(int status)
{
    m_failureStatus = status;
    m_buffer.clear();
    return {Result::Failed, {}, status};
}

// Robust servers ignore stray line ends before a request line (RFC 9112 2.2).
void HttpRequestParser::skipEmptyLinesBeforeRequest()
{
    qsizetype skipped = 0;
    while (true) {
        const QByteArrayView rest = QByteArrayView(m_buffer).sliced(skipped);
        if (rest.startsWith('\n'))
            skipped += 1;
        else if (rest.startsWith("\r\n"))
            skipped += 2;
        else
            break;
    }
    if (skipped > 0) {
        m_buffer.remove(0, skipped);
        // The offsets have shifted, so the search starts over. This happens, for example, when a
        // lone CR was scanned in one read and its LF came in the next.
        m_scanned = 0;
    }
}

// Returns the offset just past the blank line that ends the head, or -1.
qsizetype HttpRequestParser::findHeadEnd()
{
    const qsizetype size = m_buffer.size();
    // Steps back two bytes because the end may be split between reads: if 10 bytes ending in LF CR
    // were scanned, the LF at offset 8 must be seen again once the last LF arrives. Line ends may
    // be LF or CRLF, even mixed.
    for (qsizetype i = std::max<qsizetype>(0, m_scanned - 2); i < size; ++i) {
        if (m_buffer.at(i) != '\n')
            continue;
        if (i + 1 < size && m_buffer.at(i + 1) == '\n')
            return i + 2;
        if (i + 2 < size && m_buffer.at(i + 1) == '\r' && m_buffer.at(i + 2) == '\n')
            return i + 3;
    }
    m_scanned = size;
    return -1;
}

// Expects a head that ends in a blank line and does not start with one, as findHeadEnd() and
// skipEmptyLinesBeforeRequest() ensure; so each search for LF succeeds and a request line is left
// after the blank one is removed.
int HttpRequestParser::parseHead(QByteArrayView head)
{
    m_headers.clear();
    m_bodyLength = 0;
    QList<QByteArrayView> lines;
    for (qsizetype start = 0; start < head.size();) {
        const qsizetype end = head.indexOf('\n', start);
        lines.append(withoutCr(head.sliced(start, end - start)));
        start = end + 1;
    }
    // The head ends with the empty line that findHeadEnd found.
    lines.removeLast();

    if (const int status = parseRequestLine(lines.first()); status != 0)
        return status;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (const int status = parseHeaderLine(lines.at(i)); status != 0)
            return status;
    }
    return checkFraming();
}

int HttpRequestParser::parseRequestLine(QByteArrayView line)
{
    const qsizetype firstSpace = line.indexOf(' ');
    // Splitting at the first two spaces leaves any further space in the version, which then fails
    // as malformed.
    const qsizetype secondSpace = firstSpace < 0 ? -1 : line.indexOf(' ', firstSpace + 1);
    if (secondSpace < 0)
        return BadRequest;
    const QByteArrayView method = line.first(firstSpace);
    const QByteArrayView target = line.sliced(firstSpace + 1, secondSpace - firstSpace - 1);
    const QByteArrayView version = line.sliced(secondSpace + 1);
    if (!isToken(method) || !isTarget(target))
        return BadRequest;

    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        // The size test comes first and keeps the slices in range. "HTTP/2.0" is well formed and
        // gets 505, while "HTTP/2" gets 400.
        const bool wellFormed = version.size() == 8 && version.startsWith("HTTP/")
                && isDigits(version.sliced(5, 1)) && version.at(6) == '.' && isDigits(version.sliced(7));
        return wellFormed ? VersionNotSupported : BadRequest;
    }
    m_method = method.toByteArray();
    m_target = target.toByteArray();
    m_version = version.toByteArray();
    return 0;
}

int HttpRequestParser::parseHeaderLine(QByteArrayView line)
{
    // Obsolete line folding is refused rather than guessed at (RFC 9112 5.2).
    if (line.startsWith(' ') || line.startsWith('\t'))
        return BadRequest;
    const qsizetype colon = line.indexOf(':');
    // Refuses a missing colon (-1) as well as an empty name (0).
    if (colon <= 0)
        return BadRequest;
    const QByteArrayView name = line.first(colon);
    const QByteArrayView value = trimmedOws(line.sliced(colon + 1));
    // A blank before the colon, as in "Host : a", becomes part of the name and fails here.
    if (!isToken(name) || !isFieldValue(value))
        return BadRequest;
    m_headers.append({name.toByteArray(), value.toByteArray()});
    return 0;
}

// Where a body ends must be beyond doubt, or a request could hide inside
// another's body: differing lengths and Transfer-Encoding are refused.
int HttpRequestParser::checkFraming()
{
    int hosts = 0;
    // -1 means that no length was seen yet, which keeps an explicit 0 comparable with later
    // values.
    qint64 length = -1;
    for (const RecordedRequest::Header &header : std::as_const(m_headers)) {
        const QByteArrayView name(header.first);
        if (name.compare("Host", Qt::CaseInsensitive) == 0)
            ++hosts;
        if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
            return NotImplemented;
        if (name.compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        // Repeated equal lengths are accepted, in one field or several: "5, 5" gives 5, "5, 6"
        // gives 400. An empty item is refused too.
        for (const QByteArray &item : header.second.split(',')) {
            const QByteArrayView digits = trimmedOws(item);
            if (!isDigits(digits))
                return BadRequest;
            if (digits.size() > MaxLengthDigits)
                return ContentTooLarge;
            const qint64 value = digits.toByteArray().toLongLong();
            if (length >= 0 && value != length)
                return BadRequest;
            length = value;
        }
    }
    // HTTP/1.1 needs exactly one Host, HTTP/1.0 may do without.
    if (hosts > 1 || (hosts == 0 && m_version == "HTTP/1.1"))
        return BadRequest;
    m_bodyLength = std::max<qint64>(length, 0);
    // Decided from the head alone, so an oversized body is refused before it is buffered.
    return m_bodyLength > m_maxBodyBytes ? ContentTooLarge : 0;
}
