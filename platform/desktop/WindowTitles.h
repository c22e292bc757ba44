#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

// One top-level window as the window system lists it.
struct TopLevelWindow {
    std::uint32_t pid = 0; // 0 when the owning process is unknown
    bool visible = false;
    bool owned = false;    // a dialog or tool window that belongs to another window
    std::string title;
};

// The top-level windows in the window system's order. No desktop-neutral way
// exists to ask every window's owner process (X11 and each Wayland compositor
// differ, and most compositors refuse), so this form lists none.
std::vector<TopLevelWindow> listTopLevelWindows();

// The main window title of each process: the first visible, unowned window
// with a title met in the list's order.
std::unordered_map<std::uint32_t, std::string> mainWindowTitles(const std::vector<TopLevelWindow>& windows);

} // namespace platform
