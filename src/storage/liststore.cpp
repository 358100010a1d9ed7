#include "liststore.h"

#include "entrylistmodel.h"
#include "listhistory.h"
#include "listprint.h"
#include "slotlist.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QUndoCommand>

namespace {

// Timestamps of some file systems are coarse: a file changed this soon after a write can keep
// the write's size and time, and only its content tells.
constexpr qint64 CoarseTimeNs = qint64(2'000'000'000);

QByteArray contentPrint(const QString &path)
{
    QFile file;
    if (!openRegularFile(file, path))
        return QByteArrayLiteral("-");
    // Whole pieces, as the print of the bytes written takes them, however the reads split them;
    // of a long file only the two that count, so that a huge file keeps nobody waiting.
    BytesPrint print;
    QByteArray piece(BytesPrint::PieceBytes, Qt::Uninitialized);
    for (const qint64 start : BytesPrint::pieceStarts(identityOf(file).size)) {
        if (!file.seek(start))
            break;
        qsizetype filled = 0;
        while (filled < piece.size()) {
            const qint64 got = file.read(piece.data() + filled, piece.size() - filled);
            if (got <= 0)
                break;
            filled += got;
        }
        if (filled > 0)
            print.add(QByteArrayView(piece).first(filled));
        if (filled < piece.size())
            break;
    }
    return print.result();
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

// A list file deleted by Clear: undone, it is moved back from where it waits; redone, what stands
// at its path then is moved aside again.
class ListStore::DeletedFile : public QUndoCommand {
public:
    DeletedFile(ListStore *store, AsideFile aside, Known known)
        : m_store(store)
        , m_aside(std::move(aside))
        , m_known(std::move(known))
    {}

    void undo() override { m_store->putBack(m_aside, m_known); }
    void redo() override
    {
        // What stands at the path now is what the next undo brings back.
        AsideFile aside;
        Known known;
        const QString path = m_aside.path();
        if (!m_store->setAside(path, aside, known))
            return;
        m_aside = std::move(aside);
        m_known = std::move(known);
    }

private:
    ListStore *m_store;
    AsideFile m_aside;
    Known m_known;
};

ListStore::ListStore(const ListFiles &files, SlotList *names, SlotList *launches, QObject *parent)
    : QObject(parent)
    , m_files(files)
    , m_names(names)
    , m_launches(launches)
{
    // This window alone works on these files: what an earlier one left aside no step can reach.
    AsideFile::removeLeftovers(m_files.folder());
}

ListStore::~ListStore() = default;

void ListStore::read(const QString &namesPath, const QString &launchesPath, const QString &stepText)
{
    beginRead(namesPath, launchesPath, 0, stepText);
    finishRead();
}

void ListStore::beginRead(const QString &namesPath, const QString &launchesPath, int entries,
                          const QString &stepText)
{
    if (m_reading)
        return;
    m_reading = true;
    m_stopRequested = false;
    if (ListHistory *history = m_names->history()) {
        history->beginBackground(stepText);
        m_backgroundStep = true;
    }
    // What the window reads is what it has seen of the files.
    markSeen({namesPath, launchesPath});
    emit readingChanged(true);
    m_namesReader = std::make_unique<ListFileReader>(namesPath, *m_names);
    m_launchesReader = std::make_unique<ListFileReader>(launchesPath, *m_launches);
    m_namesReader->readHead(entries);
    m_launchesReader->readHead(entries);
    // Files that the first part held whole leave nothing to wait for.
    if (entries > 0 && m_namesReader->isOver() && m_launchesReader->isOver())
        finishRead();
}

void ListStore::finishRead()
{
    if (!m_reading || !m_namesReader)
        return;
    const auto done = qScopeGuard([this] {
        m_namesReader.reset();
        m_launchesReader.reset();
        m_reading = false;
        if (std::exchange(m_backgroundStep, false))
            if (ListHistory *history = m_names->history())
                history->endBackground();
        emit readingChanged(false);
    });

    QStringList leftOut;
    QStringList changed;
    QStringList unfinished;
    const auto readOne = [&](ListFileReader &reader) {
        const ListFileRead read = reader.readRest([this] { return m_stopRequested; });
        // The read made the print of the file as it went: nobody reads it again for that.
        rememberPrint(reader.path(), reader.identity(), reader.print(), !read.unfinished);
        const QString name = QDir::toNativeSeparators(reader.path());
        if (read.leftOut > 0)
            leftOut.append(
                tr("%1: %n entries left out", nullptr, int(qMin<qint64>(read.leftOut, INT_MAX)))
                    .arg(name));
        if (read.changed)
            changed.append(
                tr("%1: %n entries taken before the change", nullptr, int(read.taken)).arg(name));
        // The line its writer has yet to end is a change the window has not seen.
        if (read.unfinished) {
            m_seen.insert(reader.path(), Stamp{});
            unfinished.append(reader.path());
        }
    };
    if (!m_stopRequested)
        readOne(*m_namesReader);
    if (!m_stopRequested)
        readOne(*m_launchesReader);
    if (m_stopRequested)
        return;
    if (!leftOut.isEmpty())
        emit entriesLeftOut(leftOut);
    if (!changed.isEmpty())
        emit filesChanged(changed);
    if (!unfinished.isEmpty())
        emit filesBeingWritten(unfinished);
}

QStringList ListStore::write(const QString &namesPath, const QString &launchesPath)
{
    const auto failure = [](const QString &path, const PendingListFile &file) {
        return tr("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    };
    // What another program is still writing is not overwritten: its writer would go on into a
    // file that is no longer there, and the file it meant to write would be lost.
    QStringList busy;
    for (const QString &path : {namesPath, launchesPath})
        if (isWrittenByOthers(path))
            busy.append(tr("%1: Another program is still writing this file. Save again once it "
                           "has finished.")
                            .arg(QDir::toNativeSeparators(path)));
    if (!busy.isEmpty())
        return busy << tr("Neither file was changed.");
    // Names and launch strings pair up by line alone: a new names file beside an old launch
    // file would start the wrong programs, so either both are replaced or neither.
    PendingListFile names(namesPath);
    PendingListFile launches(launchesPath);
    QStringList failures;
    if (!names.prepare(m_names->entryModel()->store()))
        failures.append(failure(namesPath, names));
    if (!launches.prepare(m_launches->entryModel()->store()))
        failures.append(failure(launchesPath, launches));
    if (failures.isEmpty() && !names.commit())
        failures.append(failure(namesPath, names));
    // The window has seen what it wrote itself.
    if (failures.isEmpty()) {
        markWritten(namesPath, names.contentPrint());
        rememberPrint(namesPath, identityOf(namesPath), names.print());
    }
    if (!failures.isEmpty()) {
        failures.append(tr("Neither file was changed."));
        return failures;
    }
    if (!launches.commit())
        return {failure(launchesPath, launches),
                tr("%1 was saved without it: the two files no longer belong together.")
                    .arg(QDir::toNativeSeparators(namesPath))};
    markWritten(launchesPath, launches.contentPrint());
    rememberPrint(launchesPath, identityOf(launchesPath), launches.print());
    emit written(namesPath, launchesPath);
    return {};
}

void ListStore::clear()
{
    ListHistory::Step step(m_names, tr("Clear"));
    m_names->removeAll();
    m_launches->removeAll();
    for (const QString &path :
         {m_files.names(), m_files.launches(), m_files.spare3(), m_files.spare4()})
        deleteFile(path);
}

bool ListStore::deleteFile(const QString &path)
{
    ListHistory *history = m_names->history();
    const QFileInfo info(path);
    // Only a regular file is set aside; a link or anything else is deleted as before, and without
    // a step to keep it, a file is gone for good.
    if (!history || !info.isFile() || info.isSymLink()) {
        const bool removed = removeListFile(path);
        markSeen({path});
        return removed;
    }
    AsideFile aside;
    Known known;
    if (!setAside(path, aside, known))
        return false;
    // The step keeps a name, not the bytes: dropped with the step, the file is deleted for good.
    history->addAction(std::make_unique<DeletedFile>(this, std::move(aside), std::move(known)),
                       2 * path.size() + 256);
    return true;
}

bool ListStore::setAside(const QString &path, AsideFile &aside, Known &known)
{
    known.identity = identityOf(path);
    if (const auto seen = m_seen.constFind(path); seen != m_seen.cend())
        known.seen = *seen;
    if (const auto printed = m_printed.constFind(path); printed != m_printed.cend())
        known.printed = *printed;
    const bool taken = aside.take(path);
    markSeen({path});
    return taken;
}

void ListStore::putBack(AsideFile &aside, const Known &known)
{
    const QString path = aside.path();
    QString error;
    if (!aside.putBack(&error)) {
        emit restoreFailed({tr("%1: %2").arg(QDir::toNativeSeparators(path), error)});
        return;
    }
    // The very file that went aside, unchanged: the store knows it as it did before, so that a
    // change that another program made before it went is still told, and nobody reads it again.
    if (identityOf(path) != known.identity) {
        markSeen({path});
        m_printed.remove(path);
        return;
    }
    if (known.seen)
        m_seen.insert(path, *known.seen);
    else
        m_seen.remove(path);
    if (known.printed)
        m_printed.insert(path, *known.printed);
    else
        m_printed.remove(path);
}

ListStore::Stamp ListStore::stampOf(const QString &path, const QByteArray &written)
{
    Stamp stamp{identityOf(path), {}};
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000000;
    if (stamp.identity.size >= 0 && now - stamp.identity.modified < CoarseTimeNs)
        stamp.print = written.isEmpty() ? contentPrint(path) : written;
    return stamp;
}

void ListStore::markWritten(const QString &path, const QByteArray &contentPrint)
{
    m_seen.insert(path, stampOf(path, contentPrint));
}

void ListStore::markSeen(const QStringList &paths)
{
    for (const QString &path : paths)
        m_seen.insert(path, stampOf(path));
}

QStringList ListStore::unseenChanges(const QStringList &paths) const
{
    QStringList changed;
    for (const QString &path : paths) {
        const auto seen = m_seen.constFind(path);
        if (seen == m_seen.cend())
            continue;
        const FileIdentity now = identityOf(path);
        // With its folder gone there is no other program's file to overwrite: a write makes the
        // folder again or fails and says so.
        if (now.size < 0 && !QFileInfo(QFileInfo(path).absolutePath()).isDir())
            continue;
        const bool same =
            now == seen->identity && (seen->print.isEmpty() || contentPrint(path) == seen->print);
        if (!same)
            changed.append(fileName(path));
    }
    return changed;
}

bool ListStore::mayOverwrite(const QString &namesPath, const QString &launchesPath)
{
    // The write refuses a file still being written, and says why: offering to overwrite it
    // would only ask the user to destroy it.
    if (isWrittenByOthers(namesPath) || isWrittenByOthers(launchesPath))
        return true;
    const QStringList changed = unseenChanges({namesPath, launchesPath});
    if (changed.isEmpty() || !m_question)
        return true;
    switch (m_question(changed)) {
    case Unseen::Overwrite:
        return true;
    case Unseen::ReadAgain:
        emit readAgainRequested(namesPath, launchesPath);
        return false;
    case Unseen::Cancel:
        break;
    }
    return false;
}

void ListStore::rememberPrint(const QString &path, const FileIdentity &identity,
                              const QByteArray &print, bool whole)
{
    // A file changed since it was read or written is a new one: what it holds is not known.
    if (print.isEmpty() || identity.size < 0 || identityOf(path) != identity) {
        m_printed.remove(path);
        return;
    }
    m_printed.insert(path, {identity, print, whole});
}

bool ListStore::isWrittenByOthers(const QString &path) const
{
    // A file this store wrote, or read to its last line end, and nobody changed since is
    // nobody's half-written file; only the others are looked into.
    const auto printed = m_printed.constFind(path);
    if (printed != m_printed.cend() && printed->whole && printed->identity == identityOf(path))
        return false;
    return isBeingWritten(path);
}

QByteArray ListStore::knownPrint(const QString &path) const
{
    const FileIdentity now = identityOf(path);
    // A missing file reads as no entries.
    if (now.size < 0)
        return ListPrint().result();
    const auto printed = m_printed.constFind(path);
    return printed != m_printed.cend() && printed->identity == now ? printed->print : QByteArray();
}

void ListStore::stopReading()
{
    if (m_reading)
        m_stopRequested = true;
}
