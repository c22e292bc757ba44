/*
 * Cuts a byte stream into text lines, carrying the unfinished tail in m_partial between calls.
 * Once a line is too long, m_dropping discards its bytes up to its line feed, and the next line
 * starts afresh.
 */
#include "sluicer/HelperOutputLines.h"

QStringList HelperOutputLines::take(QByteArrayView chunk)
{
    QStringList lines;
    qsizetype position = 0;
    while (position < chunk.size()) {
        const qsizetype lineFeed = chunk.indexOf('\n', position);
        const qsizetype end = lineFeed < 0 ? chunk.size() : lineFeed;
        const QByteArrayView piece = chunk.sliced(position, end - position);
        if (!m_dropping && m_partial.size() + piece.size() > MaxLineBytes) {
            m_partial.clear();
            m_dropping = true;
        } else if (!m_dropping) {
            m_partial.append(piece);
        }
        if (lineFeed < 0)
            break;
        // Decoded only when complete, so a UTF-8 character split between two chunks stays intact.
        if (!m_dropping)
            lines << QString::fromUtf8(m_partial).trimmed();
        m_partial.clear();
        m_dropping = false;
        position = lineFeed + 1;
    }
    return lines;
}

void HelperOutputLines::clear()
{
    m_partial.clear();
    m_dropping = false;
}
