#pragma once

#include "report/HelperOutput.h"

#include <mutex>
#include <string>
#include <vector>

// Collects what sluicer writes on its two streams, from any thread.
class RecordingOutput : public sluicer::HelperOutput {
public:
    void errorLine(std::string_view line) override;
    void outputLine(std::string_view line) override;
    // Among the standard-error lines, where it goes.
    void packetPathWarning(std::string_view text, int code) override;

    std::vector<std::string> errors() const;
    std::vector<std::string> output() const;

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_errors;
    std::vector<std::string> m_output;
};
