#include "programcheck.h"

#include <QDir>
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

// Launch strings are started without a shell, so "~" stays a plain letter; whoever wrote it
// meant a home folder and is told how to write that.
QString tildeReason(const QString &program)
{
    const QString how = QObject::tr("“~” is not expanded: write the full path%1, or start it "
                                    "through a shell, as in sh -c \"%2\"");
    // Another user's "~name" is not looked up; one's own home is known.
    if (program == u'~' || program.startsWith(QLatin1String("~/")))
        return how.arg(QObject::tr(", such as %1").arg(QDir::homePath() + program.mid(1)), program);
    return how.arg(QString(), program);
}

ProgramLookup lookUpPlain(const QString &program)
{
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

} // namespace

ProgramLookup lookUpProgram(const QString &program)
{
    if (program.isEmpty())
        return {{}, noProgramReason()};
    if (program.startsWith(u'~')) {
        // Only when nothing runs under the name as written: a folder really called "~" is fine.
        const ProgramLookup plain = lookUpPlain(program);
        return plain.problem.isEmpty() ? plain : ProgramLookup{{}, tildeReason(program)};
    }
    return lookUpPlain(program);
}

QString noProgramReason()
{
    return QObject::tr("the launch string names no program");
}
