#pragma once

#include "base/UniqueFd.h"
#include "elevated/RunFolder.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace sluicer {

// The status file and the stats file that sluicer shares with the
// application: one StatusWord, and the last StatLine. Both must already exist
// directly inside the run folder (see platform::RunFolder::openFile). One lock
// guards every write to either file and every read of the status file.
//
// A write cuts the file first and then writes from offset 0, so a reader sees
// the old content, nothing, part of the new content, or all of it, but never
// new bytes followed by the tail of a longer old content. Readers therefore
// accept a StatLine only whole (see isWholeStatLine).
class RunFiles {
public:
    enum class Opened { Yes, Refused };

    Opened openStatusFile(const platform::RunFolder& folder, const std::string& path);
    Opened openStatsFile(const platform::RunFolder& folder, const std::string& path);

    bool hasStatusFile() const { return m_status.isValid(); }
    bool hasStatsFile() const { return m_stats.isValid(); }

    // Nothing happens without the file. Write failures are not reported: the
    // next word or line replaces the content anyway.
    void writeStatusWord(std::string_view word);
    void writeStatLine(std::string_view line);

    // The status file begins with "STOP" (so "STOP\n" and "STOPPED" count too);
    // false without a status file or when it cannot be read.
    bool stopRequested();

    // For the crash handler, inside a signal handler: tries the lock for a
    // short while and writes anyway when it cannot get it, so a thread that
    // crashed while holding it cannot hang the process.
    void writeStatusWordFromSignal(const char* word);

    // What the application's reader accepts from the stats file: "STAT ",
    // then one line ending in its only line feed.
    static bool isWholeStatLine(std::string_view text);

private:
    Opened openInto(platform::UniqueFd& file, const platform::RunFolder& folder, const std::string& path);
    static void replaceContent(int fd, std::string_view text);

    std::mutex m_lock;
    platform::UniqueFd m_status;
    platform::UniqueFd m_stats;
};

} // namespace sluicer
