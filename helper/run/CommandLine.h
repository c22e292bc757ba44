#pragma once

#include "run/HelperOptions.h"

#include <optional>
#include <string>
#include <vector>

namespace sluicer {

// sluicer's option reader. Options are read left to right; one that takes a
// value takes the next argument, whatever it is, and counts as unknown when it
// stands last; an unknown argument is skipped alone. Names are compared
// exactly. A repeated single-valued option keeps its last value; --process,
// --process-dir and --tcp-ranges add to their lists. Those three are checked
// as they are met, before anything else can fail.
//
// --pipe and --parent-pid are both required: without a valid, non-zero parent
// id any process could pose as the pipe's server and hand a root process its
// keys and its run files.
class CommandLine {
public:
    struct Parsed {
        std::optional<HelperOptions> options;
        std::string errorLine; // the standard-error line when refused (exit code 2)
    };

    static Parsed parse(const std::vector<std::string>& arguments);
    static std::string usage(const std::string& programPath);
};

} // namespace sluicer
