#pragma once

#include <QString>
#include <QStringList>

#include <functional>

/// What a desktop entry file starts, written as a pair of list entries: its name in the user's
/// language and a launch string that starts its program with its arguments. When the entry
/// cannot be written so, refusal says why, in words for the user, and the launch string is
/// empty; the name is still given when the entry has one.
struct DesktopProgram {
    QString name;
    QString launchString;
    QString refusal;

    /// Reads the file at path. find tells where a program name without a folder is found
    /// (QStandardPaths::findExecutable by default); it finds the terminal for an entry that
    /// runs in one.
    static DesktopProgram fromFile(const QString &path,
                                   const std::function<QString(const QString &)> &find = {});
};

namespace Terminal {
/// The words that start a program in the desktop's terminal, to be followed by the program and
/// its arguments; empty when no known terminal is found.
QStringList command(const std::function<QString(const QString &)> &find = {});
} // namespace Terminal

namespace DesktopLocale {
/// The language the desktop shows its menus in (LC_ALL, LC_MESSAGES, LANG), such as
/// "de_DE.UTF-8".
QString messages();
} // namespace DesktopLocale
