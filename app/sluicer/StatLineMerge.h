#pragma once

#include <QStringView>
#include <QVariantMap>

#include <optional>

// The local TCP proxy's counters at the moment a statistics line is applied.
struct ProxyCounts {
    int accepted = 0;
    int relayed = 0;
    int failed = 0;
    int active = 0;
};

// sluicer's statistics line ("STAT " and blank-separated key=value words)
// merged into the previous map: a key the line lacks keeps its old value.
// Counters become 64-bit integers (0 for a value that is not a decimal
// number), "paths" and "engine" stay text, "proc" is kept as
// "processFilter", "qos" becomes a bool (true for "on"); "server" is left to
// statsServerField, and unknown keys and words without a key are skipped.
// "at" is atMs, and the proxy's counters come in as "tcp_accepted",
// "tcp_relayed", "tcp_failed" and "tcp_active" only while it runs.
QVariantMap mergeStatLine(QVariantMap stats, QStringView line, qint64 atMs, const std::optional<ProxyCounts>& proxy);
