#pragma once

#include <array>
#include <string_view>

namespace sluicer {

// The options of a route run, as sluicer's option reader takes them. The
// launcher the elevation tool runs passes on these and nothing else, so that
// an authorisation for a route can start nothing but a route.
struct RouteOption {
    std::string_view name;
    bool takesValue = false;
};

inline constexpr std::array RouteOptions = {
    RouteOption{"--pipe", true},
    RouteOption{"--ranges", true},
    RouteOption{"--tcp-ranges", true},
    RouteOption{"--process", true},
    RouteOption{"--process-dir", true},
    RouteOption{"--process-strict", false},
    RouteOption{"--status-file", true},
    RouteOption{"--stats-file", true},
    RouteOption{"--parent-pid", true},
    RouteOption{"--tcp-proxy-port", true},
    RouteOption{"--tcp-query-port", true},
    RouteOption{"--tcp-reset-existing", false},
    RouteOption{"--engine", true},
};

// The option of exactly that name (case matters); nullptr for any other text.
constexpr const RouteOption* findRouteOption(std::string_view name)
{
    for (const RouteOption& option : RouteOptions) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

} // namespace sluicer
