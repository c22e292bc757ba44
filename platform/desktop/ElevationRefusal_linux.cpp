#include "desktop/ElevationRefusal.h"

#include <array>

namespace platform {

namespace {

// pkexec's own words (polkit 122, never translated): a failed or refused
// authentication, and the three ways it says that no agent could ask
// (none registered, and its fallback on the terminal failing without one).
constexpr std::string_view NotAuthorisedWords = "Error executing command as another user: Not authorized";
constexpr std::array<std::string_view, 3> NoAgentWords{
    "Error executing command as another user: No authentication agent found.",
    "Error creating textual authentication agent:",
    "Error registering local authentication agent:",
};
constexpr std::string_view ErrorLinePrefix = "Error ";
constexpr std::size_t MaxReason = 400;

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The last line that says "Error …" (pkexec's form; GLib's warnings before
// it are noise), else the last line at all.
std::string lastErrorLine(std::string_view output)
{
    std::string_view last;
    std::string_view lastError;
    while (!output.empty()) {
        const std::size_t end = output.find('\n');
        const std::string_view line = trimmed(output.substr(0, end));
        if (!line.empty()) {
            last = line;
            if (line.substr(0, ErrorLinePrefix.size()) == ErrorLinePrefix)
                lastError = line;
        }
        output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
    }
    const std::string_view chosen = lastError.empty() ? last : lastError;
    return std::string(chosen.substr(0, MaxReason));
}

} // namespace

std::optional<ElevationRefusal> ElevationRefusal::of(int exitCode, std::string_view errorOutput)
{
    if (exitCode == DismissedCode)
        return ElevationRefusal{Kind::Dismissed, {}};
    if (exitCode != RefusedCode)
        return std::nullopt;
    if (errorOutput.find(NotAuthorisedWords) != std::string_view::npos)
        return ElevationRefusal{Kind::NotAuthorised, {}};
    for (const std::string_view words : NoAgentWords) {
        if (errorOutput.find(words) != std::string_view::npos)
            return ElevationRefusal{Kind::NoAgent, {}};
    }
    return ElevationRefusal{Kind::Failed, lastErrorLine(errorOutput)};
}

void ElevationErrorOutput::append(std::string_view chunk)
{
    if (chunk.size() >= KeptBytes) {
        m_text.assign(chunk.substr(chunk.size() - KeptBytes));
        return;
    }
    const std::size_t total = m_text.size() + chunk.size();
    if (total > KeptBytes)
        m_text.erase(0, total - KeptBytes);
    m_text.append(chunk);
}

} // namespace platform
