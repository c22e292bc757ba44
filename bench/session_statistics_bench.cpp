// What one ping sample costs the GUI thread once a session has run four
// hours: the sample itself, then the live chart, the session chart, the
// session's average and its worst ping, as the page reads them after each
// statsChanged.
#include "session/SessionStatistics.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

namespace {

// Pings around 40 ms with a lost probe about once in 50.
class SampleSource {
public:
    int next()
    {
        return m_lost(m_random) == 0 ? -1 : m_ping(m_random);
    }

private:
    std::mt19937 m_random{2026};
    std::uniform_int_distribution<int> m_ping{20, 90};
    std::uniform_int_distribution<int> m_lost{0, 49};
};

void sampleAndReads(benchmark::State& state)
{
    SessionStatistics statistics;
    SampleSource source;
    for (std::size_t i = 0; i < SessionStatistics::SessionSamples; ++i)
        statistics.add(source.next());
    for (auto _ : state) {
        statistics.add(source.next());
        benchmark::DoNotOptimize(statistics.history());
        benchmark::DoNotOptimize(statistics.sessionHistory());
        benchmark::DoNotOptimize(statistics.sessionAvgMs());
        benchmark::DoNotOptimize(statistics.worstPingMs());
    }
}

// The sample alone: one pass over the 240-sample window.
void sampleOnly(benchmark::State& state)
{
    SessionStatistics statistics;
    SampleSource source;
    for (std::size_t i = 0; i < SessionStatistics::SessionSamples; ++i)
        statistics.add(source.next());
    for (auto _ : state) {
        statistics.add(source.next());
        benchmark::DoNotOptimize(statistics.avgPingMs());
    }
}

} // namespace

BENCHMARK(sampleAndReads)->Unit(benchmark::kMicrosecond);
BENCHMARK(sampleOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
