/*
 * Stores a launch button's settings as a desktop entry file and reads them back. write() picks a
 * free file name from the button's name and saves what text() produces; read() takes such a file
 * apart again, and commandOf() uses it to show the command behind a launch string. Launch strings
 * refer to these files by path, so removeUnused() asks its caller about each one before deleting
 * it.
 */
#include "buttonentry.h"

#include "commandline.h"
#include "desktopentry.h"
#include "regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr qint64 MaxEntrySize = 1 << 20;
// Names tried for a new entry file before giving up: name.desktop, name-2.desktop and on.
constexpr int MaxNumbered = 10000;

// A value of the file: a backslash and the line-breaking characters escaped, and a blank at
// either end, which a reader would trim.
QString escapedValue(const QString &value)
{
    QString escaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else if (c == u' ' && (i == 0 || i == value.size() - 1))
            escaped += QStringLiteral("\\s");
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

bool ButtonEntry::isPlain() const
{
    return workingFolder.isEmpty() && !terminal && icon.isEmpty() && maximized;
}

QString ButtonEntry::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/pellumo/buttons");
}

bool ButtonEntry::isOwn(const QString &launchString)
{
    // Asked of every launch string shown: most end the question at their last letters.
    if (!launchString.endsWith(QLatin1String(".desktop")))
        return false;
    const QFileInfo file(launchString);
    // Compares paths as text, without asking whether the file exists; a file in a subfolder does
    // not count.
    return file.isAbsolute() && QDir::cleanPath(file.absolutePath()) == QDir::cleanPath(folder());
}

std::optional<ButtonEntry> ButtonEntry::read(const QString &path)
{
    QFile file;
    if (!openRegularFile(file, path) || file.size() > MaxEntrySize)
        return std::nullopt;
    const std::optional<DesktopEntry> entry = parseDesktopEntry(readAtMost(file, MaxEntrySize));
    if (!entry || entry->type != u"Application")
        return std::nullopt;
    const std::optional<QStringList> words = execArguments(entry->exec);
    if (!words)
        return std::nullopt;
    return ButtonEntry{entry->name,     *words,      entry->path,
                       entry->terminal, entry->icon, entry->maximized};
}

QString ButtonEntry::commandOf(const QString &launchString)
{
    if (!isOwn(launchString))
        return launchString;
    const std::optional<ButtonEntry> own = read(launchString);
    // An own entry that cannot be read is shown by its path, so there is still something to see.
    return own ? joinCommandLine(own->words) : launchString;
}

// Works through the name one character at a time: "My App: v2.0" becomes My-App-v2.0, since the
// colon and the blank after it share one dash.
QString ButtonEntry::fileNameFor(const QString &name)
{
    QString fileName;
    for (const QChar c : name) {
        if (c.isLetterOrNumber() || c == u'_' || c == u'.') {
            // A dot never starts the name: the file would be hidden, or a folder's name.
            if (c != u'.' || !fileName.isEmpty())
                fileName += c;
        } else if (!fileName.isEmpty() && !fileName.endsWith(u'-')) {
            // Blanks, slashes, controls and the like: nothing a path or a shell would read.
            fileName += u'-';
        }
        if (fileName.size() >= MaxFileNameChars)
            break;
    }
    fileName.truncate(MaxFileNameChars);
    // A dash left by trailing characters goes too: "C++" gives first C-, then C.
    while (fileName.endsWith(u'-') || fileName.endsWith(u'.'))
        fileName.chop(1);
    return fileName.isEmpty() ? QStringLiteral("button") : fileName;
}

int ButtonEntry::removeUnused(const std::function<bool(const QString &)> &used)
{
    const QDir dir(folder());
    int removed = 0;
    for (const QString &fileName :
         dir.entryList({QStringLiteral("*.desktop")}, QDir::Files | QDir::System)) {
        const QString path = dir.filePath(fileName);
        // The path has the form write() returned, so the caller can compare it with its launch
        // strings as they are.
        if (!used(path) && QFile::remove(path))
            ++removed;
    }
    return removed;
}

QByteArray ButtonEntry::text() const
{
    QStringList exec;
    // Two layers: each word is quoted for the Exec line here, and the joined line is then escaped
    // as a value. read() undoes them in the opposite order, through parseDesktopEntry() and
    // execArguments().
    for (const QString &word : words)
        exec.append(execQuoted(word));
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\n");
    text += QStringLiteral("Name=%1\n").arg(escapedValue(name));
    text += QStringLiteral("Exec=%1\n").arg(escapedValue(exec.join(u' ')));
    if (!workingFolder.isEmpty())
        text += QStringLiteral("Path=%1\n").arg(escapedValue(workingFolder));
    if (terminal)
        text += QStringLiteral("Terminal=true\n");
    if (!icon.isEmpty())
        text += QStringLiteral("Icon=%1\n").arg(escapedValue(icon));
    if (!maximized)
        text += QStringLiteral("X-Pellumo-Maximized=false\n");
    // The launcher's own: not for the desktop's menus.
    text += QStringLiteral("NoDisplay=true\n");
    return text.toUtf8();
}

// Tries name.desktop, then name-2.desktop and so on up to name-10000.desktop. error must point to
// a string, which is set on each failure.
QString ButtonEntry::write(QString *error) const
{
    if (!QDir().mkpath(folder())) {
        *error = QObject::tr("The folder %1 cannot be made.").arg(folder());
        return {};
    }
    QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString base = QDir(folder()).filePath(fileNameFor(name));
    const QByteArray bytes = text();
    for (int number = 1; number <= MaxNumbered; ++number) {
        const QString target =
            number == 1 ? base + QStringLiteral(".desktop")
                        : QStringLiteral("%1-%2.desktop").arg(base, QString::number(number));
        // Made here or not at all: a file of that name, or a link, is another entry's.
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFile::ReadOwner | QFile::WriteOwner)) {
            const QFileInfo there(target);
            // exists() follows links and is false for a dangling one, hence the second question.
            // Any other reason, such as missing rights, ends the search, as the next name would
            // hardly fare better.
            if (there.exists() || there.isSymLink())
                continue;
            *error = file.errorString();
            return {};
        }
        // QFile buffers, so an error such as a full disk may show up only at the flush.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            *error = file.errorString();
            // After errorString(), since removing may change it; a half-written entry must not
            // keep the name.
            file.remove();
            return {};
        }
        return target;
    }
    *error = QObject::tr("every name for it is taken in %1").arg(folder());
    return {};
}
