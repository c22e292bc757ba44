/*
 * Judges a running sluicer from its two files, one verdict per poll. The status file is read
 * first, so a failure or an end outranks a fresh statistics line; only then is the stats file
 * compared with the last line taken. reset() must come before the first poll, since it names the
 * files and starts the stall period.
 */
#include "sluicer/HelperWatch.h"

#include "sluicer/HelperTexts.h"
#include "sluicer/RunFile.h"

#include <QtGlobal>

namespace {

constexpr char StatLinePrefix[] = "STAT ";

// A line sluicer is still writing has no line feed yet; it is not news.
bool isWholeStatLine(const QByteArray& bytes)
{
    return bytes.startsWith(StatLinePrefix) && bytes.endsWith('\n');
}

} // namespace

void HelperWatch::reset(const QString& statusFile, const QString& statsFile, qint64 nowMs)
{
    m_statusFile = statusFile;
    m_statsFile = statsFile;
    m_lastLine.clear();
    m_lastChangeMs = nowMs;
}

HelperPoll HelperWatch::poll(qint64 nowMs)
{
    const QString status = QString::fromUtf8(RunFile::read(m_statusFile)).trimmed();
    if (status.startsWith(QLatin1String("ERR")))
        return { HelperPoll::Kind::Ended, {}, helperErrorText(status) };
    if (status.startsWith(QLatin1String("STOPPED")))
        return { HelperPoll::Kind::Ended, {}, endedText() };

    QByteArray stats = RunFile::read(m_statsFile);
    // The whole content is compared, so the same line written again is no news and does not put
    // off the stall.
    if (isWholeStatLine(stats) && stats != m_lastLine) {
        m_lastLine = std::move(stats);
        m_lastChangeMs = nowMs;
        // Taken from m_lastLine because stats has just been moved from.
        return { HelperPoll::Kind::NewLine, QString::fromUtf8(m_lastLine).trimmed(), {} };
    }
    // Strictly more: 6000 ms without a new line is still accepted, 6001 ends the run.
    if (nowMs - m_lastChangeMs > StallMs)
        return { HelperPoll::Kind::Ended, {}, stalledText() };
    return {};
}

TranslatableText HelperWatch::endedText()
{
    return { "HelperWatch", QT_TRANSLATE_NOOP("HelperWatch", "O túnel foi encerrado.") };
}

TranslatableText HelperWatch::stalledText()
{
    return { "HelperWatch", QT_TRANSLATE_NOOP("HelperWatch", "O túnel parou de responder.") };
}
