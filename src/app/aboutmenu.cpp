/*
 * Builds a menu whose usage and product entries both end in one modal message box. The support
 * address given at construction is kept and joined to the product text each time that box is
 * opened.
 */
#include "aboutmenu.h"

#include "layout.h"

#include <QMessageBox>

AboutMenu::AboutMenu(const QString &supportEmail, QWidget *parent)
    : QMenu(tr("About"), parent)
    , m_supportEmail(supportEmail)
{
    setObjectName(QStringLiteral("ab0"));
    connect(Layout::addItem(this, "ab2", tr("Usage")), &QAction::triggered, this,
            &AboutMenu::showUsage);
    Layout::addItem(this, "ab3", tr("Website"));
    connect(Layout::addItem(this, "ab1", tr("Pellumo")), &QAction::triggered, this,
            &AboutMenu::showProduct);
}

void AboutMenu::showUsage()
{
    showBox(tr("Using the Data Input Section, select, Button Name or Program Path, and enter data, "
               "to edit, delete, etc some functions require that you click on the list boxes "
               "first, to the right."));
}

void AboutMenu::showProduct()
{
    showBox(tr("Pellumo, Control 88 Application from Zed Aduraradozo, Tech Support, ") +
            m_supportEmail);
}

void AboutMenu::showBox(const QString &text)
{
    // Modal to the whole program: the window takes no input until the box is closed.
    QMessageBox box(QMessageBox::NoIcon, tr("Pellumo Ver. 1.5"), text, QMessageBox::Ok,
                    parentWidget());
    // Without this the box would guess whether the text is rich text; plain, an address holding <
    // or & appears as written.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    // Blocks in a nested event loop until the box is closed, which is why the box can live on the
    // stack.
    box.exec();
}
