#pragma once

#include "session/SampleRing.h"

#include <QVariantList>

#include <cstddef>
#include <vector>

// The figures of one route session from its relay's ping samples (the round
// trip in ms, -1 for a lost probe): the last sample, the average, jitter and
// loss of the recent window, a short live history, the whole session reduced
// to a chart of at most SessionPoints points, the session's average and its
// 95th-percentile ("worst") ping.
//
// The stored figures are those of the last WindowSamples samples, and so is
// what a session's end reports; the session figures cover its last
// SessionSamples samples. Each is -1 while unknown. Not thread-safe: its owner
// reads and writes it on one thread.
class SessionStatistics {
public:
    static constexpr std::size_t WindowSamples = 240;
    static constexpr std::size_t SessionSamples = 14400;
    static constexpr std::size_t LiveHistorySamples = 60;
    static constexpr std::size_t SessionPoints = 240;
    static constexpr int WorstPercent = 95;

    SessionStatistics();

    // One sample; the stored figures follow it.
    void add(int rttMs);
    // Back to no samples, every figure unknown.
    void clear();

    int pingMs() const { return m_pingMs; }
    int avgPingMs() const { return m_avgPingMs; }
    int jitterMs() const { return m_jitterMs; }
    int lossPct() const { return m_lossPct; }

    // Computed at every read.
    QVariantList history() const;
    QVariantList sessionHistory() const;
    int sessionAvgMs() const;
    int worstPingMs() const;

    std::size_t windowSize() const { return m_window.size(); }
    std::size_t sessionSize() const { return m_session.size(); }

private:
    void updateWindowFigures();

    SampleRing m_window;
    SampleRing m_session;
    // The valid session samples for the selection; sized once, reused.
    mutable std::vector<int> m_scratch;
    int m_pingMs = -1;
    int m_avgPingMs = -1;
    int m_jitterMs = -1;
    int m_lossPct = -1;
};
