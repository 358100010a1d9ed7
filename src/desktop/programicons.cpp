#include "programicons.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace {

bool themeInstalled(const QString &name)
{
    if (name.isEmpty())
        return false;
    const QStringList paths = QIcon::themeSearchPaths();
    return std::any_of(paths.cbegin(), paths.cend(), [&name](const QString &path) {
        return QFileInfo::exists(path + u'/' + name + QStringLiteral("/index.theme"));
    });
}

} // namespace

ProgramIconIndex::ProgramIconIndex(const QList<Application> &applications, Finder find)
    : m_find(std::move(find))
{
    if (!m_find)
        m_find = [](const QString &name) { return QStandardPaths::findExecutable(name); };

    // A program that several entries start with different icons (an interpreter, a sandbox
    // runner) has no icon of its own: only the whole command line tells them apart.
    QSet<QString> ambiguous;
    for (const Application &application : applications) {
        const DesktopEntry &entry = application.entry;
        if (entry.hidden || entry.icon.isEmpty() || entry.type != u"Application")
            continue;
        const std::optional<QStringList> words =
            entry.execIsText ? execArguments(entry.exec) : std::nullopt;
        if (words) {
            m_byWords.insert(*words, entry.icon);
            const QString program = resolve(programOf(*words));
            if (!program.isEmpty() && !ambiguous.contains(program)) {
                const auto known = m_byProgram.constFind(program);
                if (known == m_byProgram.cend()) {
                    m_byProgram.insert(program, entry.icon);
                } else if (*known != entry.icon) {
                    m_byProgram.remove(program);
                    ambiguous.insert(program);
                }
            }
        }
        if (!entry.tryExec.isEmpty()) {
            const QString program = resolve(entry.tryExec);
            if (!program.isEmpty() && !m_byTryExec.contains(program))
                m_byTryExec.insert(program, entry.icon);
        }
        QString id = application.id;
        id.chop(qsizetype(sizeof(".desktop") - 1));
        m_byId.insert(id, entry.icon);
    }
}

QString ProgramIconIndex::resolve(const QString &program) const
{
    if (program.isEmpty())
        return {};
    if (QDir::isAbsolutePath(program))
        return QDir::cleanPath(program);
    if (program.contains(u'/'))
        return {};
    const QString found = m_find(program);
    return found.isEmpty() ? program : QDir::cleanPath(found);
}

QString ProgramIconIndex::iconFor(const QStringList &words) const
{
    if (const auto whole = m_byWords.constFind(words); whole != m_byWords.cend())
        return *whole;
    const QString given = programOf(words);
    const QString program = resolve(given);
    if (program.isEmpty())
        return {};
    if (const auto exec = m_byProgram.constFind(program); exec != m_byProgram.cend())
        return *exec;
    if (const auto tryExec = m_byTryExec.constFind(program); tryExec != m_byTryExec.cend())
        return *tryExec;
    return m_byId.value(QFileInfo(given).fileName());
}

void ProgramIcons::setUpThemeLookup()
{
    const QStringList dataFolders =
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    // paths with the subfolder of each data folder that exists and is not among them yet.
    const auto withEach = [&dataFolders](QStringList paths, const QString &subfolder) {
        for (const QString &folder : dataFolders) {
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
    // then finds nothing, not even the hicolor icons every application installs.
    if (!themeInstalled(QIcon::themeName()))
        QIcon::setThemeName(QStringLiteral("hicolor"));
    if (!themeInstalled(QIcon::fallbackThemeName()))
        QIcon::setFallbackThemeName(QStringLiteral("hicolor"));

    // Icons that exist only as pixmaps are found by name there.
    const QStringList fallbacks = withEach(QIcon::fallbackSearchPaths(), QStringLiteral("pixmaps"));
    if (fallbacks != QIcon::fallbackSearchPaths())
        QIcon::setFallbackSearchPaths(fallbacks);
}

QIcon ProgramIcons::load(const QString &iconValue)
{
    if (iconValue.isEmpty())
        return {};
    if (QDir::isAbsolutePath(iconValue)) {
        if (!QFileInfo(iconValue).isFile())
            return {};
        QIcon icon(iconValue);
        return icon.availableSizes().isEmpty() && icon.pixmap(16).isNull() ? QIcon() : icon;
    }
    // A file name with its ending is common, though the standard wants none.
    QString name = iconValue;
    for (const char *ending : {".png", ".svg", ".xpm"}) {
        if (name.endsWith(QLatin1String(ending)))
            name.chop(4);
    }
    QIcon icon = QIcon::fromTheme(name);
    return icon.isNull() ? QIcon() : icon;
}
