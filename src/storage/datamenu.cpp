#include "datamenu.h"

#include "layout.h"

DataMenu::DataMenu(QWidget *parent)
    : QMenu(tr("Data"), parent)
{
    setObjectName(QStringLiteral("da0"));
    Layout::addItem(this, "da1", tr("Load "));
    Layout::addItem(this, "da2", tr("Clear"));
    Layout::addItem(this, "da3", tr("Save"));
    Layout::addItem(this, "da6", tr("UpDate"));
    Layout::addItem(this, "da4", tr("Default"));
    Layout::addItem(this, "da5", tr("Exit"));
}
