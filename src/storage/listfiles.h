#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class SlotList;

/// The six list files, all in one folder that is created when a list file is first written.
class ListFiles {
public:
    explicit ListFiles(QString folder);

    QString folder() const { return m_folder; }
    QString names() const { return path("list1dat.dat"); }
    QString launches() const { return path("list2dat.dat"); }
    QString backupNames() const { return path("list1bkup.dat"); }
    QString backupLaunches() const { return path("list2bkup.dat"); }
    /// Never written or read; only ever deleted together with the two data files.
    QString spare3() const { return path("list3dat.dat"); }
    QString spare4() const { return path("list4dat.dat"); }

private:
    QString path(const char *fileName) const;

    QString m_folder;
};

/// Replaces the file at path with entries, creating its folder when missing. The file is
/// written whole or not at all: on failure the old file stays as it was, and errorString (when
/// given) receives the system's reason.
bool writeListFile(const QString &path, const QStringList &entries, QString *errorString = nullptr);

/// Appends every entry of the file at path to list, letting the event loop run while it reads
/// so that the window stays responsive. Commands that run meanwhile see the list as far as it
/// has been read; the rest is appended after whatever they left. The read stops early when the
/// list is destroyed, or when stopRequested (when given) turns true while it yields. Returns false
/// when the file could not be opened.
bool readListFile(const QString &path, SlotList &list,
                  const std::function<bool()> &stopRequested = {});
