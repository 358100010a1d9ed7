#include "buttoncommands.h"

#include "arguments.h"
#include "launchboard.h"
#include "launcher.h"
#include "launcherwindow.h"
#include "pagekeeper.h"
#include "slotlist.h"

ButtonCommands::ButtonCommands(LauncherWindow *window)
    : QObject(window)
    , m_window(window)
{}

int ButtonCommands::buttonNamed(const QString &name) const
{
    const SlotList *names = m_window->launcher()->names();
    for (int position = 0; position < names->count(); ++position) {
        if (names->entry(position).compare(name, Qt::CaseInsensitive) == 0)
            return position + 1;
    }
    return 0;
}

QString ButtonCommands::start(const QString &button)
{
    const int number = Arguments::buttonNumber(button.toStdString());
    const int slot = number != 0 ? number : buttonNamed(button);
    if (slot == 0)
        return tr("No button is named \"%1\"").arg(button);
    // The buttons of the pages there are, as the page bar counts them.
    const int last = std::min(m_window->board()->pageCount() * LaunchBoard::SlotCount,
                              int(SlotList::MaxEntries));
    if (slot < 1 || slot > last)
        return tr("There is no button %1: the buttons are 1 to %2").arg(button).arg(last);
    // A click on a button without a launch string of its own starts the one selected in the
    // launch list; from elsewhere that selection is unseen, so nothing is started.
    Launcher *launcher = m_window->launcher();
    if (slot > launcher->launches()->count())
        return Launcher::nothingToStart();
    // The click itself, so that the selection and the balloon are those of a click.
    QString problem;
    const QMetaObject::Connection failed =
        connect(launcher, &Launcher::launchFailed, this,
                [&problem](int, const QString &why) { problem = why; });
    emit m_window->board()->slotClicked(slot);
    disconnect(failed);
    return problem;
}

QString ButtonCommands::showPage(const QString &page)
{
    bool number = false;
    const int shown = page.toInt(&number);
    const int pages = m_window->board()->pageCount();
    if (!number || shown < 1 || shown > pages)
        return tr("There is no page %1: the pages are 1 to %2").arg(page).arg(pages);
    m_window->pages()->showPage(shown);
    return {};
}
