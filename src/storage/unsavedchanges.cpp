#include "unsavedchanges.h"

#include "listfileformat.h"
#include "regularfile.h"
#include "slotlist.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTimer>

namespace {

// A fingerprint of a sequence of entries: each entry's length goes in before its text, so that
// no two different lists give the same stream.
class Print {
public:
    void add(const QString &entry)
    {
        const qint64 length = entry.size();
        m_hash.addData(QByteArrayView(reinterpret_cast<const char *>(&length), sizeof length));
        m_hash.addData(QByteArrayView(reinterpret_cast<const char *>(entry.constData()),
                                      entry.size() * qsizetype(sizeof(QChar))));
        ++m_count;
    }
    // The count ends each list, which also separates the two lists of a pair.
    void endList()
    {
        m_hash.addData(QByteArrayView(reinterpret_cast<const char *>(&m_count), sizeof m_count));
        m_count = 0;
    }
    QByteArray result() const { return m_hash.result(); }

private:
    QCryptographicHash m_hash{QCryptographicHash::Sha1};
    qint64 m_count = 0;
};

// A missing or unreadable file reads as no entries, as the reader takes it.
void addFile(Print &print, const QString &path)
{
    QFile file;
    if (openRegularFile(file, path) && file.size() > 0) {
        const qint64 size = file.size();
        const uchar *mapped = file.map(0, size);
        const QByteArray read = mapped ? QByteArray() : file.readAll();
        const QByteArrayView bytes =
            mapped ? QByteArrayView(reinterpret_cast<const char *>(mapped), size) : read;
        ListFileFormat::FieldReader reader(ListFileFormat::withoutByteOrderMark(bytes));
        while (!reader.atEnd()) {
            const ListFileFormat::Field field = reader.next();
            if (field.accepted())
                print.add(field.text);
        }
    }
    print.endList();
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
    if (reading && !m_reading)
        refresh();
    m_reading = reading;
    // What was read is compared with the files as they are once the read has ended.
    if (!reading)
        filesTouched();
}

void UnsavedChanges::listsChanged()
{
    m_listsStale = true;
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
        Print print;
        addFile(print, m_files.names());
        addFile(print, m_files.launches());
        m_filesPrint = print.result();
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
