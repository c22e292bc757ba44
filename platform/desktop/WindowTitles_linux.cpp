/*
 * Picks one title per process from a window list; the list made here is empty.
 */
#include "desktop/WindowTitles.h"

namespace platform {

std::vector<TopLevelWindow> listTopLevelWindows()
{
    return {};
}

std::unordered_map<std::uint32_t, std::string> mainWindowTitles(const std::vector<TopLevelWindow>& windows)
{
    std::unordered_map<std::uint32_t, std::string> titles;
    for (const TopLevelWindow& window : windows) {
        if (!window.visible || window.owned || window.title.empty() || window.pid == 0)
            continue;
        // try_emplace leaves an existing entry alone, so the first title of a pid wins over later
        // ones.
        titles.try_emplace(window.pid, window.title);
    }
    return titles;
}

} // namespace platform
