#include "report/ConsoleOutput.h"

#include "base/WholeFile.h"

#include <string>
#include <unistd.h>

namespace sluicer {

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
    writeLine(STDERR_FILENO, line);
}

void ConsoleOutput::outputLine(std::string_view line)
{
    writeLine(STDOUT_FILENO, line);
}

} // namespace sluicer
