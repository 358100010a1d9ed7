#include "liststore.h"

#include "listhistory.h"
#include "listprint.h"
#include "slotlist.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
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
    // Whole pieces, as the print of the bytes written takes them, however the reads split them.
    BytesPrint print;
    QByteArray piece(BytesPrint::PieceBytes, Qt::Uninitialized);
    for (bool end = false; !end;) {
        qsizetype filled = 0;
        while (filled < piece.size()) {
            const qint64 got = file.read(piece.data() + filled, piece.size() - filled);
            if (got <= 0) {
                end = true;
                break;
            }
            filled += got;
        }
        if (filled > 0)
            print.add(QByteArrayView(piece).first(filled));
    }
    return print.result();
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

// A list file deleted by Clear: undone, it is written back as it was; redone, deleted again.
class DeletedFile : public QUndoCommand {
public:
    DeletedFile(ListStore *store, QString path, QByteArray bytes,
                QFileDevice::Permissions permissions, QByteArray print)
        : m_store(store)
        , m_path(std::move(path))
        , m_bytes(std::move(bytes))
        , m_permissions(permissions)
        , m_print(std::move(print))
    {}

    void undo() override
    {
        QString error;
        if (!m_store->restoreFile(m_path, m_bytes, m_permissions, &error, m_print))
            emit m_store->restoreFailed(
                {QObject::tr("%1: %2").arg(QDir::toNativeSeparators(m_path), error)});
    }
    void redo() override
    {
        // What stands at the path now is what the next undo brings back.
        QFile file;
        const QFileInfo info(m_path);
        if (!info.isFile() || info.isSymLink() || !openRegularFile(file, m_path))
            return;
        QByteArray bytes = file.readAll();
        file.close();
        const QFileDevice::Permissions permissions = info.permissions();
        QByteArray print = m_store->knownPrint(m_path);
        if (removeListFile(m_path)) {
            m_bytes = std::move(bytes);
            m_permissions = permissions;
            m_print = std::move(print);
        }
        m_store->markSeen({m_path});
    }

private:
    ListStore *m_store;
    QString m_path;
    QByteArray m_bytes;
    QFileDevice::Permissions m_permissions;
    // What the lists would take from the bytes, when known.
    QByteArray m_print;
};

} // namespace

ListStore::ListStore(const ListFiles &files, SlotList *names, SlotList *launches, QObject *parent)
    : QObject(parent)
    , m_files(files)
    , m_names(names)
    , m_launches(launches)
{}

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
    const auto readOne = [&](ListFileReader &reader) {
        const ListFileRead read = reader.readRest([this] { return m_stopRequested; });
        // The read made the print of the file as it went: nobody reads it again for that.
        rememberPrint(reader.path(), reader.identity(), reader.print());
        const QString name = QDir::toNativeSeparators(reader.path());
        if (read.leftOut > 0)
            leftOut.append(
                tr("%1: %n entries left out", nullptr, int(qMin<qint64>(read.leftOut, INT_MAX)))
                    .arg(name));
        if (read.changed)
            changed.append(
                tr("%1: %n entries taken before the change", nullptr, int(read.taken)).arg(name));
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
}

QStringList ListStore::write(const QString &namesPath, const QString &launchesPath)
{
    const auto failure = [](const QString &path, const PendingListFile &file) {
        return tr("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    };
    // Names and launch strings pair up by line alone: a new names file beside an old launch
    // file would start the wrong programs, so either both are replaced or neither.
    PendingListFile names(namesPath);
    PendingListFile launches(launchesPath);
    QStringList failures;
    if (!names.prepare(m_names->entries()))
        failures.append(failure(namesPath, names));
    if (!launches.prepare(m_launches->entries()))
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
    const QFileInfo info(path);
    QByteArray bytes;
    // Only a regular file can be written back; a link or anything else is deleted as before.
    const bool keep = info.isFile() && !info.isSymLink();
    // Read now: the information is fetched when first asked for, and the file is about to go.
    const QFileDevice::Permissions permissions = info.permissions();
    if (keep) {
        QFile file;
        if (!openRegularFile(file, path))
            return false;
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return false;
    }
    const QByteArray print = knownPrint(path);
    const bool removed = removeListFile(path);
    markSeen({path});
    ListHistory *history = m_names->history();
    if (removed && keep && history)
        history->addAction(std::make_unique<DeletedFile>(this, path, bytes, permissions, print),
                           bytes.size() + 128);
    return removed;
}

bool ListStore::restoreFile(const QString &path, const QByteArray &bytes,
                            QFileDevice::Permissions permissions, QString *errorString,
                            const QByteArray &print)
{
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink()) {
        *errorString = tr("Another file was put there since it was deleted; it was left as it is, "
                          "and the lists are not saved");
        return false;
    }
    QSaveFile file(path);
    const auto fail = [&] {
        *errorString = tr("%1; the lists are not saved").arg(file.errorString());
        file.cancelWriting();
        markSeen({path});
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    // Given its mode before it takes the name, so that no other user may read it meanwhile.
    file.setPermissions(permissions);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return fail();
    // The new file has the default mode until it is given the old one.
    if (!QFile::setPermissions(path, permissions)) {
        *errorString = tr("Its permissions could not be set back");
        markSeen({path});
        return false;
    }
    markWritten(path, BytesPrint::of(bytes));
    rememberPrint(path, identityOf(path), print);
    return true;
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
                              const QByteArray &print)
{
    // A file changed since it was read or written is a new one: what it holds is not known.
    if (print.isEmpty() || identity.size < 0 || identityOf(path) != identity) {
        m_printed.remove(path);
        return;
    }
    m_printed.insert(path, {identity, print});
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
