#pragma once

#include "listfiles.h"

#include <QObject>

#include <memory>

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

    const ListFiles &files() const { return m_files; }
    SlotList *names() const { return m_names; }
    bool isReading() const { return m_reading; }

    /// Appends the entries of namesPath to the name list, then those of launchesPath to the
    /// launch list, letting the event loop run meanwhile. Entries that found no room are
    /// reported once, after both reads, through entriesLeftOut().
    void read(const QString &namesPath, const QString &launchesPath);
    /// Begins a read as read() does, but appends only the first entries of each file at once,
    /// without letting the event loop run; finishRead() reads the rest. isReading() holds from
    /// here until the read ends.
    void beginRead(const QString &namesPath, const QString &launchesPath, int entries);
    /// Reads what beginRead() left, letting the event loop run meanwhile, and ends the read.
    void finishRead();
    /// Writes the name list to namesPath and the launch list to launchesPath as a pair: both
    /// files are prepared in full before either replaces its old file, so that on any failure
    /// both stay as they were. Returns nothing on success, else one line for each file that
    /// failed, naming it and the system's reason, and a last line saying what was kept.
    QStringList write(const QString &namesPath, const QString &launchesPath) const;
    /// Empties both lists, then deletes the names file, the launch file and the two spare files,
    /// passing over any that cannot be deleted or are read-only. The backups stay.
    void clear();
    /// Makes a running read stop after the field it is at, before the next file.
    void stopReading();

signals:
    void readingChanged(bool reading);
    /// A read found more entries than a list could take: one line for each such file, naming it
    /// and how many entries were left out.
    void entriesLeftOut(const QStringList &files);
    /// Files were changed by another program while they were read: one line for each, naming it
    /// and how many of its entries were taken before the change.
    void filesChanged(const QStringList &files);

private:
    ListFiles m_files;
    SlotList *m_names;
    SlotList *m_launches;
    bool m_reading = false;
    bool m_stopRequested = false;
    std::unique_ptr<ListFileReader> m_namesReader;
    std::unique_ptr<ListFileReader> m_launchesReader;
};
