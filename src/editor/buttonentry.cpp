/*
 * Converts a button's settings to desktop entry text and back, and stores that text as a file. On
 * the way out, write() takes its bytes from text(), which quotes each word with execWord() and
 * then escapes whole values with escapedValue(). On the way in, read() hands the bytes to
 * parseDesktopEntry() and the Exec value to execArguments(). Equal fields give equal text, which
 * lets ButtonEditor::accept() compare two entries by it.
 */
#include "buttonentry.h"

#include "desktopentry.h"
#include "regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

constexpr qint64 MaxEntrySize = 1 << 20;

// A value of the file: a backslash and the line-breaking characters escaped, and a blank at
// either end, which a reader would trim.
QString escapedValue(const QString &value)
{
    QString escaped;
    // Only the outermost blanks become \s: " a b " is written as \sa b\s, its inner blank kept.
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

// One argument of Exec: quoted where it holds anything the format reserves, % always doubled.
QString execWord(const QString &word)
{
    static const QString Reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString text = word;
    text.replace(u'%', QStringLiteral("%%"));
    // An empty argument must be quoted too, or it would vanish when the words are joined by
    // blanks.
    const bool quote = text.isEmpty() || std::any_of(text.cbegin(), text.cend(),
                                                     [](QChar c) { return Reserved.contains(c); });
    if (!quote)
        return text;
    QString quoted = QStringLiteral("\"");
    // Within the quotes only these four characters take a backslash; the other reserved ones are
    // protected by the quotes alone.
    for (const QChar c : text) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return quoted + u'"';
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
    // Judged by the path's text alone, so the file need not exist and read() may still return
    // nothing. An entry in a subfolder does not count.
    const QFileInfo file(launchString);
    return launchString.endsWith(QLatin1String(".desktop")) && file.isAbsolute() &&
           QDir::cleanPath(file.absolutePath()) == QDir::cleanPath(folder());
}

std::optional<ButtonEntry> ButtonEntry::read(const QString &path)
{
    QFile file;
    if (!openRegularFile(file, path) || file.size() > MaxEntrySize)
        return std::nullopt;
    // The read is bounded again, as the file may have grown since its size was checked.
    const std::optional<DesktopEntry> entry = parseDesktopEntry(readAtMost(file, MaxEntrySize));
    if (!entry || entry->type != u"Application")
        return std::nullopt;
    const std::optional<QStringList> words = execArguments(entry->exec);
    if (!words)
        return std::nullopt;
    // The values follow the order in which the struct declares its fields; a swapped icon and path
    // would still compile.
    return ButtonEntry{entry->name,     *words,      entry->path,
                       entry->terminal, entry->icon, entry->maximized};
}

QByteArray ButtonEntry::text() const
{
    QStringList exec;
    for (const QString &word : words)
        exec.append(execWord(word));
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\n");
    text += QStringLiteral("Name=%1\n").arg(escapedValue(name));
    // Quoting comes first, escaping second, so a backslash is doubled twice: the argument a\b
    // becomes "a\\b" and stands in the file as "a\\\\b".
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

QString ButtonEntry::write(const QString &path, QString *error) const
{
    QString target = path;
    if (target.isEmpty()) {
        // mkpath() also succeeds when the folder is already there. On failure error is written
        // through unchecked, so it must not be null.
        if (!QDir().mkpath(folder())) {
            *error = QObject::tr("The folder %1 cannot be made.").arg(folder());
            return {};
        }
        QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        do {
            // Sixteen hex digits, padded with zeros: 255 gives button-00000000000000ff.desktop.
            target = QStringLiteral("%1/button-%2.desktop")
                         .arg(folder())
                         .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        } while (QFileInfo::exists(target));
    }
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return {};
    }
    // Set before any content is written, so the settings never lie in a file that others may read.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray bytes = text();
    // Until commit() succeeds the target keeps its old content; returning earlier discards the
    // temporary file.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return {};
    }
    return target;
}
