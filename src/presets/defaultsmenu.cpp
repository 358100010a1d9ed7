#include "defaultsmenu.h"

#include "layout.h"

DefaultsMenu::DefaultsMenu(QWidget *parent)
    : QMenu(tr("Defaults"), parent)
{
    setObjectName(QStringLiteral("dt0"));
    Layout::addItem(this, "dt4", tr("Clear All"));
    Layout::addItem(this, "dt5", tr("Load All"));
    Layout::addItem(this, "dt2", tr("Buttons"));
    Layout::addItem(this, "dt1", tr("Refresh"));
}
