#pragma once

#include "report/HelperOutput.h"

#include <mutex>
#include <string>
#include <vector>

// Collects what sluicer writes on its two streams.
class RecordingOutput : public sluicer::HelperOutput {
public:
    void errorLine(std::string_view line) override
    {
        const std::lock_guard guard(m_lock);
        m_errors.emplace_back(line);
    }
    void outputLine(std::string_view line) override
    {
        const std::lock_guard guard(m_lock);
        m_output.emplace_back(line);
    }
    // Among the standard-error lines, where it goes.
    void packetPathWarning(std::string_view text, int code) override
    {
        errorLine(std::string(text) + std::to_string(code));
    }

    std::vector<std::string> errors() const
    {
        const std::lock_guard guard(m_lock);
        return m_errors;
    }
    std::vector<std::string> output() const
    {
        const std::lock_guard guard(m_lock);
        return m_output;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_errors;
    std::vector<std::string> m_output;
};
