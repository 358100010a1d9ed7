#pragma once

#include "regularfile.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class EntryStore;
class SlotList;

/// The six list files, all in one folder that is created when a list file is first written.
class ListFiles {
public:
    /// How long a list file whose last line has no line end must have been left alone before it
    /// counts as whole: until then another program is taken to be still writing it.
    static constexpr int QuietMs = 2000;
    /// The longest line a read takes, far beyond any name or command line; a longer line ends
    /// what the read takes from its file.
    static constexpr qsizetype MaxLineBytes = qsizetype(64) << 20;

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

/// A new version of a list file, written in full beside the old one, which it replaces only on
/// commit(). Destroyed uncommitted, it leaves the old file as it was.
class PendingListFile {
public:
    explicit PendingListFile(const QString &path);

    /// Writes entries, creating the folder (private to the user) when missing, and checks that
    /// every byte reached the disk. New files are readable by their owner only.
    bool prepare(const QStringList &entries);
    bool prepare(const EntryStore &entries);
    /// Replaces the old file with the prepared one.
    bool commit();
    /// The system's reason for the last failure.
    QString errorString() const { return m_error; }
    /// Once prepared: the ListPrint of what a read of the new file will take.
    QByteArray print() const { return m_print; }
    /// Once prepared: the BytesPrint of the new file.
    QByteArray contentPrint() const { return m_contentPrint; }

private:
    bool fail(const QString &reason);
    bool prepareBytes(const QByteArray &bytes);

    QString m_path;
    QSaveFile m_file;
    QString m_error;
    QByteArray m_print;
    QByteArray m_contentPrint;
};

/// Replaces the file at path with entries. The file is written whole or not at all: on failure
/// the old file stays as it was, and errorString (when given) receives the system's reason.
bool writeListFile(const QString &path, const QStringList &entries, QString *errorString = nullptr);

/// Deletes the list file at path unless it is read-only; returns whether it is gone.
bool removeListFile(const QString &path);

/// Whether another program seems to be still writing the list file at path: its last line has no
/// line end, and it was changed less than ListFiles::QuietMs ago. Such a file is neither read
/// whole nor overwritten until it has ended its line or been left alone that long; a file that
/// never gets a last line end, as some editors write them, is read whole after that. A last line
/// already longer than ListFiles::MaxLineBytes counts as finished at once, as a read takes it: no
/// read takes it or anything after it, whatever its writer adds.
bool isBeingWritten(const QString &path);

/// What became of one read.
struct ListFileRead {
    /// False when there was no regular file to read at the path.
    bool opened = false;
    /// Entries of the file appended to the list.
    qint64 taken = 0;
    /// Entries of the file that the list had no room for.
    qint64 leftOut = 0;
    /// The file was written, or another file put at its path, while it was read. The read
    /// stopped there: the list keeps what came before the change and nothing after it.
    bool changed = false;
    /// The file seemed to be still being written (isBeingWritten()): its last line, which had no
    /// line end yet, was not taken.
    bool unfinished = false;
};

/// Reads one list file into a list in two steps: a first part at once, and the rest while the
/// event loop runs. Between the two the file is closed; the rest is read only from the same
/// unchanged file.
class ListFileReader {
public:
    ListFileReader(const QString &path, SlotList &list);
    ~ListFileReader();
    ListFileReader(const ListFileReader &) = delete;
    ListFileReader &operator=(const ListFileReader &) = delete;

    /// Appends entries without letting the event loop run until the list has gained entries
    /// of them, no more can be taken, or a bounded number of bytes has been read.
    void readHead(int entries);
    /// The path of the file read, as given.
    QString path() const;
    /// Whether the read is over: the file was read to its end, or could not be read on.
    bool isOver() const;
    /// Once the read is over: the ListPrint of what a read of the file into an empty list takes,
    /// made as this read went, whatever room its list had. Empty when the read did not get that
    /// far, or the file changed under it.
    QByteArray print() const;
    /// The file read, as it was when the read opened it.
    FileIdentity identity() const;
    /// Appends the rest as readListFile does and tells what became of the whole read.
    ListFileRead readRest(const std::function<bool()> &stopRequested = {});
    /// Whether a reader is appending entries to a list at this moment: a change of a list seen
    /// meanwhile is the read's, any other while a read runs is an edit made during it.
    static bool isAppending();

private:
    class State;
    std::unique_ptr<State> d;
};

/// Hands take, in order, every entry that a read of the file at path into an empty list would
/// append: no more than a list holds, nothing after a line too long to take or after a change of
/// the file, and no last line that is still being written. Reads no further than that, and does not
/// let the event loop run.
void scanListFile(const QString &path, const std::function<void(const QString &)> &take);

/// Appends every entry of the file at path to list, letting the event loop run while it reads
/// so that the window stays responsive. Commands that run meanwhile see the list as far as it
/// has been read; the rest is appended after whatever they left. Once the list is full, the rest
/// of the file is only counted. The read stops early when the list is destroyed, when
/// stopRequested (when given) turns true while it yields, or when the file changes under it.
ListFileRead readListFile(const QString &path, SlotList &list,
                          const std::function<bool()> &stopRequested = {});
