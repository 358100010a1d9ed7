/*
 * Builds a started program's environment as "NAME=value" strings: the inherited entries without
 * the startup variables, then those of this start. A null list counts as empty.
 */
#include "childenvironment.h"

#include <cstring>

namespace {

// Variables that tie a start to the launcher's own startup; each start gets its own or none.
bool isStartupVariable(const char *entry)
{
    // The lengths take in the equals sign, so a variable whose name merely begins the same is
    // kept.
    return std::strncmp(entry, "DESKTOP_STARTUP_ID=", 19) == 0 ||
           std::strncmp(entry, "XDG_ACTIVATION_TOKEN=", 21) == 0;
}

} // namespace

std::vector<std::string> childEnvironment(const char *const *inherited, const QByteArray &token,
                                          const QByteArray &startupId)
{
    std::vector<std::string> variables;
    for (const char *const *entry = inherited; entry && *entry; ++entry)
        if (!isStartupVariable(*entry))
            variables.emplace_back(*entry);
    // A token takes precedence: startupId is used only when there is none.
    if (!token.isEmpty()) {
        variables.push_back("XDG_ACTIVATION_TOKEN=" + token.toStdString());
        variables.push_back("DESKTOP_STARTUP_ID=" + token.toStdString());
    } else if (!startupId.isEmpty()) {
        variables.push_back("DESKTOP_STARTUP_ID=" + startupId.toStdString());
    }
    return variables;
}
