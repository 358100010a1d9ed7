#include "backupsmenu.h"

#include "layout.h"

BackupsMenu::BackupsMenu(QWidget *parent)
    : QMenu(tr("Backups"), parent)
{
    setObjectName(QStringLiteral("bu0"));
    Layout::addItem(this, "bu2", tr("Load"));
    Layout::addItem(this, "bu1", tr("Save"));
}
