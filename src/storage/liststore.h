#pragma once

#include "asidefile.h"
#include "listfiles.h"

#include "regularfile.h"

#include <QByteArray>
#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class SlotList;

/// Moves the two lists between the window and pairs of list files: the name list always first,
/// and the second file of a pair handled whatever became of the first. While a read runs, other
/// commands may run too; the list-file commands ask isReading() and are refused meanwhile.
class ListStore : public QObject {
    Q_OBJECT

public:
    ListStore(const ListFiles &files, SlotList *names, SlotList *launches,
              QObject *parent = nullptr);
    ~ListStore() override;

    /// What a write may do to files that another program changed since the window last read or
    /// wrote them.
    enum class Unseen { Overwrite, ReadAgain, Cancel };
    /// Asked with the names of the changed files before they would be overwritten.
    using OverwriteQuestion = std::function<Unseen(const QStringList &fileNames)>;

    const ListFiles &files() const { return m_files; }
    SlotList *names() const { return m_names; }
    SlotList *launches() const { return m_launches; }
    bool isReading() const { return m_reading; }

    /// Appends the entries of namesPath to the name list, then those of launchesPath to the
    /// launch list, letting the event loop run meanwhile. Entries that found no room are
    /// reported once, after both reads, through entriesLeftOut().
    /// The read is one step of the lists' history named stepText, or none when it is empty.
    void read(const QString &namesPath, const QString &launchesPath, const QString &stepText = {});
    /// Begins a read as read() does, but appends only the first entries of each file at once,
    /// without letting the event loop run; finishRead() reads the rest. isReading() holds from
    /// here until the read ends.
    void beginRead(const QString &namesPath, const QString &launchesPath, int entries,
                   const QString &stepText = {});
    /// Reads what beginRead() left, letting the event loop run meanwhile, and ends the read.
    void finishRead();
    /// Writes the name list to namesPath and the launch list to launchesPath as a pair: both
    /// files are prepared in full before either replaces its old file, so that on any failure
    /// both stay as they were. Neither is written while another program is still writing one
    /// (isBeingWritten()). Returns nothing on success, else one line for each file that
    /// failed, naming it and the system's reason, and a last line saying what was kept.
    QStringList write(const QString &namesPath, const QString &launchesPath);
    /// Empties both lists, then deletes the names file, the launch file and the two spare files,
    /// passing over any that cannot be deleted or are read-only. The backups stay. Undoing it
    /// writes the deleted files back as they were.
    void clear();

    /// The files of paths that changed since the window last read, wrote or deleted them, by
    /// name; a file the window has not yet dealt with counts as unchanged.
    QStringList unseenChanges(const QStringList &paths) const;
    /// Takes the files at paths as they are now as seen.
    void markSeen(const QStringList &paths);
    void setOverwriteQuestion(OverwriteQuestion question) { m_question = std::move(question); }
    /// Whether the pair may be written: asks first when either file changed unseen. On Read
    /// Again, readAgainRequested() is raised and the answer is no. A file still being written is
    /// not asked about: write() refuses it.
    bool mayOverwrite(const QString &namesPath, const QString &launchesPath);
    /// Deletes a list file, the deletion being undoable in the step being recorded: the file is
    /// moved aside unread, and moved back on undo. Without a step to record it in, it is
    /// deleted for good.
    bool deleteFile(const QString &path);
    /// Makes a running read stop after the field it is at, before the next file.
    void stopReading();
    /// The ListPrint of what a read of the file at path into an empty list would take, when
    /// that is known without reading the file: it is missing, or it is the version that this
    /// store last read in full, wrote or wrote back. Empty when it is not known.
    QByteArray knownPrint(const QString &path) const;

signals:
    void readingChanged(bool reading);
    /// write() replaced both files of the pair with the lists.
    void written(const QString &namesPath, const QString &launchesPath);
    /// A read found more entries than a list could take: one line for each such file, naming it
    /// and how many entries were left out.
    void entriesLeftOut(const QStringList &files);
    /// Files were changed by another program while they were read: one line for each, naming it
    /// and how many of its entries were taken before the change.
    void filesChanged(const QStringList &files);
    /// The user chose to read the pair again rather than overwrite it.
    void readAgainRequested(const QString &namesPath, const QString &launchesPath);
    /// An undone Clear could not write files back: one line for each, naming it and why.
    void restoreFailed(const QStringList &files);
    /// A read left out the last line of these files, which other programs seemed to be still
    /// writing; the files count as changed since they were read.
    void filesBeingWritten(const QStringList &paths);

private:
    class DeletedFile;

    struct Stamp {
        FileIdentity identity;
        // Kept for a file written so recently that a second change could leave its size and time
        // as they were.
        QByteArray print;
    };
    // written, when given, is the BytesPrint of what was just written to path.
    static Stamp stampOf(const QString &path, const QByteArray &written = {});
    // Takes the file just written at path, whose bytes have contentPrint, as seen.
    void markWritten(const QString &path, const QByteArray &contentPrint);
    // What a read or write found the file at path to hold, when the file is still as it was;
    // not whole when the read left out a last line still being written.
    void rememberPrint(const QString &path, const FileIdentity &identity, const QByteArray &print,
                       bool whole = true);
    // Whether another program seems to be still writing the file at path (isBeingWritten()).
    bool isWrittenByOthers(const QString &path) const;
    struct Printed {
        FileIdentity identity;
        QByteArray print;
        bool whole = true;
    };
    // What the store knew of a file before it was moved aside: the same file put back is known
    // again, without a read.
    struct Known {
        FileIdentity identity;
        std::optional<Stamp> seen;
        std::optional<Printed> printed;
    };
    // Moves the file at path into aside; known receives what the store knew of it.
    bool setAside(const QString &path, AsideFile &aside, Known &known);
    // Moves the file held by aside back, raising restoreFailed() when it cannot.
    void putBack(AsideFile &aside, const Known &known);

    ListFiles m_files;
    QHash<QString, Stamp> m_seen;
    QHash<QString, Printed> m_printed;
    OverwriteQuestion m_question;
    bool m_backgroundStep = false;
    SlotList *m_names;
    SlotList *m_launches;
    bool m_reading = false;
    bool m_stopRequested = false;
    std::unique_ptr<ListFileReader> m_namesReader;
    std::unique_ptr<ListFileReader> m_launchesReader;
};
