#include "displaycheck.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace DisplayCheck {

namespace {

bool set(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}

} // namespace

bool available(const std::string &platform, const std::string &display)
{
    const bool x11 = !display.empty() || set("DISPLAY");
    const bool wayland = set("WAYLAND_DISPLAY");
    const char *chosen = std::getenv("QT_QPA_PLATFORM");
    const std::string given = !platform.empty() ? platform : std::string(chosen ? chosen : "");
    const std::string_view names = given;
    if (names.empty())
        return x11 || wayland;
    // Qt tries the platforms of a list in turn; each name may carry options after a colon.
    for (size_t at = 0; at <= names.size();) {
        const size_t end = std::min(names.find(';', at), names.size());
        std::string_view name = names.substr(at, end - at);
        name = name.substr(0, name.find(':'));
        at = end + 1;
        if (name.starts_with("xcb")) {
            if (x11)
                return true;
        } else if (name.starts_with("wayland")) {
            if (wayland)
                return true;
        } else if (!name.empty()) {
            // Offscreen, minimal, a frame buffer or a VNC server: none needs a display.
            return true;
        }
    }
    return false;
}

} // namespace DisplayCheck
