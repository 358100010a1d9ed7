#include "shortcutbinder.h"

bool ShortcutBinder::hold(const GlobalShortcut &, QString *)
{
    return true;
}
