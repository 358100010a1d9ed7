#pragma once

#include "applicationcatalog.h"

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QString>

#include <atomic>
#include <functional>

/// Finds which desktop entry's icon stands for the program a launch string starts, as desktops
/// do: the entry whose Exec program or TryExec is the same program (the same absolute path, or
/// the same name found on PATH), or else whose desktop id is the program's file name. Safe to
/// build on any thread; it touches no icon. Once built, it is asked on one thread only.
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
    /// The same entry's Name, GenericName and Keywords in the user's language and as written,
    /// one a line, as find searches them; where no entry with an icon names the program, those
    /// of one without. Empty when no entry names it.
    QString searchTermsFor(const QStringList &words) const;
    /// entry's Name, GenericName and Keywords in the language of locale and as written, one a
    /// line.
    static QString searchTermsOf(const DesktopEntry &entry, const QString &locale);

private:
    struct Program {
        QString icon;
        QString terms;
    };
    // Where the entries are found by what a launch string starts: each an index in m_programs.
    struct Lookup {
        QHash<QStringList, qsizetype> byWords;
        QHash<QString, qsizetype> byProgram;
        QHash<QString, qsizetype> byTryExec;
        QHash<QString, qsizetype> byId;
    };
    QString resolve(const QString &program) const;
    // The entry's index in m_programs, or -1.
    qsizetype programFor(const Lookup &lookup, const QStringList &words) const;

    Finder m_find;
    QList<Program> m_programs;
    // Entries without an icon are kept apart: they give words to find, and take no program
    // from an entry that has an icon.
    Lookup m_withIcon;
    Lookup m_withoutIcon;
    // Finding a program on PATH asks the file system; launch strings repeat their programs.
    mutable QHash<QString, QString> m_resolved;
};

/// Where named icons are looked for, as QIcon is set up; taken on the GUI thread, used on any.
struct IconSearch {
    QStringList themePaths;
    QString theme;
    QString fallbackTheme;
    QStringList fallbackPaths;
    bool svg = false;

    static IconSearch current();
};

/// Finds the file of a named icon in the icon themes, as desktops do: the theme, the themes it
/// inherits, hicolor, then the fallback folders. Its reading is bounded, so that a theme made to
/// be huge or to inherit itself costs little. Reads files: never on the GUI thread. Use it on
/// one thread at a time.
class IconThemeLookup {
public:
    explicit IconThemeLookup(IconSearch search);
    ~IconThemeLookup();

    /// The file that shows the icon called name best at side pixels; empty when none does.
    QString find(const QString &name, int side);

    /// The most directories of one theme that are looked in.
    static constexpr int MaxDirectories = 1024;
    /// The most themes one lookup goes through.
    static constexpr int MaxThemes = 16;

private:
    struct Theme;
    const Theme &theme(const QString &name);
    QString findIn(const Theme &theme, const QString &name, int side) const;

    IconSearch m_search;
    QHash<QString, Theme *> m_themes;
    QHash<QString, QString> m_found;
};

namespace ProgramIcons {

/// Makes named icons findable in every session: hicolor when the current theme is not
/// installed, a fallback theme that exists, and the pixmaps folders among the fallback paths.
/// Called again after the desktop's theme changed, it follows the new one. GUI thread only.
void setUpThemeLookup();

/// The picture in the file at path, scaled to fit in side × side pixels. A null image when the
/// file is not a regular file, too large, not a picture, or a picture of more than MaxPixels;
/// the inflated text of a compressed SVG counts against MaxFileSize as well.
QImage readPicture(const QString &path, int side);
/// The most pixels of a picture that is scaled down to an icon; its whole is decoded first.
constexpr qint64 MaxPixels = 4096 * 4096;
/// The most bytes of an icon's file, and of its inflated text when compressed.
constexpr qint64 MaxFileSize = 8 << 20;

/// The picture that an Icon value names at side pixels: the file for an absolute path, else the
/// themes' icon of that name. Reads files: never on the GUI thread.
QImage picture(const QString &iconValue, int side, IconThemeLookup &themes);

/// The icon that an Icon value names, read now with the themes as set up; a null icon when
/// there is none. Bounded as picture() is, but it waits for the files: windows use IconLoader.
QIcon load(const QString &iconValue, int side = 16);

} // namespace ProgramIcons
