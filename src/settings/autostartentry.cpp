/*
 * Writes, recognises and removes one desktop entry in an autostart folder. Both write() and
 * remove() first ask state() who owns the file and refuse a foreign one; write() also asks
 * folderProblem() whether the folder can be used. A mark line placed in the written text is what
 * state() later finds again. The static helpers work out the folder and the command line that a
 * caller can pass to the constructor. Failures return false and leave their reason in m_problem.
 */
#include "autostartentry.h"

#include "regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

// An entry is a few lines; one this long is nobody's autostart entry of ours.
constexpr qint64 LongestEntry = 65536;

// The class is no QObject and has no tr() of its own; this one supplies the translation context
// for its members.
QString tr(const char *text)
{
    return QCoreApplication::translate("AutostartEntry", text);
}

// Whether path lies in folder or is folder, both with their links resolved.
bool inside(const QString &path, const QString &folder)
{
    // The added slash keeps /home/ann2 from counting as inside /home/ann. An empty folder, which
    // is what an unresolvable home gives, contains nothing.
    return !folder.isEmpty() && (path == folder || path.startsWith(folder + u'/'));
}

// One argument of an Exec line: quoted where it holds what the rules reserve, with the
// characters that must be escaped inside quotes escaped, and then as a string value escapes it.
QString quoted(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString result = argument;
    // A percent sign starts a field code in an Exec line, so it is doubled whether or not quotes
    // follow.
    result.replace(u'%', QStringLiteral("%%"));
    if (std::any_of(argument.begin(), argument.end(),
                    [](QChar c) { return reserved.contains(c); })) {
        QString inQuotes;
        for (const QChar c : std::as_const(result)) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                inQuotes += u'\\';
            inQuotes += c;
        }
        // For /opt/a$b the dollar sign asks for quotes and gets a backslash, giving "/opt/a\$b";
        // the doubling below then makes it "/opt/a\\$b" in the file.
        result = u'"' + inQuotes + u'"';
    }
    // The value is a string: its own backslashes are doubled once more.
    return result.replace(u'\\', QStringLiteral("\\\\"));
}

} // namespace

AutostartEntry::AutostartEntry(QString folder, QString fileName, QString command, QString home)
    : m_folder(std::move(folder))
    , m_fileName(std::move(fileName))
    , m_command(std::move(command))
    , m_home(std::move(home))
{}

QString AutostartEntry::path() const
{
    return m_folder + u'/' + m_fileName;
}

QString AutostartEntry::folderFromEnvironment()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The rules ignore a relative one.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

QString AutostartEntry::commandFor(const QString &front, const QString &onPath)
{
    const QString self = QFileInfo(front).canonicalFilePath();
    // Resolved paths are compared, so a link on PATH that leads to the same program counts as
    // found.
    const bool found = !onPath.isEmpty() && QFileInfo(onPath).canonicalFilePath() == self;
    // The canonical path is empty for a file that does not exist; front is then used as it was
    // given.
    return (found ? QFileInfo(onPath).fileName() : quoted(self.isEmpty() ? front : self)) +
           QStringLiteral(" --background");
}

AutostartEntry::State AutostartEntry::state() const
{
    const QFileInfo info(path());
    // exists() follows links and is false for a dangling one, so the link test keeps such a link
    // from passing as absent.
    if (!info.exists() && !info.isSymLink())
        return State::Absent;
    // A link is never one of ours: this program writes a file.
    if (info.isSymLink())
        return State::Foreign;
    QFile file;
    if (!openRegularFile(file, path()))
        return State::Foreign;
    const QByteArray text = readAtMost(file, LongestEntry);
    // The mark must fill a line of its own, apart from surrounding blanks. Entries already written
    // are known by this text alone, so changing Mark would turn them foreign.
    for (const QByteArray &line : text.split('\n'))
        if (line.trimmed() == Mark)
            return State::Ours;
    return State::Foreign;
}

QString AutostartEntry::folderProblem() const
{
    const QFileInfo info(m_folder);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        // Home is resolved too, since it may itself be reached through a link and would then never
        // match the resolved target.
        const QString home = QFileInfo(m_home).canonicalFilePath();
        if (target.isEmpty())
            return tr("The autostart folder %1 is a link to %2, which is not there.")
                .arg(m_folder, info.symLinkTarget());
        if (!inside(target, home))
            return tr("The autostart folder %1 is a link to %2, outside your home folder.")
                .arg(m_folder, target);
    }
    // A missing folder is no problem because write() makes it; dangling links have already been
    // reported above.
    if (!info.exists())
        return {};
    if (!info.isDir())
        return tr("%1 is a file, not a folder for autostart entries.").arg(m_folder);
    if (!info.isWritable())
        return tr("The autostart folder %1 is read-only.").arg(m_folder);
    return {};
}

bool AutostartEntry::write()
{
    m_problem = folderProblem();
    if (!m_problem.isEmpty())
        return false;
    const State now = state();
    if (now == State::Foreign) {
        m_problem = tr("%1 is an autostart entry that Pellumo did not write; it is left as it is.")
                        .arg(path());
        return false;
    }
    if (!QFileInfo(m_folder).exists()) {
        if (!QDir().mkpath(m_folder)) {
            m_problem = tr("The autostart folder %1 could not be made.").arg(m_folder);
            return false;
        }
        // Set before the entry is written, so it stays true even when the writing then fails.
        m_madeFolder = true;
    }
    // The three values go in with one arg() call, which does not search inserted text again: a %2
    // inside the command stays as it is instead of becoming the icon name.
    const QByteArray entry =
        QStringLiteral("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Pellumo\n"
                       "Comment=Keeps the launcher ready in the background\n"
                       "Exec=%1\n"
                       "Icon=%2\n"
                       "Terminal=false\n"
                       "%3\n")
            .arg(m_command, QFileInfo(m_fileName).completeBaseName(), QString::fromLatin1(Mark))
            .toUtf8();
    QSaveFile file(path());
    // A short write skips commit(), so the temporary file is dropped and an earlier entry keeps
    // its content.
    if (file.open(QIODevice::WriteOnly) && file.write(entry) == entry.size() && file.commit())
        return true;
    m_problem =
        tr("The autostart entry %1 could not be written: %2.").arg(path(), file.errorString());
    return false;
}

bool AutostartEntry::remove()
{
    m_problem.clear();
    switch (state()) {
    case State::Absent:
        // Nothing to remove counts as success, so calling remove() twice does no harm.
        return true;
    case State::Foreign:
        m_problem = tr("%1 is an autostart entry that Pellumo did not write; it is left as it is.")
                        .arg(path());
        return false;
    case State::Ours:
        break;
    }
    QFile file(path());
    if (file.remove())
        return true;
    m_problem =
        tr("The autostart entry %1 could not be removed: %2.").arg(path(), file.errorString());
    return false;
}
