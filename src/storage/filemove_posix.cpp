#include "filemove.h"

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool fail(int error, QString *errorString)
{
    if (errorString)
        *errorString = QString::fromLocal8Bit(std::strerror(error));
    return false;
}

} // namespace

bool moveFileNoReplace(const QString &from, const QString &to, QString *errorString)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // A second name made first cannot take the place of a file that is there: the system refuses
    // it, where a rename would replace that file without a word.
    if (::link(source.constData(), target.constData()) == 0) {
        if (::unlink(source.constData()) == 0)
            return true;
        const int error = errno;
        ::unlink(target.constData());
        return fail(error, errorString);
    }
    const int error = errno;
    if (error != EPERM && error != ENOTSUP && error != EOPNOTSUPP && error != ENOSYS &&
        error != EMLINK)
        return fail(error, errorString);
    // File systems without hard links: looked at first, then renamed.
    struct stat info;
    if (::lstat(target.constData(), &info) == 0)
        return fail(EEXIST, errorString);
    if (::rename(source.constData(), target.constData()) != 0)
        return fail(errno, errorString);
    return true;
}
