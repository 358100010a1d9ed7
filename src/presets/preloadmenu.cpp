#include "preloadmenu.h"

#include "layout.h"

PreLoadMenu::PreLoadMenu(QWidget *parent)
    : QMenu(tr("PreLoad"), parent)
{
    setObjectName(QStringLiteral("pl0"));
    Layout::addItem(this, "pl1", tr("Win95/98/ME"));
    Layout::addItem(this, "pl2", tr("WinNT/XP"));
}
