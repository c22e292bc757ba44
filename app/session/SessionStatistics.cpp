#include "session/SessionStatistics.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

bool isValid(int sample) { return sample >= 0; }

int meanOrUnknown(std::int64_t sum, std::int64_t count)
{
    return count > 0 ? static_cast<int>(sum / count) : -1;
}

// The integer mean of the valid samples it is given; -1 without any.
struct ValidMean {
    std::int64_t sum = 0;
    std::int64_t count = 0;

    void add(int sample)
    {
        if (isValid(sample)) {
            sum += sample;
            ++count;
        }
    }
    int value() const { return meanOrUnknown(sum, count); }
};

} // namespace

SessionStatistics::SessionStatistics()
    : m_window(WindowSamples)
    , m_session(SessionSamples)
{
    m_scratch.reserve(SessionSamples);
}

void SessionStatistics::add(int rttMs)
{
    m_window.append(rttMs);
    m_session.append(rttMs);
    m_pingMs = rttMs;
    updateWindowFigures();
}

void SessionStatistics::clear()
{
    m_window.clear();
    m_session.clear();
    m_pingMs = -1;
    m_avgPingMs = -1;
    m_jitterMs = -1;
    m_lossPct = -1;
}

// One pass: the valid samples' sum and count, the lost count, and the
// differences between each valid sample and the valid one before it (a lost
// probe between them does not break the pair).
void SessionStatistics::updateWindowFigures()
{
    ValidMean mean;
    std::int64_t lost = 0;
    std::int64_t deltaSum = 0;
    std::int64_t pairs = 0;
    int previous = -1;
    m_window.forEach([&](int sample) {
        if (!isValid(sample)) {
            ++lost;
            return;
        }
        mean.add(sample);
        if (previous >= 0) {
            deltaSum += std::abs(sample - previous);
            ++pairs;
        }
        previous = sample;
    });
    m_avgPingMs = mean.value();
    m_jitterMs = meanOrUnknown(deltaSum, pairs);
    m_lossPct = m_window.isEmpty()
        ? -1
        : static_cast<int>(static_cast<double>(lost) * 100.0 / static_cast<double>(mean.count + lost) + 0.5);
}

QVariantList SessionStatistics::history() const
{
    QVariantList points;
    const std::size_t count = std::min(LiveHistorySamples, m_window.size());
    points.reserve(static_cast<qsizetype>(count));
    m_window.forEachFrom(m_window.size() - count, [&points](int sample) { points.append(sample); });
    return points;
}

// Point k is the mean of samples [k*n/B, (k+1)*n/B): every sample lands in
// exactly one point, and with n <= B each sample is a point of its own.
QVariantList SessionStatistics::sessionHistory() const
{
    QVariantList points;
    const std::size_t n = m_session.size();
    if (n == 0)
        return points;
    const std::size_t buckets = std::min(n, SessionPoints);
    points.reserve(static_cast<qsizetype>(buckets));
    std::size_t bucket = 0;
    std::size_t index = 0;
    std::size_t bucketEnd = n / buckets;
    ValidMean mean;
    m_session.forEach([&](int sample) {
        mean.add(sample);
        if (++index == bucketEnd) {
            points.append(mean.value());
            mean = {};
            ++bucket;
            bucketEnd = (bucket + 1) * n / buckets;
        }
    });
    return points;
}

int SessionStatistics::sessionAvgMs() const
{
    ValidMean mean;
    m_session.forEach([&mean](int sample) { mean.add(sample); });
    return mean.value();
}

int SessionStatistics::worstPingMs() const
{
    m_scratch.clear();
    m_session.forEach([this](int sample) {
        if (isValid(sample))
            m_scratch.push_back(sample);
    });
    const std::size_t n = m_scratch.size();
    if (n <= 2)
        return -1;
    // The integer part of n * 0.95, exactly.
    const std::size_t rank = std::min(n * WorstPercent / 100, n - 1);
    std::nth_element(m_scratch.begin(), m_scratch.begin() + static_cast<std::ptrdiff_t>(rank), m_scratch.end());
    return m_scratch[rank];
}
