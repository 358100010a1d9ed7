#pragma once

#include <QMap>
#include <QString>

/// What the launcher registered as its shortcut, kept in the user's configuration folder so
/// that a later start, or another process, takes away exactly that.
struct ShortcutRecord {
    /// The way it was registered (ShortcutWays names), empty when there is none.
    QString way;
    /// The keys, in Qt's portable text.
    QString keys;
    /// What the way needs to undo it: paths, property names, ids.
    QMap<QString, QString> values;

    bool isEmpty() const { return way.isEmpty(); }

    /// The record in file; empty when there is none or it cannot be read.
    static ShortcutRecord load(const QString &file);
    /// Writes it to file whole or not at all; false with the reason in problem.
    bool save(const QString &file, QString *problem) const;
    /// Removes file; true when it is gone.
    static bool erase(const QString &file, QString *problem);
};
