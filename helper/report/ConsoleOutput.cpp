#include "report/ConsoleOutput.h"

#include <cerrno>
#include <string>
#include <unistd.h>

namespace sluicer {

void ConsoleOutput::writeLine(int fd, std::string_view line)
{
    std::string text(line);
    text += '\n';
    const std::lock_guard guard(m_lock);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        done += static_cast<std::size_t>(written);
    }
}

void ConsoleOutput::errorLine(std::string_view line)
{
    writeLine(STDERR_FILENO, line);
}

void ConsoleOutput::outputLine(std::string_view line)
{
    writeLine(STDOUT_FILENO, line);
}

} // namespace sluicer
