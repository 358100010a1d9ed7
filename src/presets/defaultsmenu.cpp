/*
 * Builds a menu that empties both lists, writes numbered default names or refreshes the captions,
 * with each change of the lists grouped into one undo step. During a read the list-changing items
 * are disabled and their handlers return early.
 */
#include "defaultsmenu.h"

#include "launchboard.h"
#include "layout.h"
#include "listhistory.h"
#include "slotlist.h"

DefaultsMenu::DefaultsMenu(SlotList *names, SlotList *launches, LaunchBoard *board, QWidget *parent)
    : QMenu(tr("Defaults"), parent)
    , m_names(names)
    , m_launches(launches)
    , m_board(board)
{
    setObjectName(QStringLiteral("dt0"));
    QAction *clear = Layout::addItem(this, "dt4", tr("Clear All"));
    connect(clear, &QAction::triggered, this, &DefaultsMenu::clearAll);
    Layout::addItem(this, "dt5", tr("Load All"));
    QAction *buttons = Layout::addItem(this, "dt2", tr("Buttons"));
    connect(buttons, &QAction::triggered, this, &DefaultsMenu::defaultNames);
    // Refresh is not among these, so it stays enabled while a read runs.
    m_listCommands = {clear, buttons};
    connect(Layout::addItem(this, "dt1", tr("Refresh")), &QAction::triggered, this,
            &DefaultsMenu::refresh);
}

void DefaultsMenu::setListsReading(bool reading)
{
    m_reading = reading;
    for (QAction *action : std::as_const(m_listCommands))
        action->setEnabled(!reading);
}

void DefaultsMenu::clearAll()
{
    if (m_reading)
        return;
    // Opened on the name list, the step also takes in the launch list's edits when one history
    // records both, so it must come before the first removal.
    ListHistory::Step step(m_names, tr("Clear All Buttons"));
    m_names->removeAll();
    m_launches->removeAll();
    m_board->clearCaptions();
}

void DefaultsMenu::defaultNames()
{
    if (m_reading)
        return;
    QStringList names;
    for (int slot = 1; slot <= LaunchBoard::SlotCount; ++slot)
        names.append(QStringLiteral("Button %1").arg(slot));
    ListHistory::Step step(m_names, tr("Default Names"));
    m_names->removeAll();
    m_names->append(names);
    // Comes after the append, because select() fails on a row that is not there yet.
    m_names->select(0);
}

void DefaultsMenu::refresh()
{
    m_board->refreshCaptions(*m_names);
}
