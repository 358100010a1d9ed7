#include "filemove.h"

#include <QDir>
#include <QString>
#include <QtGlobal>

#include <windows.h>

bool moveFileNoReplace(const QString &from, const QString &to, QString *errorString)
{
    // Without MOVEFILE_REPLACE_EXISTING a file at to is kept, and without MOVEFILE_COPY_ALLOWED
    // nothing is copied to another volume.
    if (::MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                      reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()), 0))
        return true;
    if (errorString)
        *errorString = qt_error_string(int(::GetLastError()));
    return false;
}
