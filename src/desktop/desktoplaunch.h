#pragma once

#include <QString>
#include <QStringList>

#include <functional>

/// What a launch string that names a desktop entry file starts, read as a desktop would.
struct DesktopLaunch {
    /// The entry file found; empty when none was.
    QString filePath;
    /// Its name in the user's language.
    QString name;
    /// Its Icon value: a theme name or an absolute path.
    QString icon;
    /// The program and its arguments, field codes handled; a terminal's words ahead of them
    /// for an entry that runs in one.
    QStringList words;
    /// Where the program starts; empty: where the launcher runs.
    QString workingFolder;
    /// Whether its window is to come up maximized.
    bool maximized = true;
    /// Whether it runs in a terminal.
    bool terminal = false;
    /// Whether the refusal is only that no terminal was found to run it in.
    bool lacksTerminal = false;
    /// Why it cannot start, in words for the user; empty when it can.
    QString refusal;

    /// Whether launchString names a desktop entry: an absolute path ending in ".desktop", or a
    /// desktop id ("org.example.App.desktop") to be found in the applications folders.
    static bool isEntryName(const QString &launchString);
    /// The file that entryName names: itself when a path, else the first file of that desktop
    /// id in folders (ApplicationCatalog::folders() when empty). Empty when there is none.
    static QString locate(const QString &entryName, const QStringList &folders = {});
    /// The launch string that names the entry file at filePath: its desktop id where that id
    /// finds this very file in folders (ApplicationCatalog::folders() when empty), else its
    /// absolute path.
    static QString nameFor(const QString &filePath, const QStringList &folders = {});
    /// Reads what entryName starts. find tells where a program name without a folder is found
    /// (QStandardPaths::findExecutable by default), for TryExec and the terminal.
    static DesktopLaunch read(const QString &entryName, const QStringList &folders = {},
                              const std::function<QString(const QString &)> &find = {});
};

namespace Terminal {
/// The words that start a program in the user's terminal, to be followed by the program and its
/// arguments: xdg-terminal-exec where installed, then the desktop's own choice where it can be
/// read (KDE's TerminalApplication), then the known terminals as Terminal::command finds them.
/// Empty when no terminal is found.
QStringList preferred(const std::function<QString(const QString &)> &find = {});
} // namespace Terminal
