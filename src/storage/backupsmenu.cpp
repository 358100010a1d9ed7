/*
 * Hands both menu items' work to the list store, giving it the backup pair of paths in place of
 * the usual one. The items are disabled while the store reads, and both slots check for a read
 * again, since they are public and can be called without the menu.
 */
#include "backupsmenu.h"

#include "layout.h"
#include "liststore.h"

BackupsMenu::BackupsMenu(ListStore *store, QWidget *parent)
    : QMenu(tr("Backups"), parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("bu0"));
    QAction *load = Layout::addItem(this, "bu2", tr("Load"));
    QAction *save = Layout::addItem(this, "bu1", tr("Save"));
    connect(load, &QAction::triggered, this, &BackupsMenu::load);
    connect(save, &QAction::triggered, this, &BackupsMenu::save);
    connect(store, &ListStore::readingChanged, this, [load, save](bool reading) {
        load->setEnabled(!reading);
        save->setEnabled(!reading);
    });
}

void BackupsMenu::load()
{
    if (!m_store->isReading())
        m_store->read(m_store->files().backupNames(), m_store->files().backupLaunches(),
                      tr("Load Backups"));
}

void BackupsMenu::save()
{
    // A declined overwrite ends the save without a signal; writeFailed is emitted only after a
    // write was tried.
    if (m_store->isReading() ||
        !m_store->mayOverwrite(m_store->files().backupNames(), m_store->files().backupLaunches()))
        return;
    const QStringList failures =
        m_store->write(m_store->files().backupNames(), m_store->files().backupLaunches());
    if (!failures.isEmpty())
        emit writeFailed(failures);
}
