#include "listfollower.h"

#include "launchboard.h"
#include "listhistory.h"
#include "liststore.h"
#include "slotlist.h"
#include "unsavedchanges.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

#include <utility>

namespace {

struct Kept {
    int position = -1;
    QString entry;
};

Kept selectionOf(const SlotList &list)
{
    const int position = list.selection();
    return {position, position >= 0 ? list.entry(position) : QString()};
}

// The position nearest to where the entry stood that holds it now, or -1.
void keepSelection(SlotList &list, const Kept &kept)
{
    if (kept.position < 0) {
        list.restoreSelection(-1);
        return;
    }
    const int count = list.count();
    const int start = qMin(kept.position, count);
    int after = start;
    while (after < count && list.entry(after) != kept.entry)
        ++after;
    if (after == count)
        after = -1;
    int before = start - 1;
    while (before >= 0 && list.entry(before) != kept.entry)
        --before;
    int found = after;
    if (before >= 0 && (after < 0 || start - before < after - start))
        found = before;
    list.restoreSelection(int(found));
}

} // namespace

ListFollower::ListFollower(ListStore *store, UnsavedChanges *changes, LaunchBoard *board,
                           QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_changes(changes)
    , m_board(board)
    , m_watcher(new QFileSystemWatcher(this))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, &ListFollower::check);
    // A file another program is still writing changes again when it is done, but one that never
    // gets its last line end does not: it is looked at again until it has been left alone.
    m_unfinished.setSingleShot(true);
    m_unfinished.setInterval(ListFiles::QuietMs / 4);
    connect(&m_unfinished, &QTimer::timeout, this, &ListFollower::check);
    connect(store, &ListStore::filesBeingWritten, &m_unfinished, qOverload<>(&QTimer::start));
    // A file replaced whole is a new file: the folder tells of it, and the watch is set again.
    const auto changed = [this] {
        watch();
        m_settle.start();
    };
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
    connect(store, &ListStore::readingChanged, this, [this](bool reading) {
        if (!reading && std::exchange(m_checkAfterRead, false))
            m_settle.start();
    });
    connect(store, &ListStore::readAgainRequested, this, &ListFollower::readAgain);
    watch();
}

void ListFollower::watch()
{
    const QStringList wanted{m_store->files().folder(), m_store->files().names(),
                             m_store->files().launches()};
    QStringList missing;
    const QStringList watched = m_watcher->files() + m_watcher->directories();
    for (const QString &path : wanted)
        if (!watched.contains(path) && QFileInfo::exists(path))
            missing.append(path);
    if (!missing.isEmpty())
        m_watcher->addPaths(missing);
}

void ListFollower::check()
{
    // A read in progress sees the files itself; what changed meanwhile is looked at after it.
    if (m_store->isReading()) {
        m_checkAfterRead = true;
        return;
    }
    watch();
    const QString names = m_store->files().names();
    const QString launches = m_store->files().launches();
    const QStringList changed = m_store->unseenChanges({names, launches});
    if (changed.isEmpty())
        return;
    bool deleted = false;
    for (const QString &path : {names, launches}) {
        if (!changed.contains(QFileInfo(path).fileName()))
            continue;
        // Half a file is neither read nor told about: what its writer ends up with is.
        if (isBeingWritten(path)) {
            m_unfinished.start();
            return;
        }
        // A FIFO, device or folder put in a list file's place holds no entries: the list file is
        // gone, as when it is deleted.
        deleted = deleted || !QFileInfo(path).isFile();
    }
    // An emptied list is never taken from a deleted file unasked.
    if (!deleted && !m_changes->isModified()) {
        readAgain(names, launches);
        emit readAgainFromDisk(changed);
        return;
    }
    // The lists now differ from the files: closing without saving would lose them.
    m_changes->filesTouched();
    emit changedOnDisk(changed, deleted);
}

void ListFollower::readAgain(const QString &namesPath, const QString &launchesPath)
{
    if (m_store->isReading())
        return;
    SlotList *names = m_store->names();
    SlotList *launches = m_store->launches();
    const Kept namesKept = selectionOf(*names);
    const Kept launchesKept = selectionOf(*launches);
    ListHistory::Step step(names, tr("Read Again"));
    names->removeAll();
    launches->removeAll();
    m_store->beginRead(namesPath, launchesPath, LaunchBoard::SlotCount);
    m_store->finishRead();
    m_board->refreshCaptions(*names);
    keepSelection(*names, namesKept);
    keepSelection(*launches, launchesKept);
    m_changes->filesTouched();
}

void ListFollower::readFilesAgain()
{
    readAgain(m_store->files().names(), m_store->files().launches());
}

void ListFollower::keepMine()
{
    m_store->markSeen({m_store->files().names(), m_store->files().launches()});
    m_changes->filesTouched();
}
