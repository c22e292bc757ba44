/*
 * Appends each line under one lock and hands the lists out as copies, so a test can read them
 * while other threads still write.
 */
#include "RecordingOutput.h"

void RecordingOutput::errorLine(std::string_view line)
{
    const std::lock_guard guard(m_lock);
    m_errors.emplace_back(line);
}

void RecordingOutput::outputLine(std::string_view line)
{
    const std::lock_guard guard(m_lock);
    m_output.emplace_back(line);
}

void RecordingOutput::packetPathWarning(std::string_view text, int code)
{
    // Takes no lock here: errorLine takes it, and the mutex is not recursive.
    errorLine(std::string(text) + std::to_string(code));
}

std::vector<std::string> RecordingOutput::errors() const
{
    const std::lock_guard guard(m_lock);
    return m_errors;
}

std::vector<std::string> RecordingOutput::output() const
{
    const std::lock_guard guard(m_lock);
    return m_output;
}
