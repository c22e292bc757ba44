/*
 * Keeps one status word and one statistics line in two open files, replacing the whole content on
 * each write. Both openers go through openInto, which fills the descriptor that the writers and
 * stopRequested later use under the same lock. Only the signal path may go on without that lock,
 * after a bounded wait.
 */
#include "report/RunFiles.h"

#include "base/WholeFile.h"

#include <cstring>
#include <ctime>
#include <unistd.h>

namespace sluicer {

namespace {

constexpr std::string_view StopWord = "STOP";
constexpr std::size_t StatusReadSize = 15;
constexpr std::string_view StatLinePrefix = "STAT ";
constexpr int SignalLockTries = 100;
constexpr long SignalLockPauseNs = 1000000;

} // namespace

RunFiles::Opened RunFiles::openStatusFile(const platform::RunFolder& folder, const std::string& path)
{
    return openInto(m_status, folder, path);
}

RunFiles::Opened RunFiles::openStatsFile(const platform::RunFolder& folder, const std::string& path)
{
    return openInto(m_stats, folder, path);
}

RunFiles::Opened RunFiles::openInto(platform::UniqueFd& file, const platform::RunFolder& folder, const std::string& path)
{
    // Opened before the lock is taken, so opening holds up no writer, and a refusal leaves the
    // earlier descriptor in place.
    std::optional<platform::UniqueFd> fd = folder.openFile(path);
    if (!fd)
        return Opened::Refused;
    const std::lock_guard guard(m_lock);
    file = std::move(*fd);
    return Opened::Yes;
}

void RunFiles::replaceContent(int fd, std::string_view text)
{
    // A write that fails is not reported: the next word or line replaces it.
    [[maybe_unused]] const int error = platform::WholeFile::rewrite(fd, text);
}

void RunFiles::writeStatusWord(std::string_view word)
{
    const std::lock_guard guard(m_lock);
    replaceContent(m_status.get(), word);
}

void RunFiles::writeStatLine(std::string_view line)
{
    const std::lock_guard guard(m_lock);
    replaceContent(m_stats.get(), line);
}

bool RunFiles::stopRequested()
{
    const std::lock_guard guard(m_lock);
    if (!m_status.isValid())
        return false;
    char start[StatusReadSize] = {};
    const ssize_t got = ::pread(m_status.get(), start, sizeof start, 0);
    // The signed cast keeps a failed read of -1 below 4; compared as unsigned it would pass. A
    // half-written "STO" gives 3 and is no stop either.
    return got >= static_cast<ssize_t>(StopWord.size()) && std::string_view(start, StopWord.size()) == StopWord;
}

void RunFiles::writeStatusWordFromSignal(const char* word)
{
    bool locked = false;
    // At most 100 tries with pauses of 1,000,000 ns: about 0.1 s before the word is written
    // without the lock.
    for (int attempt = 0; attempt < SignalLockTries && !locked; ++attempt) {
        locked = m_lock.try_lock();
        if (!locked) {
            const timespec pause{0, SignalLockPauseNs};
            ::nanosleep(&pause, nullptr);
        }
    }
    replaceContent(m_status.get(), std::string_view(word, std::strlen(word)));
    // Unlocking a mutex that this call did not take would be undefined behaviour.
    if (locked)
        m_lock.unlock();
}

bool RunFiles::isWholeStatLine(std::string_view text)
{
    return text.starts_with(StatLinePrefix) && text.find('\n') == text.size() - 1;
}

} // namespace sluicer
