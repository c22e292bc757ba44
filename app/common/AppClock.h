#pragma once

#include <QtGlobal>

// The application's two readings of the time behind one seam, so that timing
// rules are tested without sleeping and either reading can be moved alone:
//   monotonic milliseconds: durations that must not jump when the system's
//       time is set (sluicer's start through elevation, the silence of its
//       statistics); counts from an arbitrary point, never goes back
//   the wall clock in milliseconds since 1970-01-01 UTC: times that are kept,
//       shown or sent, and the waits counted against them; steps either way
//       whenever the system's time is set
// A class reads the one its rule is written in; swapping them changes what a
// set clock does to it. The program runs on one SystemAppClock, which the
// composition root owns and hands to every class that reads the time.
class AppClock {
public:
    virtual ~AppClock() = default;

    virtual qint64 monotonicMs() const = 0;
    virtual qint64 wallMs() const = 0;

    // Whole seconds since the epoch, for the tables that keep times as seconds.
    qint64 wallSeconds() const { return wallMs() / 1000; }
};
