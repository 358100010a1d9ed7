#include "launcher.h"

#include "commandline.h"
#include "displaytext.h"
#include "programstarter.h"
#include "slotlist.h"

#include <QPointer>

namespace {

// A tooltip or a message shows this much of one entry: enough to recognise it.
constexpr qsizetype ShownChars = 300;

QString shown(const QString &text)
{
    return DisplayText::bounded(text, ShownChars);
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

Launcher::Launcher(SlotList *names, SlotList *launches, ProgramStarter *starter, QObject *parent)
    : QObject(parent)
    , m_names(names)
    , m_launches(launches)
    , m_starter(starter)
{}

QString Launcher::launchSlot(int slot)
{
    m_names->select(slot - 1);
    m_launches->select(slot - 1);
    // A slot without a launch string starts whatever the launch list has selected.
    const int position = m_launches->selection();
    QString problem;
    if (position < 0) {
        problem = tr("Nothing is set for this button to start");
    } else {
        const QString commandLine = m_launches->entry(position);
        // A start that fails only once the launcher has moved on is told as one that fails at once.
        const auto lateFailure = [launcher = QPointer<Launcher>(this), slot,
                                  commandLine](const QString &reason) {
            if (launcher)
                emit launcher->launchFailed(slot, launcher->explain(commandLine, reason));
        };
        const StartResult result = m_starter->start(commandLine, lateFailure);
        if (result.started)
            return {};
        problem = explain(commandLine, result.reason);
    }
    emit launchFailed(slot, problem);
    return problem;
}

QString Launcher::explain(const QString &commandLine, const QString &reason) const
{
    if (isBlank(commandLine))
        return tr("Nothing is set for this button to start: the launch string is empty");
    // The starter names the program it looked for ahead of its reason; the message quotes that
    // program once instead of twice.
    QString program = commandLine;
    QString why = reason;
    const QStringList words = splitCommandLine(commandLine);
    if (!words.isEmpty() && why.startsWith(words.first() + QLatin1String(": "))) {
        program = words.first();
        why = why.sliced(program.size() + 2);
    }
    return tr("Cannot start \"%1\": %2").arg(shown(program), shown(why));
}

QString Launcher::describe(int slot) const
{
    const int position = slot - 1;
    // The first line is always this one: a name that looks like markup then never turns the
    // tooltip into rich text.
    QStringList lines{tr("Button %1").arg(slot)};
    lines.append(position < m_names->count() ? tr("Name: %1").arg(shown(m_names->entry(position)))
                                             : tr("No name entry"));
    const bool ownLaunch = position < m_launches->count();
    const int launch = ownLaunch ? position : m_launches->selection();
    if (launch < 0) {
        lines.append(tr("Starts nothing: no launch string is set for this button"));
    } else if (isBlank(m_launches->entry(launch))) {
        lines.append(ownLaunch ? tr("Starts nothing: its launch string is empty")
                               : tr("Starts nothing: it has no launch string, and the selected "
                                    "one is empty"));
    } else if (ownLaunch) {
        lines.append(tr("Starts: %1").arg(shown(m_launches->entry(launch))));
    } else {
        lines.append(tr("Has no launch string; starts the selected one, entry %1: %2")
                         .arg(QString::number(launch + 1), shown(m_launches->entry(launch))));
    }
    return lines.join(u'\n');
}
