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
};

} // namespace sluicer
