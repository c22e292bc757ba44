#pragma once

#include <atomic>
#include <cstdint>

// What one scan's worker and the scanner that started it share. Each scan
// has its own, held by both, so a worker that outlives its scanner (or runs
// on beside a newer scan) reads and writes only its own.
struct ScanProgress {
    // Set by the scanner; the worker stops before the next relay.
    std::atomic<bool> abortRequested{false};
    // Relays measured so far, counted on the worker.
    std::atomic<std::int32_t> done{0};
    std::atomic<std::int32_t> total{0};
};
