#pragma once

#include "desktopentry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

/// One desktop entry file of the desktop's applications folders.
struct Application {
    /// The desktop id: the file's path under its applications folder, '/' written as '-'
    /// ("org.example.Viewer.desktop").
    QString id;
    QString filePath;
    DesktopEntry entry;

    /// Whether the desktop's menus list it: an application that is neither NoDisplay nor
    /// Hidden, shown in desktops (XDG_CURRENT_DESKTOP), with a program to start.
    bool listedIn(const QString &desktops) const;
};

namespace ApplicationCatalog {

/// The applications folders, most important first: $XDG_DATA_HOME/applications (by default
/// ~/.local/share) and each $XDG_DATA_DIRS/applications (by default /usr/local/share and
/// /usr/share).
QStringList folders();

/// Every desktop entry in folders, ordered by desktop id; of entries with the same desktop id
/// only the one in the first folder counts, Hidden ones included (they hide the others). Stops
/// at the next file once cancelled is set. read adds to the list the folders it read,
/// subfolders included.
QList<Application> read(const QStringList &folders, const std::atomic_bool *cancelled = nullptr,
                        QStringList *read = nullptr);

} // namespace ApplicationCatalog
