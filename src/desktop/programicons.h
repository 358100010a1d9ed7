#pragma once

#include "applicationcatalog.h"

#include <QHash>
#include <QIcon>
#include <QString>

#include <functional>

/// Finds which desktop entry's icon stands for the program a launch string starts, as desktops
/// do: the entry whose Exec program or TryExec is the same program (the same absolute path, or
/// the same name found on PATH), or else whose desktop id is the program's file name. Safe to
/// build on any thread; it touches no icon.
class ProgramIconIndex {
public:
    /// Where a program name without a folder is found; QStandardPaths::findExecutable by
    /// default.
    using Finder = std::function<QString(const QString &name)>;

    ProgramIconIndex() = default;
    explicit ProgramIconIndex(const QList<Application> &applications, Finder find = {});

    /// The Icon value (a theme name or an absolute path) for the program that words, split from
    /// a launch string, start; empty when no entry with an icon names it.
    QString iconFor(const QStringList &words) const;

private:
    QString resolve(const QString &program) const;

    Finder m_find;
    QHash<QStringList, QString> m_byWords;
    QHash<QString, QString> m_byProgram;
    QHash<QString, QString> m_byTryExec;
    QHash<QString, QString> m_byId;
};

namespace ProgramIcons {

/// Makes named icons findable in every session: hicolor when the current theme is not
/// installed, a fallback theme that exists, and the pixmaps folders among the fallback paths.
void setUpThemeLookup();

/// The icon that an Icon value names: the file for an absolute path, else the theme's icon of
/// that name. A null icon when there is none. Only on the GUI thread.
QIcon load(const QString &iconValue);

} // namespace ProgramIcons
