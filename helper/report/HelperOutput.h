#pragma once

#include <string_view>

namespace sluicer {

// sluicer's two report streams: Portuguese diagnostics on standard error, and
// "READY" and the StatLines on standard output. Each call writes one whole
// line with its line feed and flushes it.
class HelperOutput {
public:
    virtual ~HelperOutput() = default;
    virtual void errorLine(std::string_view line) = 0;
    virtual void outputLine(std::string_view line) = 0;
    // The standard-error line "<text><code>" of a packet path (a capture or
    // relay thread): written whole if the stream takes it at once, else
    // dropped and counted. It never waits for the reader, nor for another
    // line, and allocates nothing.
    virtual void packetPathWarning(std::string_view text, int code) = 0;
};

} // namespace sluicer
