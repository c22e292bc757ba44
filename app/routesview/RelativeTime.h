#pragma once

#include <QCoreApplication>
#include <QString>

// How long ago a moment was, in words: "agora" under 90 s, then minutes, hours
// and days, each rounded to the nearest whole one (halves up). A moment in the
// future counts as now.
class RelativeTime {
    Q_DECLARE_TR_FUNCTIONS(RelativeTime)

public:
    // Both in ms since the epoch; empty for an unknown moment (0).
    static QString ago(qint64 seenAt, qint64 now);
    // What ago says of a moment under 90 s old.
    static QString justNow();
};
