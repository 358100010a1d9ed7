/*
 * Finds the entry file a launch string names and reads from it the words to start, or a refusal in
 * their place. DesktopLaunch::read() goes through locate(), a bounded read, parseDesktopEntry(), a
 * row of checks and execArguments(), and puts the words of Terminal::preferred() in front for an
 * entry that runs in a terminal. Name and icon are taken before most checks, so many refused
 * entries can still be shown. nameFor() goes from file back to id and confirms the id through
 * locate().
 */
#include "desktoplaunch.h"

#include "applicationcatalog.h"
#include "desktopentry.h"
#include "desktopprogram.h"
#include "regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// A desktop entry file is a few kilobytes; anything this big is something else.
constexpr qint64 MaxEntrySize = 1 << 20;
// A desktop id names subfolders with '-': this many are tried at most.
constexpr int MaxDashesTried = 4;

QString tr(const char *text)
{
    return QCoreApplication::translate("DesktopLaunch", text);
}

QString findProgram(const std::function<QString(const QString &)> &find, const QString &name)
{
    // Calling an empty std::function would throw, so it is tested first.
    return find ? find(name) : QStandardPaths::findExecutable(name);
}

// Each way of reading some of the dashes of a desktop id as folders, the id as it stands first.
QStringList idPaths(const QString &id)
{
    QList<qsizetype> dashes;
    for (qsizetype i = 0; i < id.size() && dashes.size() < MaxDashesTried; ++i)
        if (id[i] == u'-')
            dashes.append(i);
    QStringList paths;
    // Each bit of mask decides one dash. For a-b-c the masks 0 to 3 give a-b-c, a/b-c, a-b/c and
    // a/b/c; four dashes give 16 paths, and dashes after the fourth stay as they are.
    for (int mask = 0; mask < (1 << dashes.size()); ++mask) {
        QString path = id;
        for (int bit = 0; bit < dashes.size(); ++bit)
            if (mask & (1 << bit))
                path[dashes[bit]] = u'/';
        paths.append(path);
    }
    return paths;
}

// How a terminal named by the desktop takes the program that follows.
QStringList terminalWords(const QString &terminal)
{
    // Compared by file name, so a terminal given with its folder is recognized too, while the
    // returned words keep it as given.
    const QString name = QFileInfo(terminal).fileName();
    if (name == u"gnome-terminal")
        return {terminal, QStringLiteral("--")};
    if (name == u"xfce4-terminal" || name == u"mate-terminal")
        return {terminal, QStringLiteral("-x")};
    if (name == u"kitty" || name == u"foot" || name == u"xdg-terminal-exec")
        return {terminal};
    return {terminal, QStringLiteral("-e")};
}

} // namespace

QStringList Terminal::preferred(const std::function<QString(const QString &)> &find)
{
    // It takes the program's words directly, so no option follows it.
    if (!findProgram(find, QStringLiteral("xdg-terminal-exec")).isEmpty())
        return {QStringLiteral("xdg-terminal-exec")};
    if (qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':').contains(u"KDE")) {
        const QString config = QStandardPaths::locate(QStandardPaths::GenericConfigLocation,
                                                      QStringLiteral("kdeglobals"));
        QFile file;
        if (!config.isEmpty() && openRegularFile(file, config) && file.size() < MaxEntrySize) {
            file.close();
            const QSettings settings(config, QSettings::IniFormat);
            const QString chosen =
                settings.value(QStringLiteral("General/TerminalApplication")).toString().trimmed();
            // Only a program by itself: the setting is no command line of ours to split.
            if (!chosen.isEmpty() && !chosen.contains(u' ') && !findProgram(find, chosen).isEmpty())
                return terminalWords(chosen);
        }
    }
    return Terminal::command(find);
}

bool DesktopLaunch::isEntryName(const QString &launchString)
{
    // sizeof counts the closing null, hence the 1 taken off: the suffix has 8 characters, and a
    // name must have at least one more.
    if (!launchString.endsWith(QLatin1String(".desktop")) ||
        launchString.size() <= int(sizeof ".desktop") - 1)
        return false;
    // Decided before the tests for an id, so a path may hold blanks.
    if (launchString.startsWith(u'/'))
        return true;
    // A desktop id is a file name: no folder, no blank, nothing a command line would need.
    return !launchString.contains(u'/') && !launchString.contains(u' ') &&
           !launchString.contains(u'\t') && !launchString.contains(u'"');
}

QString DesktopLaunch::locate(const QString &entryName, const QStringList &folders)
{
    // A path stands for itself alone; folders plays no part.
    if (entryName.startsWith(u'/'))
        return QFileInfo::exists(entryName) ? entryName : QString();
    // The folders are the outer loop, so an earlier folder wins with any reading of the id: for
    // kde-foo.desktop, kde/foo.desktop in the first folder comes before kde-foo.desktop in the
    // second.
    for (const QString &folder : folders.isEmpty() ? ApplicationCatalog::folders() : folders) {
        for (const QString &path : idPaths(entryName)) {
            const QString file = folder + u'/' + path;
            if (QFileInfo::exists(file))
                return file;
        }
    }
    return {};
}

QString DesktopLaunch::nameFor(const QString &filePath, const QStringList &folders)
{
    const QString file = QFileInfo(filePath).absoluteFilePath();
    for (const QString &folder : folders.isEmpty() ? ApplicationCatalog::folders() : folders) {
        // The slash makes the match end at a folder's name, so /a/apps does not claim a file in
        // /a/apps2. Cleaning the path first keeps a folder given with a slash at its end from
        // getting two.
        const QString prefix = QDir::cleanPath(folder) + u'/';
        if (!file.startsWith(prefix))
            continue;
        // With the folder /a/apps, the file /a/apps/kde/foo.desktop gives kde/foo.desktop and then
        // the id kde-foo.desktop.
        QString id = file.mid(prefix.size());
        id.replace(u'/', u'-');
        // Only an id that finds this very file again, and reads as one.
        if (isEntryName(id) && QFileInfo(locate(id, folders)) == QFileInfo(file))
            return id;
    }
    // Also the answer when the id leads to another file, such as one of the same id in an earlier
    // folder, or when the file lies deeper than locate() tries.
    return file;
}

DesktopLaunch DesktopLaunch::read(const QString &entryName, const QStringList &folders,
                                  const std::function<QString(const QString &)> &find)
{
    DesktopLaunch launch;
    // Returns a copy with whatever was filled in so far. Clearing words keeps the rule that a
    // launch with a refusal has nothing to start.
    const auto refuse = [&launch](const QString &reason) {
        launch.refusal = reason;
        launch.words.clear();
        return launch;
    };
    launch.filePath = locate(entryName, folders);
    if (launch.filePath.isEmpty())
        return refuse(entryName.startsWith(u'/')
                          ? tr("the desktop entry file is missing")
                          : tr("no desktop entry of that name is installed"));
    // A name may stand for a pipe or a device by now: the open never waits, and the read is
    // bounded.
    QFile file;
    if (!openRegularFile(file, launch.filePath))
        return refuse(tr("the desktop entry is not a file that can be read"));
    if (file.size() > MaxEntrySize)
        return refuse(tr("the desktop entry file is too big to be one"));
    // The limit is given again because the file can grow after its size was asked.
    const std::optional<DesktopEntry> entry = parseDesktopEntry(readAtMost(file, MaxEntrySize));
    if (!entry)
        return refuse(tr("the file holds no desktop entry"));
    launch.name = entry->nameFor(DesktopLocale::messages());
    launch.icon = entry->icon;
    launch.maximized = entry->maximized;
    // An entry without a Type is refused here as well.
    if (entry->type != u"Application")
        return refuse(tr("the desktop entry starts no program"));
    if (entry->hidden)
        return refuse(tr("the desktop entry is marked as deleted (Hidden)"));
    // Checked before the command line is split, since its words would hold replacement characters
    // and name some other file.
    if (!entry->execIsText)
        return refuse(tr("the desktop entry's command line is not UTF-8 text"));
    if (!entry->tryExec.isEmpty()) {
        // A name with a folder is tested where it points; only a bare name is searched for.
        const bool found = entry->tryExec.contains(u'/')
                               ? QFileInfo(entry->tryExec).isExecutable()
                               : !findProgram(find, entry->tryExec).isEmpty();
        if (!found)
            return refuse(tr("its program %1 is not installed (TryExec)").arg(entry->tryExec));
    }
    // The fields go in by position as icon, name and file. All are strings, so a swapped pair
    // would still compile. The name and path must be set by now, as %c and %k put them into the
    // words.
    const std::optional<QStringList> words =
        execArguments(entry->exec, {entry->icon, launch.name, launch.filePath});
    // An entry with no Exec ends here too, because an empty value yields no program.
    if (!words)
        return refuse(tr("the desktop entry's command line cannot be read"));
    launch.words = *words;
    launch.workingFolder = entry->path;
    launch.terminal = entry->terminal;
    // An entry without a Path skips this test and starts where the launcher runs.
    if (!launch.workingFolder.isEmpty() && !QFileInfo(launch.workingFolder).isDir())
        return refuse(tr("its working folder %1 is missing").arg(launch.workingFolder));
    if (entry->terminal) {
        const QStringList terminal = Terminal::preferred(find);
        // This is the last check, so the flag is set only when everything else about the entry was
        // in order. A check added after this block would break that.
        launch.lacksTerminal = terminal.isEmpty();
        if (terminal.isEmpty())
            return refuse(tr("it runs in a terminal, and no terminal program was found"));
        // The terminal's words come first and take the rest as the program to run: xterm -e and
        // top -d 5 become xterm -e top -d 5.
        launch.words = terminal + launch.words;
    }
    return launch;
}
