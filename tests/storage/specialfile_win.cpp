/*
 * Makes folders only; any other kind returns false without touching the disk.
 */
#include "specialfile.h"

#include <QDir>
#include <QString>

bool makeSpecialFile(const QString &kind, const QString &path)
{
    return kind == "folder" && QDir().mkdir(path);
}
