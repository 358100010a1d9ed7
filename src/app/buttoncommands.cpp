#include "buttoncommands.h"

#include "arguments.h"
#include "launchboard.h"
#include "launcher.h"
#include "launcherwindow.h"
#include "liststore.h"
#include "pagekeeper.h"
#include "singleinstance.h"
#include "slotlist.h"
#include "windowactivator.h"
#include "windownotices.h"

#include <cstdio>

ButtonCommands::ButtonCommands(LauncherWindow *window, WindowActivator *activator)
    : QObject(window)
    , m_window(window)
    , m_activator(activator)
{}

void ButtonCommands::serve(SingleInstance *instance)
{
    // A button or page asked for while the lists are read waits for them, as the window's own
    // request does: until then, only the buttons and pages read so far are there.
    ListStore *store = m_window->store();
    instance->holdButtonRequests(store->isReading());
    connect(store, &ListStore::readingChanged, instance, &SingleInstance::holdButtonRequests);
    connect(instance, &SingleInstance::activationRequested, this, &ButtonCommands::activate);
    instance->setRequestHandler([this](const WindowRequest &asked, const StartupTokens &given) {
        return answer(asked, given);
    });
}

QString ButtonCommands::answer(const WindowRequest &request, const StartupTokens &tokens)
{
    switch (request.command) {
    case Handover::Command::Toggle:
        // One key to show and hide: the window that is in front goes down.
        if (m_activator->isInFront(m_window))
            m_activator->putAway(m_window);
        else
            activate(tokens);
        return QString();
    case Handover::Command::Start:
        return start(request.argument);
    case Handover::Command::Page:
        return showPage(request.argument);
    case Handover::Command::Background:
        // A window runs: that is all a start in the background wants.
        return QString();
    case Handover::Command::Settings:
        emit settingsRequested();
        return QString();
    case Handover::Command::Activate:
        break;
    }
    activate(tokens);
    return QString();
}

void ButtonCommands::activate(const StartupTokens &tokens)
{
    // Hidden in the background, or never shown yet: shown where it was kept, then in front.
    if (m_window->isHidden())
        m_window->showCentred();
    m_activator->activate(m_window, tokens);
}

void ButtonCommands::runAtStart(const WindowRequest &request)
{
    if (request.command == Handover::Command::Settings) {
        QMetaObject::invokeMethod(this, &ButtonCommands::settingsRequested, Qt::QueuedConnection);
        return;
    }
    if (request.command != Handover::Command::Start && request.command != Handover::Command::Page)
        return;
    const auto run = [this, request] {
        const QString problem = request.command == Handover::Command::Start
                                    ? start(request.argument)
                                    : showPage(request.argument);
        if (!problem.isEmpty())
            std::fprintf(stderr, "pellumo: %s\n", qPrintable(problem));
        // The window opened for it: the reason is told where the user looks.
        if (request.command == Handover::Command::Page && !problem.isEmpty())
            m_window->notices()->showNotice(problem);
    };
    ListStore *store = m_window->store();
    if (store->isReading()) {
        auto *once = new QObject(this);
        connect(store, &ListStore::readingChanged, once, [once, run](bool reading) {
            if (reading)
                return;
            delete once;
            run();
        });
    } else {
        QMetaObject::invokeMethod(this, run, Qt::QueuedConnection);
    }
}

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
