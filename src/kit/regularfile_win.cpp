#include "regularfile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

bool openRegularFile(QFile &file, const QString &path)
{
    // Device names such as CON or NUL and folders are no list files.
    if (!QFileInfo(path).isFile())
        return false;
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly);
}

// Windows tells files apart by volume and index only through handles opened with its own API;
// size and time of the last write find a file rewritten in place, and mostly one put in its
// place.
FileIdentity identityOf(const QFile &file)
{
    return identityOf(file.fileName());
}

FileIdentity identityOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    // In nanoseconds, as elsewhere.
    return {0, 0, info.size(), info.lastModified().toMSecsSinceEpoch() * 1000000};
}
