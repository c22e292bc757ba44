/*
 * Writes the config and renew lines for sluicer as hand-built JSON. Each message function first
 * adds up an upper bound for its line, reserves that much once, then appends the fields in place
 * through the small writers below. Key material is therefore only ever in the ticket it came from
 * and in the returned line. A field added to a writer must also be counted in the room functions,
 * or the buffer could grow and leave key bytes behind in freed memory.
 */
#include "sluicer/HelperMessages.h"

#include "common/HexText.h"
#include "common/Ipv4Text.h"

namespace {

constexpr char Base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Room for everything of an entry that is not key material or host: the key
// names, quotes, the role and the numbers at their widest.
constexpr qsizetype EntryFrame = 192;
// Covers what a line holds besides its entries: the config line has 42 fixed bytes, which leaves
// 22 for the maxPaths number.
constexpr qsizetype LineFrame = 64;
// A JSON escape of one character is at most six ("\u001f").
constexpr qsizetype EscapeWidth = 6;

// Rounds up to whole groups of three bytes, four characters each: 16 bytes give 18 / 3 * 4 = 24,
// and 0 gives 0.
qsizetype base64Length(qsizetype bytes)
{
    return (bytes + 2) / 3 * 4;
}

qsizetype ticketRoom(const TunnelTicket& ticket)
{
    return EntryFrame + 2 * ticket.sessionId.size() + base64Length(ticket.ticket.size())
        + 2 * ticket.sessionKey.size();
}

qsizetype pathRoom(const TunnelPath& path)
{
    return ticketRoom(path.ticket) + EscapeWidth * canonicalHost(path.host).size();
}

// Standard base64 with padding, appended without an intermediate copy.
void appendBase64(QByteArray& out, QByteArrayView bytes)
{
    // char may be signed; without the cast a byte of 0x80 or more would turn negative and spoil
    // the upper bits of the group.
    const auto byteAt = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    qsizetype i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // Three bytes make 24 bits, read out six at a time from the top: "Man" becomes "TWFu".
        const unsigned group = (byteAt(i) << 16) | (byteAt(i + 1) << 8) | byteAt(i + 2);
        for (int shift = 18; shift >= 0; shift -= 6)
            out.append(Base64Digits[(group >> shift) & 0x3f]);
    }
    const qsizetype left = bytes.size() - i;
    if (left == 0)
        return;
    // One or two bytes remain; missing ones count as zero bits and "=" fills the group to four
    // characters: "M" gives "TQ==", "Ma" gives "TWE=".
    const unsigned group = (byteAt(i) << 16) | (left == 2 ? byteAt(i + 1) << 8 : 0U);
    out.append(Base64Digits[(group >> 18) & 0x3f]);
    out.append(Base64Digits[(group >> 12) & 0x3f]);
    out.append(left == 2 ? Base64Digits[(group >> 6) & 0x3f] : '=');
    out.append('=');
}

// A JSON string of text; only the host and the role go through here.
void appendJsonString(QByteArray& out, QStringView text)
{
    static constexpr char HexDigits[] = "0123456789abcdef";
    out.append('"');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\\') {
            out.append('\\');
            out.append(static_cast<char>(u));
        } else if (u >= 0x20 && u < 0x7f) {
            out.append(static_cast<char>(u));
        } else {
            out.append("\\u");
            for (int shift = 12; shift >= 0; shift -= 4)
                out.append(HexDigits[(u >> shift) & 0xf]);
        }
    }
    out.append('"');
}

void appendNumber(QByteArray& out, std::int64_t value)
{
    char digits[24];
    int length = 0;
    const bool negative = value < 0;
    // Counted in the negative range, which also holds the lowest value.
    std::int64_t rest = negative ? value : -value;
    do {
        // rest is zero or negative, so the remainder is too: for -305 it is -5, and '0' + 5 gives
        // '5'. Digits come out last first (5, 0, 3) and are reversed below; the do loop still
        // writes one digit for 0.
        digits[length++] = static_cast<char>('0' - rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (negative)
        out.append('-');
    while (length > 0)
        out.append(digits[--length]);
}

// Every key of a ticket except serverId, which a relay entry may replace.
void appendTicketFields(QByteArray& line, const TunnelTicket& ticket)
{
    // Starts with a comma because the caller has already opened the object and written serverId;
    // the closing brace is added here.
    line.append(",\"sessionId\":\"");
    appendHexLower(line, ticket.sessionId);
    line.append("\",\"ticket\":\"");
    appendBase64(line, ticket.ticket);
    line.append("\",\"sessionKey\":\"");
    appendHexLower(line, ticket.sessionKey);
    line.append("\",\"expiresInMs\":");
    appendNumber(line, ticket.remainingMs());
    line.append('}');
}

QByteArray reservedLine(qsizetype room)
{
    QByteArray line;
    line.reserve(room);
    return line;
}

} // namespace

void appendTicketJson(QByteArray& line, const TunnelTicket& ticket)
{
    line.append("{\"serverId\":");
    appendNumber(line, ticket.serverId);
    appendTicketFields(line, ticket);
}

void appendRelayJson(QByteArray& line, const TunnelPath& path, QStringView role)
{
    line.append("{\"role\":");
    appendJsonString(line, role);
    line.append(",\"serverId\":");
    appendNumber(line, path.serverId);
    line.append(",\"host\":");
    appendJsonString(line, canonicalHost(path.host));
    line.append(",\"port\":");
    appendNumber(line, path.udpPort);
    appendTicketFields(line, path.ticket);
}

QByteArray configMessage(const TunnelRequest& request)
{
    qsizetype room = LineFrame + pathRoom(request.exit);
    for (const TunnelPath& entry : request.entries)
        room += pathRoom(entry);
    QByteArray line = reservedLine(room);
    line.append("{\"type\":\"config\",\"maxPaths\":");
    appendNumber(line, request.maxPaths);
    line.append(",\"relays\":[");
    appendRelayJson(line, request.exit, u"exit");
    for (const TunnelPath& entry : request.entries) {
        line.append(',');
        appendRelayJson(line, entry, u"entry");
    }
    line.append("]}\n");
    return line;
}

QByteArray renewMessage(const QList<TunnelTicket>& tickets)
{
    // Tickets skipped below are counted as well, which only reserves more than needed.
    qsizetype room = LineFrame;
    for (const TunnelTicket& ticket : tickets)
        room += ticketRoom(ticket);
    QByteArray line = reservedLine(room);
    line.append("{\"type\":\"renew\",\"relays\":[");
    // The comma depends on what was written, not on the position in the list, since leading
    // tickets may be skipped.
    bool first = true;
    for (const TunnelTicket& ticket : tickets) {
        if (!isTicketValid(ticket))
            continue;
        if (!first)
            line.append(',');
        first = false;
        appendTicketJson(line, ticket);
    }
    line.append("]}\n");
    return line;
}
