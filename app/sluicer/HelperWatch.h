#pragma once

#include "common/TranslatableText.h"

#include <QByteArray>
#include <QString>

// What one look at sluicer's run files found.
struct HelperPoll {
    enum class Kind {
        Nothing = 0, // no news, and sluicer is not overdue
        NewLine = 1, // a statistics line sluicer had not written before
        Ended = 2,   // sluicer failed, stopped or stopped answering
    };
    Kind kind = Kind::Nothing;
    QString line;  // NewLine: the line, trimmed
    TranslatableText error; // Ended: the user's text
};

// The watch over a sluicer that the application cannot see (started through
// the elevation prompt) once it is READY: the status file names a failure or
// the end, and the stats file must bring a new line at least every StallMs,
// which a live sluicer always does since its line carries a tick counter.
//
// A plain record: it keeps no file open and reads both files on each poll, on
// whatever monotonic clock the caller passes in. GUI thread.
class HelperWatch {
public:
    static constexpr qint64 StallMs = 6000;

    void reset(const QString& statusFile, const QString& statsFile, qint64 nowMs);
    HelperPoll poll(qint64 nowMs);

    // "O túnel foi encerrado." and "O túnel parou de responder.", context "HelperWatch".
    static TranslatableText endedText();
    static TranslatableText stalledText();

private:
    QString m_statusFile;
    QString m_statsFile;
    QByteArray m_lastLine;
    qint64 m_lastChangeMs = 0;
};
