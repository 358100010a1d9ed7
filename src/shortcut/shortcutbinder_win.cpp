#include "shortcutbinder.h"

// No X11 display to grab a key on.
std::unique_ptr<ShortcutBinder> createX11ShortcutBinder()
{
    return nullptr;
}
