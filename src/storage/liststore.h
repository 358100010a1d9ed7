#pragma once

#include "listfiles.h"

#include <QObject>

class SlotList;

/// Moves the two lists between the window and pairs of list files: the name list always first,
/// and the second file of a pair handled whatever became of the first. While a read runs, other
/// commands may run too; the list-file commands ask isReading() and are refused meanwhile.
class ListStore : public QObject {
    Q_OBJECT

public:
    ListStore(const ListFiles &files, SlotList *names, SlotList *launches,
              QObject *parent = nullptr);

    const ListFiles &files() const { return m_files; }
    SlotList *names() const { return m_names; }
    bool isReading() const { return m_reading; }

    /// Appends the entries of namesPath to the name list, then those of launchesPath to the
    /// launch list, letting the event loop run meanwhile.
    void read(const QString &namesPath, const QString &launchesPath);
    /// Writes the name list to namesPath, then the launch list to launchesPath. Returns one line
    /// for each file that could not be written, naming it and the system's reason.
    QStringList write(const QString &namesPath, const QString &launchesPath) const;
    /// Empties both lists, then deletes the names file, the launch file and the two spare files,
    /// passing over any that cannot be deleted. The backups stay.
    void clear();
    /// Makes a running read stop after the field it is at, before the next file.
    void stopReading();

signals:
    void readingChanged(bool reading);

private:
    ListFiles m_files;
    SlotList *m_names;
    SlotList *m_launches;
    bool m_reading = false;
    bool m_stopRequested = false;
};
