/*
 * Settles what a start would run by checks that stop at the first failure, so file and problem are
 * never both filled.
 */
#include "programcheck.h"

#include <QFileInfo>
#include <QObject>
#include <QStandardPaths>

ProgramLookup lookUpProgram(const QString &program)
{
    if (program.isEmpty())
        return {{}, noProgramReason()};
    // Either slash makes it a path, so PATH is not searched; a relative one counts from the
    // current folder.
    if (program.contains(u'/') || program.contains(u'\\')) {
        const QFileInfo info(program);
        if (!info.exists())
            return {{}, QObject::tr("no such file")};
        if (info.isDir())
            return {{}, QObject::tr("is a folder, not a program")};
        if (!info.isExecutable())
            return {{}, QObject::tr("not executable")};
        return {program, {}};
    }
    // The same search as a start's: the folders of PATH, with the endings of PATHEXT.
    const QString found = QStandardPaths::findExecutable(program);
    // An empty result also covers a file that exists there but cannot run.
    if (found.isEmpty())
        return {{}, QObject::tr("no such program on PATH")};
    return {found, {}};
}

QString noProgramReason()
{
    return QObject::tr("the launch string names no program");
}
