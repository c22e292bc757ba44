#include "launch/LaunchArguments.h"

#include "run/RouteOptions.h"

namespace sluicer {

std::optional<LaunchArguments::Refused> LaunchArguments::firstRefused(const std::vector<std::string_view>& arguments)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const RouteOption* option = findRouteOption(arguments[i]);
        if (option == nullptr)
            return Refused{i, "not a route option"};
        if (!option->takesValue)
            continue;
        // sluicer would read an option standing last as unknown: refused here
        // rather than passed on for sluicer to skip.
        if (i + 1 == arguments.size())
            return Refused{i, "value missing"};
        ++i;
    }
    return std::nullopt;
}

} // namespace sluicer
