#pragma once

#include <string>

/// Whether the window system that Qt is to use has a display to show a window on. Asked before
/// the application object is made, which ends the program when it finds none.
namespace DisplayCheck {

/// platform is the value of Qt's -platform option, display that of its -display option, each
/// empty when not given.
bool available(const std::string &platform, const std::string &display);

} // namespace DisplayCheck
