#pragma once

#include "regularfile.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <optional>

class CatalogReader;

/// What a button shows of the desktop entry that its launch string names.
struct EntryLook {
    /// The entry's name in the user's language; empty when it has none or is no entry.
    QString name;
    /// Its Icon value: a theme name or an absolute path.
    QString icon;
    /// For an entry file named by its path: the program and arguments of its Exec line as a
    /// launch string gives them; empty when it has none that can be read.
    QString command;
};

/// The looks of the desktop entries that launch strings name, found without reading any file on
/// the thread that asks: a desktop id is looked up in the catalog, which is read on its own
/// worker; an entry file named by its path is read on a worker of this one, through the bounded
/// regular-file reader, and kept until the file changes.
class EntryLooks : public QObject {
    Q_OBJECT

public:
    explicit EntryLooks(CatalogReader *catalog, QObject *parent = nullptr);
    /// Waits for the file being read, which the read's bound keeps short.
    ~EntryLooks() override;

    /// The look of the entry that entryName (DesktopLaunch::isEntryName) names, as far as it is
    /// known now; nothing while it is still to be read, changed() telling when it is known. An
    /// entry file that has changed since it was read is read again, its old look standing
    /// meanwhile.
    std::optional<EntryLook> look(const QString &entryName);
    /// Whether an entry file or the catalog is being read.
    bool isReading() const;

    /// Entry files kept at most; more are forgotten and read again when next asked for.
    static constexpr int MaxKept = 1024;

signals:
    /// Looks asked for are known, or changed: they may be asked for again.
    void changed();

private:
    struct Kept {
        FileIdentity identity;
        EntryLook look;
        bool known = false;
        bool reading = false;
    };
    void read(const QString &path);
    void readDone(const QString &path, const FileIdentity &identity, const EntryLook &look);
    void announce();

    CatalogReader *m_catalog;
    QHash<QString, Kept> m_kept;
    int m_reading = 0;
    bool m_announcing = false;
    QFileSystemWatcher m_watcher;
    QThreadPool m_worker;
};
