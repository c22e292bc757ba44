#pragma once

#include "elevated/RunFolder.h"

#include <QByteArrayView>
#include <QString>

// The run files of one start, "quorvel-helper-<ms since the epoch>.status"
// and ".stats", made in the account's run folder, and the purge of old ones.
class HelperRunFiles {
public:
    static constexpr qint64 PurgeAgeMs = 24LL * 60 * 60 * 1000;

    // The base path (without ".status"/".stats") for a start at nowMs.
    static QString basePath(const platform::RunFolder& folder, qint64 nowMs);

    // Puts bytes into the file at path (in folder), replacing what was there;
    // 0600, never through a link. False when any of it failed.
    static bool write(const platform::RunFolder& folder, const QString& path, QByteArrayView bytes);

    // Deletes every regular file of the folder whose name begins with
    // "quorvel-helper-" and that was last changed more than PurgeAgeMs before
    // nowMs. Failures are ignored: the next purge tries again.
    static void purge(const platform::RunFolder& folder, qint64 nowMs);
};
