#pragma once

#include "report/HelperOutput.h"

#include <mutex>

namespace sluicer {

// HelperOutput on the process's descriptors 2 and 1; one lock keeps lines
// from different threads whole.
class ConsoleOutput : public HelperOutput {
public:
    void errorLine(std::string_view line) override;
    void outputLine(std::string_view line) override;

private:
    void writeLine(int fd, std::string_view line);

    std::mutex m_lock;
};

} // namespace sluicer
