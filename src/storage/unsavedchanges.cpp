#include "unsavedchanges.h"

#include "regularfile.h"
#include "slotlist.h"

#include <QHash>
#include <QTimer>

#include <cstring>

namespace {

// A fingerprint of a sequence of entries: two chains of Qt's string hash with different seeds,
// 128 bits together, each entry's hash seeded by everything before it, so that order counts.
// Several times faster than a cryptographic hash, and nobody forges list entries to fool it.
class Print {
public:
    void add(const QString &entry)
    {
        m_first = qHash(QStringView(entry), m_first);
        m_second = qHash(QStringView(entry), m_second ^ 0x9e3779b97f4a7c15ULL);
        ++m_count;
    }
    // The count ends each list, which also separates the two lists of a pair.
    void endList()
    {
        m_first = qHash(m_count, m_first);
        m_second = qHash(m_count, m_second ^ 0x9e3779b97f4a7c15ULL);
        m_count = 0;
    }
    QByteArray result() const
    {
        QByteArray bytes(sizeof m_first + sizeof m_second, Qt::Uninitialized);
        memcpy(bytes.data(), &m_first, sizeof m_first);
        memcpy(bytes.data() + sizeof m_first, &m_second, sizeof m_second);
        return bytes;
    }

private:
    size_t m_first = 0x5ca1ab1e;
    size_t m_second = 0x0ddba11;
    qint64 m_count = 0;
};

// What a read of the file would take, as the reader takes it: a missing or unreadable file reads
// as no entries, and what the lists cannot hold is left out of the print as it is of the lists.
void addFile(Print &print, const QString &path)
{
    scanListFile(path, [&print](const QString &entry) { print.add(entry); });
    print.endList();
}

// Which versions of the two files are at their paths now: equal answers mean neither file was
// written since. Empty when that cannot be told, as for a missing file.
QByteArray versionsOf(const ListFiles &files)
{
    QByteArray versions;
    for (const QString &path : {files.names(), files.launches()}) {
        const FileIdentity identity = identityOf(path);
        if (identity.size < 0)
            return {};
        for (const qint64 field :
             {qint64(identity.device), qint64(identity.file), identity.size, identity.modified})
            versions += QByteArray::number(field) + ' ';
    }
    return versions;
}

void addList(Print &print, const SlotList &list)
{
    for (const QString &entry : list.entries())
        print.add(entry);
    print.endList();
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
    Print empty;
    empty.endList();
    empty.endList();
    m_filesPrint = m_listsPrint = empty.result();
    watch(names);
    watch(launches);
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
        // Files that nobody wrote since their last print are not read again: most commands and
        // every Load leave them as they were.
        const QByteArray versions = versionsOf(m_files);
        if (versions.isEmpty() || versions != m_printedVersions) {
            Print print;
            addFile(print, m_files.names());
            addFile(print, m_files.launches());
            m_filesPrint = print.result();
            m_printedVersions = versions;
        }
        m_filesStale = false;
    }
    if (m_listsStale) {
        Print print;
        addList(print, *m_names);
        addList(print, *m_launches);
        m_listsPrint = print.result();
        m_listsStale = false;
    }
    const bool modified = m_filesPrint != m_listsPrint;
    if (modified != m_modified) {
        m_modified = modified;
        emit modifiedChanged(modified);
    }
}
