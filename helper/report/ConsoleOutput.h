#pragma once

#include "report/HelperOutput.h"

#include "base/NonBlockingWriter.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unistd.h>

namespace sluicer {

// HelperOutput on the process's descriptors 2 and 1. One lock keeps the
// ordinary lines of different threads whole; they wait for the reader.
// Packet-path warnings take neither the lock nor a blocking write: each goes
// out in one non-blocking write, which a pipe takes whole or not at all, so
// a reader that stopped reading costs lines, never the game's packets.
class ConsoleOutput : public HelperOutput {
public:
    explicit ConsoleOutput(int errorFd = STDERR_FILENO, int outputFd = STDOUT_FILENO);

    void errorLine(std::string_view line) override;
    void outputLine(std::string_view line) override;
    void packetPathWarning(std::string_view text, int code) override;

    // Packet-path warnings that standard error did not take.
    std::uint64_t droppedWarnings() const { return m_droppedWarnings.load(); }

private:
    void writeLine(int fd, std::string_view line);

    const int m_errorFd;
    const int m_outputFd;
    std::mutex m_lock;
    const platform::NonBlockingWriter m_warnings;
    std::atomic<std::uint64_t> m_droppedWarnings{0};
};

} // namespace sluicer
