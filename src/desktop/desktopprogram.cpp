#include "desktopprogram.h"

#include "commandline.h"
#include "desktopentry.h"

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
    Q_UNUSED(find)
    QFile file(path);
    if (file.size() > MaxDesktopEntrySize || !file.open(QIODevice::ReadOnly))
        return refused(tr("The desktop entry file cannot be read."));
    const std::optional<DesktopEntry> entry = parseDesktopEntry(file.read(MaxDesktopEntrySize));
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
    const std::optional<QStringList> arguments = execArguments(entry->exec);
    if (!arguments)
        return refuse(tr("The desktop entry's command line cannot be read."));
    const QString launch = joinCommandLine(*arguments);
    // An argument with a line break cannot be kept in a list file.
    if (!isOneLine(launch))
        return refuse(tr("The desktop entry's command line holds a line break, which a list "
                         "entry cannot hold."));
    program.launchString = launch;
    return program;
}
