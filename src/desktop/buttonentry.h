#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

/// A launch button's own desktop entry, for what a plain launch string cannot carry: a working
/// folder, a terminal, an icon, a window not maximized. Each lies in a file of its own in the
/// user's data folder, named after the button, which the button's launch string names. A file
/// is never changed once written: a changed entry is a new file, so that every launch string the
/// undo history holds still finds the entry it named.
struct ButtonEntry {
    QString name;
    /// The program and its arguments.
    QStringList words;
    QString workingFolder;
    bool terminal = false;
    /// A theme icon's name or an image file's path.
    QString icon;
    bool maximized = true;

    /// Whether a plain launch string says it all.
    bool isPlain() const;

    /// The folder of the buttons' own entries: pellumo/buttons in the user's data folder.
    static QString folder();
    /// Whether launchString names one of the buttons' own entries.
    static bool isOwn(const QString &launchString);
    /// Reads the entry file at path; nothing when it cannot be read or starts no program.
    static std::optional<ButtonEntry> read(const QString &path);
    /// The command line that launchString runs, as the user reads it: for one of the buttons'
    /// own entries its program and arguments as a launch string gives them, for anything else
    /// launchString itself.
    static QString commandOf(const QString &launchString);
    /// The file name, without ".desktop", that an entry of a button named name is given: the
    /// name's letters and digits, every run of anything else one '-', no dot or '-' at its
    /// start, at most MaxFileNameChars long; "button" when nothing is left.
    static QString fileNameFor(const QString &name);
    static constexpr int MaxFileNameChars = 60;
    /// Removes the files of folder() for which used(path) is false; how many went.
    static int removeUnused(const std::function<bool(const QString &path)> &used);

    /// The file's text.
    QByteArray text() const;
    /// Writes the entry to a new file in folder(), named after the button (fileNameFor(name)),
    /// numbered "-2", "-3"… when that name is taken, readable by the user alone. The path
    /// written, or empty with error set.
    QString write(QString *error) const;
};
