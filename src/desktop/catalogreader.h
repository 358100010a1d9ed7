#pragma once

#include "applicationcatalog.h"
#include "programicons.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>

/// The desktop's applications as one read of the applications folders found them.
struct Catalog {
    QList<Application> applications;
    ProgramIconIndex icons;
    /// The folders read, subfolders included, and for a folder that is missing the nearest
    /// folder above it that is not: where a change means the catalog may have changed.
    QStringList watched;

    /// The names a program started from the file program may give its windows as app id: the
    /// ids, without ".desktop", of the entries whose Exec starts a program of its file name.
    QStringList desktopIdsOf(const QString &program) const;
    /// The application that entryName, a launch string naming a desktop entry, names: by its
    /// desktop id, or by its file for an absolute path. nullptr when this read has none.
    const Application *application(const QString &entryName) const;
    /// The Name, GenericName and Keywords, one a line, of the application that launchString
    /// starts or names; empty when none is known. Reads no file.
    QString searchTermsFor(const QString &launchString) const;
    /// Reads folders; stops early, with what it has, once cancelled is set.
    static std::shared_ptr<const Catalog> read(const QStringList &folders,
                                               const std::atomic_bool *cancelled = nullptr);

private:
    QHash<QString, QStringList> m_idsByProgram;
    QHash<QString, qsizetype> m_byFile;
};

/// Reads the applications folders on a worker thread, and again when they change, and keeps
/// the one catalog that the icons, the list of installed programs and the window placers share.
class CatalogReader : public QObject {
    Q_OBJECT

public:
    /// folders are the applications folders to read (ApplicationCatalog::folders() for the
    /// desktop's own).
    explicit CatalogReader(const QStringList &folders, QObject *parent = nullptr);
    /// Stops a read under way at its next file, and waits only for that.
    ~CatalogReader() override;

    /// Reads the folders now, unless that has begun.
    void start();
    /// The catalog of the last read; none before the first one ends.
    std::shared_ptr<const Catalog> catalog() const { return m_catalog; }
    /// Whether a read is under way or due.
    bool isReading() const { return m_reading || m_readAgain || m_settle.isActive(); }
    QStringList watchedFolders() const { return m_watcher.directories(); }
    /// The applications folders it reads.
    QStringList folders() const { return m_folders; }

    /// The most folders watched; an applications folder has a few.
    static constexpr int MaxWatched = 256;

signals:
    /// A read has ended; catalog() is what it found.
    void changed();

private:
    void read();
    void finished(std::shared_ptr<const Catalog> catalog);
    void folderChanged(const QString &folder);
    QSet<QString> aboveMissing() const;

    QStringList m_folders;
    bool m_started = false;
    bool m_reading = false;
    bool m_readAgain = false;
    std::shared_ptr<const Catalog> m_catalog;
    std::shared_ptr<std::atomic_bool> m_cancelled;
    // Folders above a missing applications folder: only its coming counts there.
    QSet<QString> m_above;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QThreadPool m_worker;
};
