#pragma once

#include <QByteArray>

#include <cstdint>

// What the elevated deep clean did, as it writes it for the launcher: one
// compact JSON object {"fileCache","processes","standby","trimmed"}.
struct DeepCleanResult {
    std::uint32_t trimmed = 0;
    std::uint32_t processes = 0;
    bool standby = false;
    bool fileCache = false;

    QByteArray toJson() const;
    // Text that is no JSON object, and members of the wrong type or range, read as 0 and false.
    static DeepCleanResult fromJson(const QByteArray& bytes);
};
