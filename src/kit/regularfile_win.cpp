#include "regularfile.h"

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
