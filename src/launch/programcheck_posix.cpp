#include "programcheck.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QStandardPaths>

#include <unistd.h>

namespace {

// posix_spawn would say only ENOENT or EACCES; the user is better served by naming what is wrong.
QString whyNotRunnable(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QObject::tr("no such file");
    if (info.isDir())
        return QObject::tr("is a folder, not a program");
    if (::access(QFile::encodeName(path).constData(), X_OK) != 0)
        return QObject::tr("not executable");
    return {};
}

} // namespace

ProgramLookup lookUpProgram(const QString &program)
{
    if (program.isEmpty())
        return {{}, noProgramReason()};
    if (program.contains(u'/')) {
        const QString problem = whyNotRunnable(program);
        return {problem.isEmpty() ? program : QString(), problem};
    }
    const QString found = QStandardPaths::findExecutable(program);
    if (!found.isEmpty())
        return {found, {}};
    // findExecutable passes over what exists but cannot run; say which it was.
    for (const QString &folder : qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts))
        if (QFileInfo::exists(folder + u'/' + program))
            return {{}, whyNotRunnable(folder + u'/' + program)};
    return {{}, QObject::tr("no such program on PATH")};
}

QString noProgramReason()
{
    return QObject::tr("the launch string names no program");
}
