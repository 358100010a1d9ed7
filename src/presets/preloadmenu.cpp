/*
 * Offers a fixed set of four programs and appends it to both lists as one undo step, unless a read
 * of the lists is running.
 */
#include "preloadmenu.h"

#include "layout.h"
#include "listhistory.h"
#include "slotlist.h"

PreLoadMenu::PreLoadMenu(SlotList *names, SlotList *launches, QWidget *parent)
    : QMenu(tr("PreLoad"), parent)
    , m_names(names)
    , m_launches(launches)
{
    setObjectName(QStringLiteral("pl0"));
    Layout::addItem(this, "pl1", tr("Win95/98/ME"));
    m_preset = Layout::addItem(this, "pl2", tr("WinNT/XP"));
    connect(m_preset, &QAction::triggered, this, &PreLoadMenu::appendPreset);
}

void PreLoadMenu::setListsReading(bool reading)
{
    m_reading = reading;
    m_preset->setEnabled(!reading);
}

void PreLoadMenu::appendPreset()
{
    if (m_reading)
        return;
    ListHistory::Step step(m_names, tr("PreLoad WinNT/XP"));
    // The two appends do not align with each other: with 3 names and 5 launch strings, "Explorer"
    // lands at position 3 but its path at position 5. Names and paths share slots only when both
    // lists were equally long before.
    m_names->append(QStringList{QStringLiteral("Explorer"), QStringLiteral("Write"),
                                QStringLiteral("MSPaint"), QStringLiteral("Calc")});
    m_launches->append(QStringList{QStringLiteral("c:\\windows\\explorer.exe"),
                                   QStringLiteral("C:\\windows\\system32\\write.exe"),
                                   QStringLiteral("C:\\windows\\system32\\mspaint.exe"),
                                   QStringLiteral("C:\\windows\\system32\\calc.exe")});
}
