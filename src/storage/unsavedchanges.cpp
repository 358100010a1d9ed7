#include "unsavedchanges.h"

#include "entrylistmodel.h"
#include "listprint.h"
#include "liststore.h"
#include "regularfile.h"
#include "slotlist.h"

#include <QTimer>

namespace {

// What a read of the file would take, as the reader takes it: a missing or unreadable file reads
// as no entries, and what the lists cannot hold is left out of the print as it is of the lists.
QByteArray scanPrint(const QString &path)
{
    ListPrint print;
    scanListFile(path, [&print](const QString &entry) { print.add(entry); });
    return print.result();
}

} // namespace

UnsavedChanges::UnsavedChanges(const ListFiles &files, SlotList *names, SlotList *launches,
                               QObject *parent)
    : QObject(parent)
    , m_files(files)
    , m_names(names)
    , m_launches(launches)
{
    // Before the first read the lists are empty, as if read from no files: nothing to lose yet.
    m_filePrints.fill(ListPrint().result());
    m_filesPrint = m_listsPrint = m_filePrints[0] + m_filePrints[1];
    watch(names);
    watch(launches);
}

UnsavedChanges::UnsavedChanges(ListStore *store, QObject *parent)
    : UnsavedChanges(store->files(), store->names(), store->launches(), parent)
{
    m_store = store;
    connect(store, &ListStore::readingChanged, this, &UnsavedChanges::setReading);
}

void UnsavedChanges::watch(SlotList *list)
{
    QAbstractItemModel *model = list->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &UnsavedChanges::listsChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &UnsavedChanges::listsChanged);
    connect(model, &QAbstractItemModel::rowsMoved, this, &UnsavedChanges::listsChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &UnsavedChanges::listsChanged);
    connect(model, &QAbstractItemModel::dataChanged, this, &UnsavedChanges::listsChanged);
    connect(model, &QAbstractItemModel::layoutChanged, this, &UnsavedChanges::listsChanged);
}

bool UnsavedChanges::isModified()
{
    if (!m_reading)
        refresh();
    return m_modified;
}

void UnsavedChanges::filesTouched()
{
    m_filesStale = true;
    schedule();
}

void UnsavedChanges::setReading(bool reading)
{
    if (reading && !m_reading) {
        refresh();
        m_editedDuringRead = false;
    }
    m_reading = reading;
    // What was read is compared with the files as they are once the read has ended.
    if (!reading)
        filesTouched();
}

void UnsavedChanges::listsChanged()
{
    m_listsStale = true;
    // What the read appends is compared once it has ended; anything else that changes a list
    // meanwhile is an edit that closing must not lose, whatever the read brings after it.
    if (m_reading && !ListFileReader::isAppending() && !m_editedDuringRead) {
        m_editedDuringRead = true;
        if (!m_modified) {
            m_modified = true;
            emit modifiedChanged(true);
        }
    }
    schedule();
}

void UnsavedChanges::schedule()
{
    // A read appends in many steps; the comparison waits for its end.
    if (m_scheduled || m_reading)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        if (!m_reading)
            refresh();
    });
}

void UnsavedChanges::refresh()
{
    if (m_filesStale) {
        m_filesPrint = printOfFile(0) + printOfFile(1);
        m_filesStale = false;
    }
    if (m_listsStale) {
        m_listsPrint = ListPrint::of(m_names->entryModel()->store()) +
                       ListPrint::of(m_launches->entryModel()->store());
        m_listsStale = false;
    }
    const bool modified = m_filesPrint != m_listsPrint;
    if (modified != m_modified) {
        m_modified = modified;
        emit modifiedChanged(modified);
    }
}

QByteArray UnsavedChanges::printOfFile(int index)
{
    const QString path = index == 0 ? m_files.names() : m_files.launches();
    const FileIdentity now = identityOf(path);
    // What the store read or wrote itself it has printed in passing, and it reads a file again
    // once its writer has finished it; only a file that another program put there is read for
    // its print.
    QByteArray print = m_store ? m_store->knownPrint(path) : QByteArray();
    if (print.isEmpty()) {
        // Files that nobody wrote since their last print are not read again: most commands and
        // every Load leave them as they were.
        if (now.size >= 0 && now == m_printedVersions[index])
            return m_filePrints[index];
        // Half a file is no truth to compare the lists with; until its writer is done, the lists
        // compare with what the file held before.
        if (isBeingWritten(path))
            return m_filePrints[index];
        print = scanPrint(path);
    }
    m_printedVersions[index] = now;
    m_filePrints[index] = print;
    return print;
}
