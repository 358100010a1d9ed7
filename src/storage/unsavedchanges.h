#pragma once

#include "listfiles.h"

#include <QByteArray>
#include <QObject>

#include <array>

class ListStore;
class SlotList;

/// Tells whether the two lists differ from what the names file and the launch file held when
/// they were last read or written. It compares contents, not edits: an entry added and deleted
/// again is no change. The files are fingerprinted again after every operation that may have
/// read or written them (filesTouched()), the lists whenever they changed, both lazily: nothing
/// is computed until the answer is asked for or the event loop is idle.
class UnsavedChanges : public QObject {
    Q_OBJECT

public:
    UnsavedChanges(const ListFiles &files, SlotList *names, SlotList *launches,
                   QObject *parent = nullptr);
    /// Follows the lists and files of store, and its reads; the fingerprints of what the store
    /// reads and writes are taken from the store's own passes over them.
    explicit UnsavedChanges(ListStore *store, QObject *parent = nullptr);

    /// Whether the lists hold anything that closing without saving would lose. The files count as
    /// what a read of them takes: entries a list has no room for are no change. While a list file
    /// is being read, what the read appends is nobody's edit until it has ended; the answer is the
    /// one from before the read began, or yes once the lists were edited during it.
    bool isModified();

public slots:
    /// The list files may have been read, written or deleted: fingerprint them again.
    void filesTouched();
    /// A read of list files begins (true) or ends (false).
    void setReading(bool reading);

signals:
    void modifiedChanged(bool modified);

private:
    void listsChanged();
    void schedule();
    void refresh();
    void watch(SlotList *list);
    QByteArray printOfFile(int index);

    ListFiles m_files;
    SlotList *m_names;
    SlotList *m_launches;
    ListStore *m_store = nullptr;
    // Of the names file and the launch file: their prints, and the versions they were made from.
    std::array<QByteArray, 2> m_filePrints;
    std::array<FileIdentity, 2> m_printedVersions;
    QByteArray m_filesPrint;
    QByteArray m_listsPrint;
    bool m_filesStale = false;
    bool m_listsStale = false;
    bool m_scheduled = false;
    bool m_reading = false;
    bool m_editedDuringRead = false;
    bool m_modified = false;
};
