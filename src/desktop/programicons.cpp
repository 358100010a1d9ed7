/*
 * Matches command lines to the icons and search terms of desktop entries, and turns an Icon value
 * into a picture of a given size. ProgramIconIndex fills its tables once, when built, and answers
 * from them. For pictures, IconSearch::current() copies QIcon's settings, IconThemeLookup finds a
 * file by those copies and remembers what it found, and readPicture() decodes it within bounds on
 * file size and pixels. ProgramIcons::setUpThemeLookup() changes QIcon's own settings, so it has
 * to run before a copy is taken that should reflect them.
 */
#include "programicons.h"

#include "desktopprogram.h"
#include "gzipdata.h"
#include "regularfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <limits>

namespace {

// An index.theme lists a few hundred folders in a few kilobytes.
constexpr qint64 MaxIndexSize = 1 << 20;

bool themeInstalled(const QString &name)
{
    // Without this an index.theme lying directly in a search path would pass for the theme of an
    // empty name.
    if (name.isEmpty())
        return false;
    const QStringList paths = QIcon::themeSearchPaths();
    return std::any_of(paths.cbegin(), paths.cend(), [&name](const QString &path) {
        return QFileInfo::exists(path + u'/' + name + QStringLiteral("/index.theme"));
    });
}

// Qt's own resources hold no pipes: only files on disk are opened with care.
bool openFile(QFile &file, const QString &path)
{
    if (path.startsWith(u':')) {
        file.setFileName(path);
        return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
    }
    return openRegularFile(file, path);
}

// Links are followed: one that leads to a file counts, a broken one does not.
bool isFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

} // namespace

// Puts each usable entry in m_programs and notes its index there under the command line, the
// program, TryExec and the id. Where two entries share a key, the tables differ: the later entry
// wins for a command line or id, the earlier one for a program or TryExec.
ProgramIconIndex::ProgramIconIndex(const QList<Application> &applications, Finder find)
    : m_find(std::move(find))
{
    if (!m_find)
        m_find = [](const QString &name) { return QStandardPaths::findExecutable(name); };

    // A program that several entries start with different icons (an interpreter, a sandbox
    // runner) has no icon of its own: only the whole command line tells them apart.
    QSet<QString> ambiguous;
    const QString locale = DesktopLocale::messages();
    for (const Application &application : applications) {
        const DesktopEntry &entry = application.entry;
        if (entry.hidden || entry.type != u"Application")
            continue;
        // Entries without an icon have tables of their own, so they cannot hide an entry that has
        // one, yet their search terms can still be found.
        Lookup &lookup = entry.icon.isEmpty() ? m_withoutIcon : m_withIcon;
        const qsizetype index = m_programs.size();
        m_programs.append({entry.icon, searchTermsOf(entry, locale)});
        // An Exec line that gives no words leaves the entry to be found by its TryExec and its id.
        const std::optional<QStringList> words =
            entry.execIsText ? execArguments(entry.exec) : std::nullopt;
        if (words) {
            lookup.byWords.insert(*words, index);
            const QString program = resolve(programOf(*words));
            if (!program.isEmpty() && !ambiguous.contains(program)) {
                const auto known = lookup.byProgram.constFind(program);
                if (known == lookup.byProgram.cend()) {
                    // The first entry of a program stands for it, and later ones with the same
                    // icon change nothing.
                    lookup.byProgram.insert(program, index);
                } else if (m_programs.at(*known).icon != entry.icon) {
                    // With "python3 a.py" and "python3 b.py" under different icons, the second
                    // removes python3 from the table. The set then keeps a third entry from
                    // putting it back.
                    lookup.byProgram.remove(program);
                    ambiguous.insert(program);
                }
            }
        }
        if (!entry.tryExec.isEmpty()) {
            const QString program = resolve(entry.tryExec);
            if (!program.isEmpty() && !lookup.byTryExec.contains(program))
                lookup.byTryExec.insert(program, index);
        }
        QString id = application.id;
        // Cuts eight characters, as sizeof counts the closing null too: "kate.desktop" becomes
        // "kate". The ending is not checked, so ids have to come with it.
        id.chop(qsizetype(sizeof(".desktop") - 1));
        lookup.byId.insert(id, index);
    }
    // What the finder said while the tables were built is dropped; later questions ask it anew and
    // fill this again.
    m_resolved.clear();
}

// The terms in the user's language come first, then the untranslated ones, each once and one to a
// line, so that a search text without a line break cannot match across two of them.
QString ProgramIconIndex::searchTermsOf(const DesktopEntry &entry, const QString &locale)
{
    QStringList terms{entry.nameFor(locale),     entry.genericNameFor(locale),
                      entry.keywordsFor(locale), entry.name,
                      entry.genericName,         entry.keywords};
    terms.removeAll(QString());
    terms.removeDuplicates();
    return terms.join(u'\n');
}

// Brings a program to the one form under which the tables know it, or to nothing when it cannot be
// compared. An absolute path is only tidied ("/usr//bin/vi" becomes "/usr/bin/vi"), with no link
// followed. A relative path with a slash gives nothing, since its meaning depends on a working
// folder.
QString ProgramIconIndex::resolve(const QString &program) const
{
    if (program.isEmpty())
        return {};
    if (QDir::isAbsolutePath(program))
        return QDir::cleanPath(program);
    if (program.contains(u'/'))
        return {};
    if (const auto known = m_resolved.constFind(program); known != m_resolved.cend())
        return *known;
    const QString found = m_find(program);
    // A name that is not found stands for itself, so an entry and a command line that both use it
    // still meet. The answer is remembered either way, which spares another search.
    return *m_resolved.insert(program, found.isEmpty() ? program : QDir::cleanPath(found));
}

// Tries the most telling match first: the whole command line, then its program, then TryExec, then
// the entry's id. Gives an index into m_programs, or -1.
qsizetype ProgramIconIndex::programFor(const Lookup &lookup, const QStringList &words) const
{
    if (const auto whole = lookup.byWords.constFind(words); whole != lookup.byWords.cend())
        return *whole;
    const QString given = programOf(words);
    const QString program = resolve(given);
    if (program.isEmpty())
        return -1;
    if (const auto exec = lookup.byProgram.constFind(program); exec != lookup.byProgram.cend())
        return *exec;
    if (const auto tryExec = lookup.byTryExec.constFind(program);
        tryExec != lookup.byTryExec.cend())
        return *tryExec;
    // The id is compared with the file name as given: "/opt/bin/kate" finds the entry
    // "kate.desktop".
    return lookup.byId.value(QFileInfo(given).fileName(), -1);
}

QString ProgramIconIndex::iconFor(const QStringList &words) const
{
    const qsizetype index = programFor(m_withIcon, words);
    return index >= 0 ? m_programs.at(index).icon : QString();
}

// Any match among the entries with an icon goes before those without, even a match by id before
// one by the whole command line, so the terms come from the same entry as the icon whenever there
// is one.
QString ProgramIconIndex::searchTermsFor(const QStringList &words) const
{
    qsizetype index = programFor(m_withIcon, words);
    if (index < 0)
        index = programFor(m_withoutIcon, words);
    return index >= 0 ? m_programs.at(index).terms : QString();
}

// Can be called again: folders already listed are not added twice, and the theme names set by an
// earlier call are judged afresh.
void ProgramIcons::setUpThemeLookup()
{
    const QStringList dataFolders =
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    // paths with the subfolder of each data folder that exists and is not among them yet.
    const auto withEach = [&dataFolders](QStringList paths, const QString &subfolder) {
        for (const QString &folder : dataFolders) {
            // New folders go behind those already there, which so keep their precedence.
            const QString path = folder + u'/' + subfolder;
            if (!paths.contains(path) && QFileInfo(path).isDir())
                paths.append(path);
        }
        return paths;
    };
    // Some platforms (offscreen, a bare session) search only Qt's own resources for themes.
    const QStringList themes = withEach(QIcon::themeSearchPaths(), QStringLiteral("icons"));
    if (themes != QIcon::themeSearchPaths())
        QIcon::setThemeSearchPaths(themes);

    // Without a platform theme Qt names the session's theme even when it is not installed, and
    // then finds nothing, not even the hicolor icons every application installs. What was put
    // in its place here is taken back first, so that the desktop's theme of now is seen: a
    // name set here would hide every later change of it.
    static QString themeSet;
    static QString fallbackSet;
    if (!themeSet.isEmpty() && QIcon::themeName() == themeSet)
        QIcon::setThemeName(QString());
    if (!fallbackSet.isEmpty() && QIcon::fallbackThemeName() == fallbackSet)
        QIcon::setFallbackThemeName(QString());
    themeSet.clear();
    fallbackSet.clear();
    if (!themeInstalled(QIcon::themeName())) {
        themeSet = QStringLiteral("hicolor");
        QIcon::setThemeName(themeSet);
    }
    if (!themeInstalled(QIcon::fallbackThemeName())) {
        fallbackSet = QStringLiteral("hicolor");
        QIcon::setFallbackThemeName(fallbackSet);
    }

    // Icons that exist only as pixmaps are found by name there.
    const QStringList fallbacks = withEach(QIcon::fallbackSearchPaths(), QStringLiteral("pixmaps"));
    if (fallbacks != QIcon::fallbackSearchPaths())
        QIcon::setFallbackSearchPaths(fallbacks);
}

// A copy of QIcon's settings as they are now: changes made later do not reach a lookup built from
// it. It lets the lookup itself work without asking QIcon. The last value tells whether SVG can be
// read at all.
IconSearch IconSearch::current()
{
    return {QIcon::themeSearchPaths(), QIcon::themeName(), QIcon::fallbackThemeName(),
            QIcon::fallbackSearchPaths(),
            QImageReader::supportedImageFormats().contains(QByteArrayLiteral("svg"))};
}

// What is kept of one index.theme. The folders stay in the order of its Directories line, which
// decides between folders that fit equally well.
struct IconThemeLookup::Theme {
    enum class Type { Fixed, Scalable, Threshold };
    // The initial values stand for keys that the folder's section leaves out. While the index is
    // parsed, paths holds the folder's relative name alone; afterwards it holds full paths.
    struct Directory {
        // The folder in each search path that has it.
        QStringList paths;
        int size = 0;
        int minSize = 0;
        int maxSize = 0;
        int threshold = 2;
        int scale = 1;
        Type type = Type::Threshold;

        // How far the pictures here are from side pixels; 0 when they fit.
        int distance(int side) const
        {
            // The range of sizes that fit, in device pixels. Threshold with size 48 and threshold
            // 2 fits 46 to 50, so side 64 is 14 away. Fixed with size 24 at scale 2 fits 48 alone.
            const int low = (type == Type::Fixed      ? size
                             : type == Type::Scalable ? minSize
                                                      : size - threshold) *
                            scale;
            const int high = (type == Type::Fixed      ? size
                              : type == Type::Scalable ? maxSize
                                                       : size + threshold) *
                             scale;
            return side < low ? low - side : side > high ? side - high : 0;
        }
    };
    QList<Directory> directories;
    QStringList inherits;
};

IconThemeLookup::IconThemeLookup(IconSearch search)
    : m_search(std::move(search))
{}

IconThemeLookup::~IconThemeLookup()
{
    // The themes are owned here. Being held by pointer, they stay in place when the hash grows, so
    // references from theme() remain valid as further themes are read.
    qDeleteAll(m_themes);
}

// Reads a theme when it is first asked for. It is entered in the hash before anything is read, so
// a name that is refused or has no index gives an empty theme, and that is remembered too.
const IconThemeLookup::Theme &IconThemeLookup::theme(const QString &name)
{
    if (const auto known = m_themes.constFind(name); known != m_themes.cend())
        return **known;
    auto *theme = m_themes.insert(name, new Theme).value();
    // A theme's name is one folder's.
    if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u"..")
        return *theme;
    QByteArray index;
    // The first search path with a readable index provides it; the folders it lists are looked for
    // in all search paths further down.
    for (const QString &base : std::as_const(m_search.themePaths)) {
        QFile file;
        if (openFile(file, base + u'/' + name + QStringLiteral("/index.theme"))) {
            index = readAtMost(file, MaxIndexSize);
            break;
        }
    }
    QHash<QString, qsizetype> listed;
    bool inTheme = false;
    Theme::Directory *directory = nullptr;
    for (const QByteArray &raw : index.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            const QString group = QString::fromUtf8(line.sliced(1, line.size() - 2));
            inTheme = group == u"Icon Theme";
            // A section counts only if its folder was listed before it. The pointer taken here
            // stays valid, because the list grows only while listed is empty, and then no folder
            // can be found in it.
            const qsizetype at = listed.value(group, -1);
            directory = at < 0 ? nullptr : &theme->directories[at];
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = line.first(equals).trimmed();
        const QString value = QString::fromUtf8(line.sliced(equals + 1).trimmed());
        if (inTheme && key == "Directories" && listed.isEmpty()) {
            // Only as many as a theme has; a list of thousands costs no more than that.
            for (const QString &folder : value.split(u',', Qt::SkipEmptyParts)) {
                const QString trimmed = folder.trimmed();
                if (listed.size() >= MaxDirectories)
                    break;
                if (trimmed.isEmpty() || listed.contains(trimmed))
                    continue;
                listed.insert(trimmed, theme->directories.size());
                // The relative name waits in paths until the whole index is read.
                theme->directories.append({{trimmed}});
            }
        } else if (inTheme && key == "Inherits" && theme->inherits.isEmpty()) {
            for (const QString &parent : value.split(u',', Qt::SkipEmptyParts))
                theme->inherits.append(parent.trimmed());
            theme->inherits = theme->inherits.mid(0, MaxThemes);
        } else if (directory) {
            bool ok = false;
            // Text that is no number, or a number outside 0 to 65536, leaves the value as it was.
            // Type is handled first, as it is a word.
            const int number = value.toInt(&ok);
            if (key == "Type")
                directory->type = value == u"Fixed"      ? Theme::Type::Fixed
                                  : value == u"Scalable" ? Theme::Type::Scalable
                                                         : Theme::Type::Threshold;
            else if (!ok || number < 0 || number > 65536)
                continue;
            else if (key == "Size")
                directory->size = number;
            else if (key == "MinSize")
                directory->minSize = number;
            else if (key == "MaxSize")
                directory->maxSize = number;
            else if (key == "Threshold")
                directory->threshold = number;
            else if (key == "Scale")
                directory->scale = std::max(1, number);
        }
    }
    // Each listed folder where it is; folders no search path has are dropped once, here.
    QList<Theme::Directory> found;
    for (Theme::Directory &directory : theme->directories) {
        const QString relative = directory.paths.takeFirst();
        // A folder must lie below the theme's own: an absolute path or one with ".." would lead
        // out of it.
        if (relative.startsWith(u'/') || relative.split(u'/').contains(QStringLiteral("..")))
            continue;
        // An index may give Size alone; a bound left at 0 then takes that size.
        if (directory.minSize == 0)
            directory.minSize = directory.size;
        if (directory.maxSize == 0)
            directory.maxSize = directory.size;
        for (const QString &base : std::as_const(m_search.themePaths)) {
            // For "48x48/apps" of hicolor under /usr/share/icons this is
            // /usr/share/icons/hicolor/48x48/apps.
            const QString path = base + u'/' + name + u'/' + relative;
            if (QFileInfo(path).isDir())
                directory.paths.append(path);
        }
        if (!directory.paths.isEmpty())
            found.append(std::move(directory));
    }
    theme->directories = std::move(found);
    return *theme;
}

// Looks for the icon in the folder whose sizes are nearest to side. A folder counts only if it has
// the file, so a well fitting one without the icon does not stand in the way of others.
QString IconThemeLookup::findIn(const Theme &theme, const QString &name, int side) const
{
    QStringList endings{QStringLiteral(".png")};
    if (m_search.svg)
        endings << QStringLiteral(".svg");
    endings << QStringLiteral(".xpm");
    QString closest;
    int closestDistance = std::numeric_limits<int>::max();
    for (const Theme::Directory &directory : theme.directories) {
        const int distance = directory.distance(side);
        // For side 48, Fixed folders of 32 and 64 are both 16 away: the one listed first wins if
        // it has the icon. Folders that cannot do better are passed over without touching the
        // disk.
        if (distance >= closestDistance)
            continue;
        for (const QString &path : directory.paths) {
            for (const QString &ending : std::as_const(endings)) {
                const QString file = path + u'/' + name + ending;
                if (!isFile(file))
                    continue;
                // Nothing can fit better, so the search ends here.
                if (distance == 0)
                    return file;
                closest = file;
                closestDistance = distance;
            }
        }
    }
    return closest;
}

// Remembers each answer by name and side, also that there is none. Icons installed later are
// therefore seen only by a new lookup.
QString IconThemeLookup::find(const QString &name, int side)
{
    const QString key = name + u'\n' + QString::number(side);
    if (const auto known = m_found.constFind(key); known != m_found.cend())
        return *known;
    QString file;
    if (!name.isEmpty() && !name.contains(u'/')) {
        // The theme and all it inherits, each once, then its fallback and hicolor.
        QStringList order;
        QStringList pending{m_search.theme, m_search.fallbackTheme, QStringLiteral("hicolor")};
        while (!pending.isEmpty() && order.size() < MaxThemes) {
            const QString next = pending.takeFirst();
            if (next.isEmpty() || order.contains(next))
                continue;
            order.append(next);
            // Parents go ahead of what was pending. If A inherits B and C, and B inherits D, the
            // order is A, B, D, C, then the fallback theme and hicolor. Themes that inherit each
            // other end at the check for repeats above.
            pending = theme(next).inherits + pending;
        }
        for (const QString &themeName : std::as_const(order)) {
            // The theme's rank goes before the size: an icon of any size in an earlier theme is
            // taken over an exact fit in a later one.
            file = findIn(theme(themeName), name, side);
            if (!file.isEmpty())
                break;
        }
        for (qsizetype i = 0; file.isEmpty() && i < m_search.fallbackPaths.size(); ++i) {
            for (const char *ending : {".png", ".svg", ".xpm"}) {
                const QString path =
                    m_search.fallbackPaths[i] + u'/' + name + QLatin1String(ending);
                if (isFile(path)) {
                    file = path;
                    break;
                }
            }
        }
    }
    m_found.insert(key, file);
    return file;
}

// Gives a picture that fits a square of side pixels with its proportions kept, or a null image
// when the file cannot be read or passes a bound.
QImage ProgramIcons::readPicture(const QString &path, int side)
{
    QFile file;
    if (side <= 0 || !openFile(file, path) || file.size() > MaxFileSize)
        return {};
    // One byte more than allowed is asked for, so a file that has grown since its size was checked
    // shows itself by that byte.
    QByteArray bytes = readAtMost(file, MaxFileSize + 1);
    if (bytes.size() > MaxFileSize)
        return {};
    QByteArray format;
    // A compressed SVG: Qt's reader would inflate it whole, however large.
    if (bytes.startsWith("\x1f\x8b")) {
        std::optional<QByteArray> inflated = inflateGzip(bytes, MaxFileSize);
        if (!inflated)
            return {};
        bytes = std::move(*inflated);
        format = QByteArrayLiteral("svg");
    }
    // The buffer reads from bytes itself, which must not change from here on; the inflated data is
    // therefore put in place first.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Asked before the picture is decoded, so that a huge one can be refused by its dimensions. An
    // invalid size counts as empty and ends here as well.
    const QSize size = reader.size();
    if (size.isEmpty())
        return {};
    // Drawings are drawn at the size asked for; pictures are decoded whole before scaling.
    const bool drawing = reader.format().startsWith("svg");
    if (!drawing && qint64(size.width()) * size.height() > MaxPixels)
        return {};
    // A picture of 200 × 100 for side 48 becomes 48 × 24. One of 1000 × 1 would become 48 × 0,
    // which expandedTo() makes 48 × 1.
    const QSize scaled = size.scaled(side, side, Qt::KeepAspectRatio).expandedTo({1, 1});
    // A picture of a few colours (a flat colour is written as a palette of two, in one bit)
    // is scaled by the reader as a bitmap, dithered to black and white: it is made full colour
    // first.
    const QImage::Format kind = reader.imageFormat();
    // A format the reader cannot tell beforehand may be a palette too, so it takes the slower way
    // below.
    if (drawing || (kind != QImage::Format_Mono && kind != QImage::Format_MonoLSB &&
                    kind != QImage::Format_Indexed8 && kind != QImage::Format_Invalid)) {
        reader.setScaledSize(scaled);
        return reader.read();
    }
    QImage image = reader.read();
    if (image.isNull() || image.size() == scaled)
        return image;
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                            : QImage::Format_RGB32);
    // The proportions are already in scaled; keeping them again could round to another size.
    return image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// An absolute path is read as it is; anything else is looked up as a name in themes, which the
// caller keeps between calls to save reading the indexes again.
QImage ProgramIcons::picture(const QString &iconValue, int side, IconThemeLookup &themes)
{
    if (iconValue.isEmpty())
        return {};
    if (QDir::isAbsolutePath(iconValue))
        return readPicture(iconValue, side);
    // A file name with its ending is common, though the standard wants none.
    QString name = iconValue;
    for (const char *ending : {".png", ".svg", ".xpm"}) {
        if (name.endsWith(QLatin1String(ending)))
            name.chop(4);
    }
    const QString file = themes.find(name, side);
    return file.isEmpty() ? QImage() : readPicture(file, side);
}

// Finds and decodes the icon while the caller waits, with a lookup that lasts for this one call,
// so the theme indexes are read each time. Since it makes a pixmap, it belongs on the GUI thread.
QIcon ProgramIcons::load(const QString &iconValue, int side)
{
    IconThemeLookup themes(IconSearch::current());
    const QImage image = picture(iconValue, side, themes);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}
