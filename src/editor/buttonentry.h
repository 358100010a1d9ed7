#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// A launch button's own desktop entry, for what a plain launch string cannot carry: a working
/// folder, a terminal, an icon, a window not maximized. Each lies in a file of its own in the
/// user's data folder, named by the button's launch string.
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

    /// The file's text.
    QByteArray text() const;
    /// Writes the entry to path, or to a new file of a name no other has in folder() when path
    /// is empty, atomically and readable by the user alone. The path written, or empty with
    /// error set.
    QString write(const QString &path, QString *error) const;
};
