#include "listfiles.h"

#include "listfileformat.h"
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
    const auto fail = [errorString](const QString &reason) {
        if (errorString)
            *errorString = reason;
        return false;
    };

    const QFileInfo info(path);
    // The owner's choice to make a file read-only holds for every user, root included.
    if (isReadOnly(info))
        return fail(QCoreApplication::translate("ListFiles", "The file is read-only"));
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QCoreApplication::translate("ListFiles", "Cannot create the folder %1")
                        .arg(QDir::toNativeSeparators(info.absolutePath())));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    const QByteArray bytes = ListFileFormat::encode(entries);
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(reason);
    }
    // A write that the disk cuts short can still be reported as done; only the size tells.
    if (file.size() != bytes.size()) {
        file.cancelWriting();
        return fail(
            QCoreApplication::translate("ListFiles", "Only part of the file could be written"));
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

bool readListFile(const QString &path, SlotList &list, const std::function<bool()> &stopRequested)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Read whole, since one byte that is not valid decides the file's encoding; closed before
    // the first yield, so that no command can find it open.
    const QByteArray bytes = file.readAll();
    file.close();

    RepaintThrottle throttle(list);
    ListFileFormat::FieldReader reader(bytes);
    QStringList pending;
    QElapsedTimer sinceYield;
    sinceYield.start();
    int fieldsSinceYield = 0;
    while (!reader.atEnd()) {
        ListFileFormat::Field field = reader.next();
        if (field.accepted())
            pending.append(std::move(field.text));
        if (++fieldsSinceYield == YieldIntervalFields || sinceYield.hasExpired(YieldIntervalMs)) {
            list.append(pending);
            pending.clear();
            throttle.yield();
            if (!throttle.listAlive() || (stopRequested && stopRequested()))
                return true;
            sinceYield.restart();
            fieldsSinceYield = 0;
        }
    }
    list.append(pending);
    return true;
}
