#include "listfiles.h"

#include "listfileformat.h"
#include "regularfile.h"
#include "slotlist.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

namespace {

// While a file is read, events wait at most this long, or this many fields.
constexpr int YieldIntervalMs = 10;
constexpr int YieldIntervalFields = 1024;
// A list that fills faster than the screen refreshes is repainted only this often.
constexpr int RepaintIntervalMs = 16;
// Files are read a piece at a time, so that a huge file is never held whole.
constexpr qint64 ChunkBytes = qint64(1) << 20;
// Far beyond any name or command line; a longer line ends what the read takes from its file.
constexpr qsizetype MaxLineBytes = qsizetype(64) << 20;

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

// Hands out a file's bytes in runs of whole lines. A field never spans a line end, so each run
// can be read on its own, and only about one chunk is in memory at a time.
class LineRuns {
public:
    explicit LineRuns(QFile &file)
        : m_file(file)
    {}

    // Loads the next run; false at the end of the file. A line too long to hold comes back as an
    // empty run marked overlong, its bytes passed over.
    bool next()
    {
        m_buffer.remove(0, m_end);
        m_end = 0;
        m_overlong = false;
        for (;;) {
            if (const qsizetype cut = lastLineEnd(); cut > 0) {
                m_end = cut;
                return true;
            }
            if (m_atEnd) {
                m_end = m_buffer.size();
                return m_end > 0;
            }
            if (m_buffer.size() > MaxLineBytes) {
                passOverLine();
                return true;
            }
            readChunk();
        }
    }
    QByteArrayView run() const { return QByteArrayView(m_buffer).first(m_end); }
    bool overlong() const { return m_overlong; }

private:
    void readChunk()
    {
        const qsizetype old = m_buffer.size();
        m_buffer.resize(old + ChunkBytes);
        const qint64 got = m_file.read(m_buffer.data() + old, ChunkBytes);
        m_buffer.resize(old + qMax<qint64>(got, 0));
        // A read error ends the file where it happened, as a missing rest would.
        if (got <= 0)
            m_atEnd = true;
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
        for (qsizetype i = m_buffer.size(); i > m_searched; --i)
            if (isLineEnd(m_buffer[i - 1])) {
                m_searched = 0;
                return i;
            }
        m_searched = m_buffer.size();
        return 0;
    }

    void passOverLine()
    {
        m_overlong = true;
        for (;;) {
            m_buffer.clear();
            m_searched = 0;
            readChunk();
            const auto lineEnd = std::find_if(m_buffer.cbegin(), m_buffer.cend(), isLineEnd);
            if (lineEnd != m_buffer.cend()) {
                m_buffer.remove(0, lineEnd - m_buffer.cbegin());
                return;
            }
            if (m_atEnd)
                return;
        }
    }

    QFile &m_file;
    QByteArray m_buffer;
    qsizetype m_end = 0;
    qsizetype m_searched = 0;
    bool m_atEnd = false;
    bool m_first = true;
    bool m_overlong = false;
};

bool isReadOnly(const QFileInfo &info)
{
    // The mode bits themselves: whether this user may write anyway is not the question.
    constexpr QFile::Permissions writable =
        QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return info.exists() && !(info.permissions() & writable);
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
    const QByteArray bytes = ListFileFormat::encode(entries);
    if (m_file.write(bytes) != bytes.size() || !m_file.flush())
        return fail(m_file.errorString());
    // A write that the disk cuts short can still be reported as done; only the size tells.
    if (m_file.size() != bytes.size())
        return fail(
            QCoreApplication::translate("ListFiles", "Only part of the file could be written"));
    return true;
}

bool PendingListFile::commit()
{
    if (m_file.commit())
        return true;
    m_error = m_file.errorString();
    return false;
}

bool removeListFile(const QString &path)
{
    // Read-only files are kept, as Save keeps them, and as Windows itself refuses to delete them.
    const QFileInfo info(path);
    if (isReadOnly(info))
        return false;
    return QFile::remove(path);
}

ListFileRead readListFile(const QString &path, SlotList &list,
                          const std::function<bool()> &stopRequested)
{
    ListFileRead result;
    QFile file;
    if (!openRegularFile(file, path))
        return result;
    result.opened = true;

    RepaintThrottle throttle(list);
    LineRuns runs(file);
    QStringList pending;
    // Once the list is full, the rest of the file is counted but not decoded or kept.
    bool counting = list.count() >= SlotList::MaxEntries;
    const auto flush = [&] {
        const int taken = list.append(pending);
        result.leftOut += pending.size() - taken;
        pending.clear();
        counting = counting || list.count() >= SlotList::MaxEntries;
    };
    QElapsedTimer sinceYield;
    sinceYield.start();
    int fieldsSinceYield = 0;
    // Lets the window run; false when the read is to stop.
    const auto yield = [&] {
        flush();
        throttle.yield();
        sinceYield.restart();
        fieldsSinceYield = 0;
        return throttle.listAlive() && !(stopRequested && stopRequested());
    };
    while (runs.next()) {
        if (runs.overlong()) {
            // Entries after a line that cannot be taken would land in other slots.
            flush();
            counting = true;
            ++result.leftOut;
        }
        ListFileFormat::FieldReader reader(runs.run());
        while (!reader.atEnd()) {
            if (counting) {
                // Only counted, a run goes by fast enough to look at the clock once for it all.
                result.leftOut += reader.countRest();
                if (sinceYield.hasExpired(YieldIntervalMs) && !yield())
                    return result;
                break;
            }
            if (ListFileFormat::Field field = reader.next(); field.accepted())
                pending.append(std::move(field.text));
            if ((++fieldsSinceYield == YieldIntervalFields ||
                 sinceYield.hasExpired(YieldIntervalMs)) &&
                !yield())
                return result;
        }
    }
    flush();
    return result;
}
