#pragma once

class QString;

/// `pellumo --shortcut KEYS`: registers the shortcut the way the session expects, or takes it
/// away for "none", telling the outcome on standard output and error as a command does. Returns
/// the exit status: 2 for keys refused, 1 for a desktop that refused or did not answer.
int runShortcutCommand(const QString &keys, const QString &recordFile, const QString &frontProgram);
