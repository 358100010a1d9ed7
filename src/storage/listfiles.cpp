#include "listfiles.h"

#include "listfileformat.h"
#include "listprint.h"
#include "regularfile.h"
#include "slotlist.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// While a file is read, events wait at most this long, or this many fields.
constexpr int YieldIntervalMs = 10;
constexpr int YieldIntervalFields = 1024;
// A list that fills faster than the screen refreshes is repainted only this often.
constexpr int RepaintIntervalMs = 16;
// Files are read a piece at a time, so that a huge file is never held whole; a piece is small
// enough that the two lists' pieces weigh little beside the lists, and large enough that reading
// costs few calls.
constexpr qint64 ChunkBytes = qint64(256) << 10;
constexpr qsizetype MaxLineBytes = ListFiles::MaxLineBytes;
// Before the window shows, one piece of this size is read from a file, whatever it holds: 88
// names or command lines of usual length fit in it, and longer ones are read with the rest once
// the window is up. It is smaller than the other pieces because the window waits for it, and
// every page of memory that a piece fills costs time the first time it is touched.
constexpr qint64 HeadBytes = qint64(64) << 10;

// How many readers are appending to a list at this moment; lists live on one thread.
thread_local int appendingReaders = 0;

constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// The folder and the missing folders above it, private to the user: the launch strings can hold
// tokens and passwords.
bool makePrivateFolder(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    if (info.exists() || info.isSymLink())
        return false;
    const QString parent = info.absolutePath();
    if (parent != info.absoluteFilePath() && !makePrivateFolder(parent))
        return false;
    return QDir().mkdir(info.absoluteFilePath(), OwnerOnly | QFile::ExeOwner) ||
           QFileInfo(path).isDir();
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// Whether the file was changed less than the quiet time ago. A time further ahead than that
// comes from another clock, and tells nothing: such a file is taken as left alone.
bool changedLately(const FileIdentity &identity)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000000;
    return identity.size >= 0 &&
           qAbs(now - identity.modified) < qint64(ListFiles::QuietMs) * 1000000;
}

// Where the first line end of bytes is, or -1.
qsizetype firstLineEnd(QByteArrayView bytes)
{
    const auto find = [&](char c, qsizetype length) {
        const void *at = length > 0 ? std::memchr(bytes.data(), c, size_t(length)) : nullptr;
        return at ? static_cast<const char *>(at) - bytes.data() : qsizetype(-1);
    };
    const qsizetype lf = find('\n', bytes.size());
    const qsizetype cr = find('\r', lf < 0 ? bytes.size() : lf);
    return cr >= 0 ? cr : lf;
}

// Whether the last line of file, size bytes long, is already longer than a read takes. Only the
// bytes a line can span are looked at, from the end: usually the last piece alone.
bool lastLineIsOverlong(QFile &file, qint64 size)
{
    // The line end before a line that a read takes lies at most that line, a byte-order mark
    // and one byte back.
    const qint64 reach = qMax<qint64>(0, size - MaxLineBytes - 4);
    QByteArray piece;
    for (qint64 end = size; end > reach;) {
        const qint64 start = qMax(reach, end - ChunkBytes);
        piece.resize(end - start);
        if (!file.seek(start) || file.read(piece.data(), piece.size()) != piece.size())
            return false;
        if (firstLineEnd(piece) >= 0) {
            qsizetype after = piece.size();
            while (!isLineEnd(piece[after - 1]))
                --after;
            return size - (start + after) > MaxLineBytes;
        }
        end = start;
    }
    // No line end as near as that: the line is longer, or it is the file's only one, and a
    // byte-order mark in front of it is no part of it.
    const qsizetype mark = piece.size() - ListFileFormat::withoutByteOrderMark(piece).size();
    return reach > 0 || size - mark > MaxLineBytes;
}

// Hands out a file's bytes in runs of whole lines, reading at most one piece of the file a step.
// A field never spans a line end, so each run can be read on its own, and only about one piece is
// in memory at a time. Each piece is read only from the file as it was when it was opened: should
// it change, the read ends there, and the unfinished line is dropped with the piece.
class LineRuns {
public:
    enum class Step {
        Run,      // run() holds the next whole lines
        Pending,  // a piece was read or passed over; no whole line yet
        Overlong, // the line is too long to hold; its bytes are passed over in the next steps
        End,
    };

    explicit LineRuns(QString path)
        : m_path(std::move(path))
    {}

    QString path() const { return m_path; }
    bool changed() const { return m_changed; }
    // The last line had no line end in a file changed lately, and was dropped.
    bool unfinished() const { return m_unfinished; }
    // The file as it was when opened.
    FileIdentity identity() const { return m_identity; }
    qint64 bytesRead() const { return m_offset; }
    // How much each later step reads from the file at most.
    void setPieceBytes(qint64 bytes) { m_pieceBytes = bytes; }

    bool open()
    {
        if (!openRegularFile(m_file, m_path))
            return false;
        m_identity = identityOf(m_file);
        return true;
    }
    // Lets go of the file; resume() takes it up where it was.
    void suspend() { m_file.close(); }
    // False when the file is gone or is no longer the one that was being read.
    bool resume()
    {
        if (openRegularFile(m_file, m_path) && isUnchanged() && m_file.seek(m_offset))
            return true;
        m_file.close();
        m_changed = true;
        return false;
    }
    void close() { m_file.close(); }

    Step next()
    {
        m_buffer.remove(0, m_end);
        // What was searched moves with the bytes; a last run without a line end was all searched.
        m_searched = qMax<qsizetype>(0, m_searched - m_end);
        m_end = 0;
        if (m_passing)
            return passOverPiece();
        for (bool read = false;; read = true) {
            if (const qsizetype cut = lastLineEnd(); cut > 0) {
                m_end = cut;
                return Step::Run;
            }
            if (m_atEnd) {
                // A last line without its line end in a file just written is most likely a
                // writer's between two writes: it is not taken as what the file holds.
                if (!m_buffer.isEmpty() && !m_changed && changedLately(m_identity)) {
                    m_unfinished = true;
                    m_buffer.clear();
                    m_searched = 0;
                }
                m_end = m_buffer.size();
                return m_end > 0 ? Step::Run : Step::End;
            }
            if (m_buffer.size() > MaxLineBytes) {
                m_passing = true;
                m_buffer.clear();
                m_searched = 0;
                return Step::Overlong;
            }
            if (read)
                return Step::Pending;
            readChunk();
        }
    }
    QByteArrayView run() const { return QByteArrayView(m_buffer).first(m_end); }

private:
    bool isUnchanged() const
    {
        return identityOf(m_file) == m_identity && identityOf(m_path) == m_identity;
    }

    void readChunk()
    {
        const qsizetype old = m_buffer.size();
        // A block of its own for each piece, of the size it needs: a buffer grown by resizing
        // doubles its room, and keeps the room of the lines taken from its front. Only a line
        // longer than a piece grows the buffer, by doubling, so that it is not copied over and
        // over.
        if (old < m_pieceBytes) {
            QByteArray piece(old + m_pieceBytes, Qt::Uninitialized);
            std::copy_n(m_buffer.constData(), old, piece.data());
            m_buffer.swap(piece);
        } else {
            m_buffer.resize(old + m_pieceBytes);
        }
        const qint64 got = m_file.read(m_buffer.data() + old, m_pieceBytes);
        m_buffer.resize(old + qMax<qint64>(got, 0));
        m_offset += qMax<qint64>(got, 0);
        // A read error ends the file where it happened, as a missing rest would.
        if (got <= 0)
            m_atEnd = true;
        if (!isUnchanged()) {
            // What was read may be half old, half new: none of the unfinished line is kept.
            m_changed = true;
            m_atEnd = true;
            m_buffer.clear();
            m_searched = 0;
            return;
        }
        if (m_first) {
            m_first = false;
            const qsizetype skip =
                m_buffer.size() - ListFileFormat::withoutByteOrderMark(m_buffer).size();
            m_buffer.remove(0, skip);
        }
    }

    // Where the last whole line of the buffer ends; only the bytes not yet searched are looked at.
    qsizetype lastLineEnd()
    {
        const char *const data = m_buffer.constData();
        if (firstLineEnd(QByteArrayView(m_buffer).sliced(m_searched)) >= 0)
            for (const char *p = data + m_buffer.size(); p > data + m_searched; --p)
                if (isLineEnd(p[-1])) {
                    m_searched = 0;
                    return p - data;
                }
        m_searched = m_buffer.size();
        return 0;
    }

    Step passOverPiece()
    {
        if (m_atEnd)
            return Step::End;
        m_buffer.clear();
        readChunk();
        if (const qsizetype lineEnd = firstLineEnd(m_buffer); lineEnd >= 0) {
            m_buffer.remove(0, lineEnd);
            m_passing = false;
        } else {
            m_buffer.clear();
        }
        return Step::Pending;
    }

    QString m_path;
    QFile m_file;
    FileIdentity m_identity;
    qint64 m_offset = 0;
    qint64 m_pieceBytes = ChunkBytes;
    QByteArray m_buffer;
    qsizetype m_end = 0;
    qsizetype m_searched = 0;
    bool m_atEnd = false;
    bool m_first = true;
    bool m_passing = false;
    bool m_changed = false;
    bool m_unfinished = false;
};

bool isReadOnly(const QFileInfo &info)
{
    // The mode bits themselves: whether this user may write anyway is not the question.
    constexpr QFile::Permissions writable =
        QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return info.exists() && !(info.permissions() & writable);
}

// The print of what a read of a file holding bytes would take, the bytes being in memory: as the
// reader takes them, up to a full list, and nothing from a line too long to take on.
QByteArray printOfBytes(QByteArrayView bytes)
{
    ListPrint print;
    bytes = ListFileFormat::withoutByteOrderMark(bytes);
    for (qsizetype start = 0; start < bytes.size() && print.count() < SlotList::MaxEntries;) {
        const qsizetype length = firstLineEnd(bytes.sliced(start));
        const QByteArrayView line = bytes.sliced(start, length < 0 ? bytes.size() - start : length);
        if (line.size() > MaxLineBytes)
            break;
        for (ListFileFormat::FieldReader fields(line);
             !fields.atEnd() && print.count() < SlotList::MaxEntries;)
            if (const ListFileFormat::Field field = fields.next(); field.accepted())
                print.add(field.text);
        start += line.size() + 1;
    }
    return print.result();
}

// Holds back the list's repaints during a read, letting one through per repaint interval.
class RepaintThrottle {
public:
    explicit RepaintThrottle(SlotList &list)
        : m_list(&list)
        , m_wasEnabled(list.updatesEnabled())
    {
        m_sincePaint.start();
        list.setUpdatesEnabled(false);
    }
    ~RepaintThrottle()
    {
        if (m_list)
            m_list->setUpdatesEnabled(m_wasEnabled);
    }
    RepaintThrottle(const RepaintThrottle &) = delete;
    RepaintThrottle &operator=(const RepaintThrottle &) = delete;

    void yield()
    {
        const bool paint = m_wasEnabled && m_sincePaint.hasExpired(RepaintIntervalMs);
        if (paint) {
            m_list->setUpdatesEnabled(true);
            m_sincePaint.restart();
        }
        QCoreApplication::processEvents();
        if (paint && m_list)
            m_list->setUpdatesEnabled(false);
    }

    bool listAlive() const { return !m_list.isNull(); }

private:
    QPointer<SlotList> m_list;
    bool m_wasEnabled;
    QElapsedTimer m_sincePaint;
};

} // namespace

ListFiles::ListFiles(QString folder)
    : m_folder(std::move(folder))
{}

QString ListFiles::path(const char *fileName) const
{
    return QDir(m_folder).filePath(QLatin1String(fileName));
}

bool writeListFile(const QString &path, const QStringList &entries, QString *errorString)
{
    PendingListFile file(path);
    if (file.prepare(entries) && file.commit())
        return true;
    if (errorString)
        *errorString = file.errorString();
    return false;
}

PendingListFile::PendingListFile(const QString &path)
    : m_path(path)
    , m_file(path)
{}

bool PendingListFile::fail(const QString &reason)
{
    m_error = reason;
    m_file.cancelWriting();
    return false;
}

bool PendingListFile::prepare(const QStringList &entries)
{
    return prepareBytes(ListFileFormat::encode(entries));
}

bool PendingListFile::prepare(const EntryStore &entries)
{
    return prepareBytes(ListFileFormat::encodeStore(entries));
}

bool PendingListFile::prepareBytes(const QByteArray &bytes)
{
    const QFileInfo info(m_path);
    // The owner's choice to make a file read-only holds for every user, root included.
    if (isReadOnly(info))
        return fail(QCoreApplication::translate("ListFiles", "The file is read-only"));
    // A FIFO, device or folder at the path is left alone: it is no list file of ours.
    if (info.exists() && !info.isFile())
        return fail(QCoreApplication::translate("ListFiles", "This is not a regular file"));
    if (!makePrivateFolder(info.absolutePath()))
        return fail(QCoreApplication::translate("ListFiles", "Cannot create the folder %1")
                        .arg(QDir::toNativeSeparators(info.absolutePath())));

    if (!m_file.open(QIODevice::WriteOnly))
        return fail(m_file.errorString());
    // An existing file keeps its mode; a new one is its owner's alone.
    if (!info.exists())
        m_file.setPermissions(OwnerOnly);
    if (m_file.write(bytes) != bytes.size() || !m_file.flush())
        return fail(m_file.errorString());
    // A write that the disk cuts short can still be reported as done; only the size tells.
    if (m_file.size() != bytes.size())
        return fail(
            QCoreApplication::translate("ListFiles", "Only part of the file could be written"));
    // Taken from the bytes at hand: the file need not be read back to know what it holds.
    m_print = printOfBytes(bytes);
    m_contentPrint = BytesPrint::of(bytes);
    return true;
}

bool PendingListFile::commit()
{
    if (m_file.commit())
        return true;
    m_error = m_file.errorString();
    return false;
}

bool isBeingWritten(const QString &path)
{
    // Most files were left alone long ago: their time tells without opening them.
    if (!changedLately(identityOf(path)))
        return false;
    QFile file;
    if (!openRegularFile(file, path))
        return false;
    const FileIdentity identity = identityOf(file);
    char last = 0;
    if (identity.size <= 0 || !changedLately(identity) || !file.seek(identity.size - 1) ||
        !file.getChar(&last) || isLineEnd(last))
        return false;
    // A read passes over a line too long to take, and takes nothing after it: its writer can add
    // nothing that a read would take.
    return !lastLineIsOverlong(file, identity.size);
}

bool removeListFile(const QString &path)
{
    // Read-only files are kept, as Save keeps them, and as Windows itself refuses to delete them.
    const QFileInfo info(path);
    if (isReadOnly(info))
        return false;
    return QFile::remove(path);
}

class ListFileReader::State {
public:
    State(const QString &path, SlotList &list)
        : m_runs(path)
        , m_list(&list)
    {}

    // Opens the file for its first step; false once the read is over.
    bool take()
    {
        if (m_over)
            return false;
        if (!m_started) {
            m_started = true;
            m_result.opened = m_runs.open();
            m_over = !m_result.opened;
        } else if (!m_runs.resume()) {
            end();
        }
        m_counting = m_counting || !m_list || m_list->count() >= SlotList::MaxEntries;
        return !m_over;
    }

    bool hasFieldsAtHand() const { return m_fields && !m_fields->atEnd(); }

    // The print covers what a read into an empty list would take, however much room this list
    // has: up to a full list's worth of the file's entries.
    void addToPrint(const QString &entry)
    {
        if (!m_printing)
            return;
        m_print.add(entry);
        if (m_print.count() >= SlotList::MaxEntries)
            endPrint();
    }
    void endPrint()
    {
        m_printing = false;
        m_printEnded = true;
    }

    // One step: a field taken or counted, or a piece of the file read. False at the end.
    bool step()
    {
        if (hasFieldsAtHand()) {
            if (m_counting && !m_printing) {
                m_result.leftOut += m_fields->countRest();
            } else if (ListFileFormat::Field field = m_fields->next(); field.accepted()) {
                addToPrint(field.text);
                if (m_counting)
                    ++m_result.leftOut;
                else
                    m_pending.append(std::move(field.text));
            }
            return true;
        }
        m_fields.reset();
        switch (m_runs.next()) {
        case LineRuns::Step::Run:
            m_fields.emplace(m_runs.run());
            return true;
        case LineRuns::Step::Pending:
            return true;
        case LineRuns::Step::Overlong:
            // Entries after a line that cannot be taken would land in other slots.
            flush();
            m_counting = true;
            ++m_result.leftOut;
            if (m_printing)
                endPrint();
            return true;
        case LineRuns::Step::End:
            if (m_printing && !m_runs.changed())
                endPrint();
            break;
        }
        end();
        return false;
    }

    void flush()
    {
        if (m_pending.isEmpty())
            return;
        ++appendingReaders;
        const int taken = m_list ? m_list->append(m_pending) : 0;
        --appendingReaders;
        m_result.taken += taken;
        m_result.leftOut += m_pending.size() - taken;
        // Let go of it rather than clearing: the list's edit still shares it, and a shared list
        // cleared sets aside new room as large as it had.
        m_pending = QStringList();
        m_counting = m_counting || !m_list || m_list->count() >= SlotList::MaxEntries;
    }

    void end()
    {
        flush();
        m_runs.close();
        m_over = true;
        m_result.changed = m_runs.changed();
        m_result.unfinished = m_runs.unfinished();
    }

    LineRuns m_runs;
    QPointer<SlotList> m_list;
    std::optional<ListFileFormat::FieldReader> m_fields;
    QStringList m_pending;
    ListFileRead m_result;
    bool m_started = false;
    bool m_over = false;
    // Once the list is full, the rest of the file is counted but not decoded or kept.
    bool m_counting = false;
    ListPrint m_print;
    bool m_printing = true;
    bool m_printEnded = false;
};

ListFileReader::ListFileReader(const QString &path, SlotList &list)
    : d(std::make_unique<State>(path, list))
{}

ListFileReader::~ListFileReader() = default;

void ListFileReader::readHead(int entries)
{
    if (entries <= 0 || !d->m_list || !d->take())
        return;
    const qsizetype wanted = d->m_list->count() + entries;
    // The bound stops only the reading of more pieces: whatever lines are already in memory are
    // taken.
    d->m_runs.setPieceBytes(HeadBytes);
    while (!d->m_counting && d->m_list->count() + d->m_pending.size() < wanted &&
           (d->hasFieldsAtHand() || d->m_runs.bytesRead() < HeadBytes) && d->step()) {
    }
    d->m_runs.setPieceBytes(ChunkBytes);
    d->flush();
    if (!d->m_over)
        d->m_runs.suspend();
}

QString ListFileReader::path() const
{
    return d->m_runs.path();
}

bool ListFileReader::isOver() const
{
    return d->m_over;
}

QByteArray ListFileReader::print() const
{
    return d->m_printEnded && !d->m_runs.changed() ? d->m_print.result() : QByteArray();
}

FileIdentity ListFileReader::identity() const
{
    return d->m_runs.identity();
}

ListFileRead ListFileReader::readRest(const std::function<bool()> &stopRequested)
{
    if (!d->m_list || !d->take())
        return d->m_result;
    RepaintThrottle throttle(*d->m_list);
    QElapsedTimer sinceYield;
    sinceYield.start();
    int stepsSinceYield = 0;
    while (d->step()) {
        if (++stepsSinceYield < YieldIntervalFields && !sinceYield.hasExpired(YieldIntervalMs))
            continue;
        d->flush();
        throttle.yield();
        sinceYield.restart();
        stepsSinceYield = 0;
        if (!throttle.listAlive() || (stopRequested && stopRequested())) {
            d->end();
            break;
        }
    }
    return d->m_result;
}

bool ListFileReader::isAppending()
{
    return appendingReaders > 0;
}

void scanListFile(const QString &path, const std::function<void(const QString &)> &take)
{
    LineRuns runs(path);
    if (!runs.open())
        return;
    int taken = 0;
    for (;;) {
        switch (runs.next()) {
        case LineRuns::Step::Run:
            for (ListFileFormat::FieldReader fields(runs.run()); !fields.atEnd();) {
                const ListFileFormat::Field field = fields.next();
                if (!field.accepted())
                    continue;
                take(field.text);
                if (++taken >= SlotList::MaxEntries)
                    return;
            }
            break;
        case LineRuns::Step::Pending:
            break;
        case LineRuns::Step::Overlong:
        case LineRuns::Step::End:
            return;
        }
    }
}

ListFileRead readListFile(const QString &path, SlotList &list,
                          const std::function<bool()> &stopRequested)
{
    return ListFileReader(path, list).readRest(stopRequested);
}
