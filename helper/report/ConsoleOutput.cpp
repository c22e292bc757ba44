#include "report/ConsoleOutput.h"

#include "base/WholeFile.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <span>
#include <string>

namespace sluicer {

namespace {

// "<text><code>" and a line feed into `line`; its length, 0 when it does not fit.
std::size_t formatLine(std::span<char> line, std::string_view text, int code)
{
    if (text.size() >= line.size())
        return 0;
    std::memcpy(line.data(), text.data(), text.size());
    const auto [end, error] = std::to_chars(line.data() + text.size(), line.data() + line.size() - 1, code);
    if (error != std::errc())
        return 0;
    *end = '\n';
    return static_cast<std::size_t>(end + 1 - line.data());
}

} // namespace

ConsoleOutput::ConsoleOutput(int errorFd, int outputFd)
    : m_errorFd(errorFd)
    , m_outputFd(outputFd)
    , m_warnings(errorFd)
{
}

void ConsoleOutput::writeLine(int fd, std::string_view line)
{
    std::string text(line);
    text += '\n';
    const std::lock_guard guard(m_lock);
    // A console that is gone takes nothing more; there is no one to tell.
    [[maybe_unused]] const int error = platform::WholeFile::write(fd, text);
}

void ConsoleOutput::errorLine(std::string_view line)
{
    writeLine(m_errorFd, line);
}

void ConsoleOutput::outputLine(std::string_view line)
{
    writeLine(m_outputFd, line);
}

// Formatted on the stack and written in one call: a line that cannot go at
// once in one piece does not go at all.
void ConsoleOutput::packetPathWarning(std::string_view text, int code)
{
    std::array<char, platform::NonBlockingWriter::WholeLimit> line;
    const std::size_t size = formatLine(line, text, code);
    if (size == 0 || m_warnings.write({line.data(), size}) != platform::NonBlockingWriter::Written::Whole)
        m_droppedWarnings.fetch_add(1);
}

} // namespace sluicer
