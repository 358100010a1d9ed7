#include "pagememory.h"

#include "regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// A page number is a few digits; anything longer is not ours.
constexpr qint64 LongestPageFile = 16;

} // namespace

PageMemory::PageMemory(QString path)
    : m_path(std::move(path))
{}

int PageMemory::page() const
{
    if (m_path.isEmpty())
        return 1;
    // Read before the window shows: whatever else stands at the path must not keep it waiting.
    QFile file;
    if (!openRegularFile(file, m_path))
        return 1;
    bool ok = false;
    const int page = readAtMost(file, LongestPageFile).trimmed().toInt(&ok);
    return ok && page >= 1 ? page : 1;
}

QString PageMemory::store(int page) const
{
    if (m_path.isEmpty())
        return {};
    // A FIFO, device or folder someone put there is theirs: a write would wait or replace it.
    if (const QFileInfo info(m_path); info.exists() && !info.isFile())
        return QCoreApplication::translate("PageMemory", "%1 is not a regular file").arg(m_path);
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return QCoreApplication::translate("PageMemory", "Cannot make the folder of %1")
            .arg(m_path);
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.write(QByteArray::number(page) + '\n');
    if (!file.commit())
        return file.errorString();
    return {};
}
