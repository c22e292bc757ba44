#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace sluicer {

// What the launcher hands to sluicer. The elevation tool runs the launcher
// with whatever its caller wrote, and one authorisation lasts a while: only a
// route's own options pass, each with its value, so nothing else sluicer can
// do (its self-test modes among them) is reachable as root.
class LaunchArguments {
public:
    struct Refused {
        std::size_t index = 0; // in the arguments after the program's own name
        std::string_view reason;
    };

    // The first argument that may not pass; none when all may.
    static std::optional<Refused> firstRefused(const std::vector<std::string_view>& arguments);
};

} // namespace sluicer
