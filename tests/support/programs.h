#pragma once

// The programs that a test runs: a missing one fails the test at once, named with the Debian
// packages that bring it (tests/programs.txt), which scripts/test installs.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

#include <initializer_list>

/// True when each of programs is on PATH; otherwise fails the running test with the missing
/// program's name and its packages, and returns false. A program that tests/programs.txt does
/// not name fails as well, so that the table stays whole.
[[nodiscard]] inline bool havePrograms(std::initializer_list<const char *> programs)
{
    QFile table(QStringLiteral(PELLUMO_PROGRAMS_TABLE));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTest::qFail("cannot read " PELLUMO_PROGRAMS_TABLE, __FILE__, __LINE__);
        return false;
    }
    QHash<QString, QStringList> packages;
    while (!table.atEnd()) {
        const QString line = QString::fromUtf8(table.readLine()).simplified();
        QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (words.size() > 1 && !line.startsWith(u'#'))
            packages.insert(words.takeFirst(), words);
    }
    for (const char *program : programs) {
        const QStringList names = packages.value(QString::fromUtf8(program));
        QByteArray why;
        if (names.isEmpty())
            why = PELLUMO_PROGRAMS_TABLE " names no package for " + QByteArray(program);
        else if (QStandardPaths::findExecutable(QString::fromUtf8(program)).isEmpty())
            why = QByteArray(program) + " is missing: install Debian's " +
                  (names.size() > 1 ? "packages " : "package ") +
                  names.join(QStringLiteral(" and ")).toUtf8() +
                  " (scripts/test installs what the tests need)";
        if (!why.isEmpty()) {
            QTest::qFail(why.constData(), __FILE__, __LINE__);
            return false;
        }
    }
    return true;
}
