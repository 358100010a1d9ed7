#include "aboutmenu.h"

#include "layout.h"

AboutMenu::AboutMenu(QWidget *parent)
    : QMenu(tr("About"), parent)
{
    setObjectName(QStringLiteral("ab0"));
    Layout::addItem(this, "ab2", tr("Usage"));
    Layout::addItem(this, "ab3", tr("Website"));
    Layout::addItem(this, "ab1", tr("Pellumo"));
}
