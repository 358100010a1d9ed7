#include "displaycheck.h"

namespace DisplayCheck {

// Every Windows session has its desktop.
bool available(const std::string &, const std::string &)
{
    return true;
}

} // namespace DisplayCheck
