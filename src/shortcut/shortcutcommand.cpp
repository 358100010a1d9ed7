/*
 * Carries out one shortcut request on the session's ShortcutRegistration and turns the outcome
 * into output and an exit status. Refusals and failures speak only on standard error; success puts
 * the configuration line, or else the message, on standard output.
 */
#include "shortcutcommand.h"

#include "shortcutregistration.h"

#include <QString>

#include <cstdio>

int runShortcutCommand(const QString &keys, const QString &recordFile, const QString &frontProgram)
{
    ShortcutRegistration registration = ShortcutRegistration::forSession(recordFile, frontProgram);
    // "None" and "NONE" remove the shortcut too; any other text goes to set(), which judges the
    // keys.
    const ShortcutRegistration::Outcome outcome =
        keys.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0 ? registration.remove()
                                                                      : registration.set(keys);
    switch (outcome.status) {
    case ShortcutRegistration::Outcome::Refused:
        std::fprintf(stderr, "pellumo: %s\n", qPrintable(outcome.message));
        return 2;
    case ShortcutRegistration::Outcome::Failed:
        std::fprintf(stderr, "pellumo: %s\n", qPrintable(outcome.message));
        return 1;
    case ShortcutRegistration::Outcome::Done:
        break;
    }
    // The line alone on standard output, for a script to append where it belongs.
    if (!outcome.line.isEmpty()) {
        std::fprintf(stderr, "pellumo: %s:\n", qPrintable(outcome.message));
        std::printf("%s\n", qPrintable(outcome.line));
    } else {
        std::printf("%s\n", qPrintable(outcome.message));
    }
    // Redirected output is buffered, so a full disk may show only at this flush. The status is
    // then 1 although the registration itself stands.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
