#include "desktopprogram.h"

#include "commandline.h"
#include "desktopentry.h"
#include "regularfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// A desktop entry file is a few kilobytes; anything this big is something else.
constexpr qint64 MaxDesktopEntrySize = 1 << 20;

bool isOneLine(const QString &text)
{
    return !text.contains(u'\n') && !text.contains(u'\r');
}

QString tr(const char *text)
{
    return QCoreApplication::translate("DesktopProgram", text);
}

DesktopProgram refused(const QString &reason)
{
    return DesktopProgram{{}, {}, reason};
}

} // namespace

QStringList Terminal::command(const std::function<QString(const QString &)> &find)
{
    // How each takes the program and its arguments as words of their own. Debian names the
    // user's choice x-terminal-emulator; elsewhere the desktops' own come first.
    static const QList<QStringList> Known = {
        {QStringLiteral("x-terminal-emulator"), QStringLiteral("-e")},
        {QStringLiteral("konsole"), QStringLiteral("-e")},
        {QStringLiteral("gnome-terminal"), QStringLiteral("--")},
        {QStringLiteral("xfce4-terminal"), QStringLiteral("-x")},
        {QStringLiteral("mate-terminal"), QStringLiteral("-x")},
        {QStringLiteral("alacritty"), QStringLiteral("-e")},
        {QStringLiteral("foot")},
        {QStringLiteral("xterm"), QStringLiteral("-e")},
    };
    const auto found = [&find](const QString &name) {
        return !(find ? find(name) : QStandardPaths::findExecutable(name)).isEmpty();
    };
    for (const QStringList &terminal : Known) {
        if (found(terminal.first()))
            return terminal;
    }
    return {};
}

QString DesktopLocale::messages()
{
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

DesktopProgram DesktopProgram::fromFile(const QString &path,
                                        const std::function<QString(const QString &)> &find)
{
    // A dropped name may become a pipe after it was looked at: the open never waits.
    QFile file;
    if (!openRegularFile(file, path) || file.size() > MaxDesktopEntrySize)
        return refused(tr("The desktop entry file cannot be read."));
    const std::optional<DesktopEntry> entry =
        parseDesktopEntry(readAtMost(file, MaxDesktopEntrySize));
    // Links and folders start no program.
    if (!entry || entry->type != u"Application")
        return refused(tr("The desktop entry starts no program."));
    DesktopProgram program;
    // A list entry is one line.
    program.name = entry->nameFor(DesktopLocale::messages());
    for (QChar &c : program.name) {
        if (c == u'\n' || c == u'\r')
            c = u' ';
    }
    const auto refuse = [&program](const QString &reason) {
        program.refusal = reason;
        return program;
    };
    // Its program is a file name in the system's bytes, which a launch string, being text,
    // would name differently: another, missing file.
    if (!entry->execIsText)
        return refuse(tr("The desktop entry's command line is not UTF-8 text, so a launch "
                         "string cannot name its program."));
    std::optional<QStringList> arguments = execArguments(entry->exec);
    if (!arguments)
        return refuse(tr("The desktop entry's command line cannot be read."));
    // The program would start in the launcher's folder, where its relative names mean
    // something else; writing a shell command that changes folder is no launch string.
    if (!entry->path.isEmpty())
        return refuse(tr("The desktop entry starts its program in the folder %1, and a launch "
                         "string cannot carry a working folder.")
                          .arg(entry->path));
    if (entry->terminal) {
        const QStringList terminal = Terminal::command(find);
        if (terminal.isEmpty())
            return refuse(tr("The desktop entry runs in a terminal, and no terminal program was "
                             "found."));
        *arguments = terminal + *arguments;
    }
    const QString launch = joinCommandLine(*arguments);
    // An argument with a line break cannot be kept in a list file.
    if (!isOneLine(launch))
        return refuse(tr("The desktop entry's command line holds a line break, which a list "
                         "entry cannot hold."));
    program.launchString = launch;
    return program;
}
