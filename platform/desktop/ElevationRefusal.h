#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Why the elevation tool ran nothing. pkexec(1) ends with 126 when its prompt
// was dismissed and with 127 for every other refusal: a failed
// authentication, no authentication agent, or an error of its own; only its
// message on standard error tells these apart.
struct ElevationRefusal {
    enum class Kind {
        Dismissed,     // the prompt was shown and cancelled
        NotAuthorised, // authentication failed (a wrong password) or the policy said no
        NoAgent,       // no authentication agent could ask
        Failed,        // anything else: reason holds the tool's own words
    };
    Kind kind = Kind::Failed;
    // For Failed: the tool's last error line, as it wrote it (not translated);
    // empty when it wrote none.
    std::string reason;

    // nullopt when exitCode is no refusal of the tool's: the program ran and
    // ended with it. errorOutput is what the tool wrote to its standard error.
    static std::optional<ElevationRefusal> of(int exitCode, std::string_view errorOutput);

    static constexpr int DismissedCode = 126;
    static constexpr int RefusedCode = 127;
};

// The tool's standard error as it arrives. The program it runs shares the
// stream and may write much before the tool's own last words, so only the
// last part is kept.
class ElevationErrorOutput {
public:
    static constexpr std::size_t KeptBytes = 8192;

    void append(std::string_view chunk);
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

} // namespace platform
