/*
 * Finds the desktop entry files in the applications folders and parses them into one list.
 * folders() turns the environment into search folders in order of precedence; read() walks them in
 * that order and keeps the first usable file of each desktop id, so a user's entry takes the place
 * of a system-wide one.
 */
#include "applicationcatalog.h"

#include "regularfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>

namespace {

// A desktop entry file is a few kilobytes; anything this big is something else.
constexpr qint64 MaxDesktopEntrySize = 1 << 20;

QStringList pathList(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    QStringList paths;
    // Relative paths in these variables are invalid and ignored, as the standard says.
    for (const QString &path :
         (value.isEmpty() ? fallback : value).split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(path))
            paths.append(QDir::cleanPath(path));
    }
    return paths;
}

} // namespace

bool Application::listedIn(const QString &desktops) const
{
    return entry.type == u"Application" && !entry.noDisplay && !entry.hidden &&
           !entry.exec.isEmpty() && entry.shownIn(desktops);
}

QStringList ApplicationCatalog::folders()
{
    QStringList folders =
        pathList("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
    // XDG_DATA_HOME names one folder, while pathList() splits at every colon.
    folders = folders.mid(0, 1);
    folders += pathList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (QString &folder : folders)
        folder += u"/applications";
    // Keeps the first of equal folders, and with it the higher precedence.
    folders.removeDuplicates();
    return folders;
}

QList<Application> ApplicationCatalog::read(const QStringList &folders,
                                            const std::atomic_bool *cancelled, QStringList *read)
{
    QMap<QString, Application> byId;
    for (const QString &folder : folders) {
        const QDir root(folder);
        if (read && root.exists())
            read->append(folder);
        // Folders too, whatever their names: programs are installed into subfolders.
        QDirIterator files(folder, {QStringLiteral("*.desktop")},
                           QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Readable,
                           QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (files.hasNext()) {
            if (cancelled && *cancelled)
                return {};
            const QString path = files.next();
            const QFileInfo info = files.fileInfo();
            if (info.isDir()) {
                if (read)
                    read->append(path);
                continue;
            }
            // kde/viewer.desktop becomes kde-viewer.desktop, the same id that a file of that name
            // directly in the folder has.
            const QString id = root.relativeFilePath(path).replace(u'/', u'-');
            if (byId.contains(id))
                continue;
            // Only regular files: a pipe would block the read.
            if (!info.isFile() || info.size() > MaxDesktopEntrySize)
                continue;
            QFile file;
            if (!openRegularFile(file, path))
                continue;
            // The limit holds for the read too, since the file may have grown since its size was
            // looked at.
            std::optional<DesktopEntry> entry =
                parseDesktopEntry(readAtMost(file, MaxDesktopEntrySize));
            // Such a file does not claim its id, so one in a later folder can still supply it.
            if (!entry)
                continue;
            byId.insert(id, Application{id, path, std::move(*entry)});
        }
    }
    // QMap hands the values out by ascending id, the order that Catalog::application() needs for
    // its binary search.
    return byId.values();
}
