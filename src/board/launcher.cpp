#include "launcher.h"

#include "buttonentry.h"
#include "commandline.h"
#include "desktoplaunch.h"
#include "displaytext.h"
#include "entrylooks.h"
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

void Launcher::setEntryLooks(EntryLooks *looks)
{
    if (m_looks)
        disconnect(m_looks, nullptr, this, nullptr);
    m_looks = looks;
    if (looks)
        connect(looks, &EntryLooks::changed, this, &Launcher::descriptionsChanged);
    emit descriptionsChanged();
}

QString Launcher::launchSlot(int slot)
{
    m_names->select(slot - 1);
    m_launches->select(slot - 1);
    // A slot without a launch string starts whatever the launch list has selected.
    const int position = m_launches->selection();
    QString problem;
    if (position < 0) {
        problem = nothingToStart();
    } else {
        const QString commandLine = m_launches->entry(position);
        // A desktop entry is started as the desktop would, with its own words, folder and name.
        const bool fromEntry = DesktopLaunch::isEntryName(commandLine);
        const DesktopLaunch entry = fromEntry ? DesktopLaunch::read(commandLine) : DesktopLaunch();
        if (fromEntry && !entry.refusal.isEmpty()) {
            problem = tr("Cannot start \"%1\": %2").arg(shown(commandLine), shown(entry.refusal));
            emit launchFailed(slot, problem);
            return problem;
        }
        const QStringList words = fromEntry ? entry.words : splitCommandLine(commandLine);
        const QString shownName =
            fromEntry && !entry.name.trimmed().isEmpty() ? entry.name : QString();
        // A start that fails only once the launcher has moved on is told as one that fails at once.
        const auto lateFailure = [launcher = QPointer<Launcher>(this), slot, commandLine, words,
                                  shownName](const QString &reason) {
            if (launcher)
                emit launcher->launchFailed(
                    slot, launcher->explain(commandLine, words, shownName, reason));
        };
        // Its error output went where the launcher's goes, which nobody reads.
        const auto endedAtOnce = [launcher = QPointer<Launcher>(this), slot, words,
                                  shownName](const QString &how) {
            if (launcher)
                emit launcher->launchFailed(slot, launcher->endedAtOnce(words, shownName, how));
        };
        const ProgramStarter::Options options{entry.workingFolder, entry.maximized, lateFailure,
                                              endedAtOnce};
        const StartResult result = fromEntry ? m_starter->startWords(words, options)
                                             : m_starter->start(commandLine, options);
        if (result.started)
            return {};
        problem = explain(commandLine, words, shownName, result.reason);
    }
    emit launchFailed(slot, problem);
    return problem;
}

QString Launcher::nothingToStart()
{
    return tr("Nothing is set for this button to start");
}

QString Launcher::explain(const QString &commandLine, const QStringList &words, const QString &name,
                          const QString &reason) const
{
    if (isBlank(commandLine))
        return tr("Nothing is set for this button to start: the launch string is empty");
    // The starter names the program it looked for ahead of its reason; the message quotes that
    // program once instead of twice, or the entry's name when it has one.
    QString program = commandLine;
    QString why = reason;
    if (!words.isEmpty() && why.startsWith(words.first() + QLatin1String(": "))) {
        program = words.first();
        why = why.sliced(program.size() + 2);
        if (!name.isEmpty())
            why = QStringLiteral("%1: %2").arg(program, why);
    }
    return tr("Cannot start \"%1\": %2").arg(shown(name.isEmpty() ? program : name), shown(why));
}

QString Launcher::endedAtOnce(const QStringList &words, const QString &name,
                              const QString &how) const
{
    const QString program = !name.isEmpty() ? name : words.isEmpty() ? QString() : words.first();
    return tr("Started \"%1\", which ended at once %2").arg(shown(program), how);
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
        const QString launchString = m_launches->entry(launch);
        if (ButtonEntry::isOwn(launchString)) {
            // The button's own entry, named after the button: what it runs says more than its
            // file's name. Until the file has been read, its launch string alone.
            const QString command = m_looks
                                        ? m_looks->look(launchString).value_or(EntryLook()).command
                                        : ButtonEntry::commandOf(launchString);
            lines.append(tr("Starts: %1").arg(shown(command.isEmpty() ? launchString : command)));
            return lines.join(u'\n');
        }
        // A desktop entry is known by its name, as in the desktop's menus; until its file has
        // been read, by its launch string alone.
        QString name;
        if (DesktopLaunch::isEntryName(launchString))
            name = (m_looks ? m_looks->look(launchString).value_or(EntryLook()).name
                            : DesktopLaunch::read(launchString).name)
                       .trimmed();
        lines.append(name.isEmpty() ? tr("Starts: %1").arg(shown(launchString))
                                    : tr("Starts: %1 (%2)").arg(shown(name), shown(launchString)));
    } else {
        lines.append(tr("Has no launch string; starts the selected one, entry %1: %2")
                         .arg(QString::number(launch + 1), shown(m_launches->entry(launch))));
    }
    return lines.join(u'\n');
}
