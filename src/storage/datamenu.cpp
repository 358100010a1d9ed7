/*
 * Turns the menu's items into calls on the list store for the names and launch files, and reports
 * what came of them by signals. Save, UpDate and Exit share one path: mayWrite() settles whether
 * the files may be replaced, writeBoth() writes them, and report() turns the failures into a
 * signal and a bool. A command called during a read returns at once and emits nothing.
 */
#include "datamenu.h"

#include "launchboard.h"
#include "layout.h"
#include "liststore.h"

DataMenu::DataMenu(ListStore *store, LaunchBoard *board, QWidget *parent)
    : QMenu(tr("Data"), parent)
    , m_store(store)
    , m_board(board)
{
    setObjectName(QStringLiteral("da0"));
    QList<QAction *> fileCommands;
    // Gathers the items to be disabled during a read; Default is added without it and so stays
    // enabled.
    const auto item = [&](const char *name, const QString &caption, auto command) {
        QAction *added = Layout::addItem(this, name, caption);
        connect(added, &QAction::triggered, this, command);
        fileCommands.append(added);
        return added;
    };
    item("da1", tr("Load "), &DataMenu::load);
    item("da2", tr("Clear"), &DataMenu::clear);
    m_save = item("da3", tr("Save"), &DataMenu::save);
    item("da6", tr("UpDate"), &DataMenu::update);
    // Default does nothing, yet the files are looked at again after it as after any item.
    connect(Layout::addItem(this, "da4", tr("Default")), &QAction::triggered, this,
            &DataMenu::filesTouched);
    item("da5", tr("Exit"), &DataMenu::exit);

    // No list file is touched while one is being read.
    connect(store, &ListStore::readingChanged, this, [fileCommands](bool reading) {
        // The list is captured by value, as the constructor's own is gone by the time a read
        // starts.
        for (QAction *action : fileCommands)
            action->setEnabled(!reading);
    });
}

void DataMenu::load()
{
    if (m_store->isReading())
        return;
    m_store->read(m_store->files().names(), m_store->files().launches(), tr("Load"));
    emit filesTouched();
}

void DataMenu::clear()
{
    if (m_store->isReading())
        return;
    m_store->clear();
    emit filesTouched();
    emit cleared();
}

bool DataMenu::save()
{
    if (m_store->isReading())
        return false;
    // The order counts: after a declined overwrite nothing is written, and writeDeclined is
    // emitted without writeFailed.
    const bool saved = mayWrite() && report(writeBoth());
    emit filesTouched();
    return saved;
}

void DataMenu::update()
{
    if (m_store->isReading())
        return;
    if (mayWrite()) {
        const QStringList failures = writeBoth();
        // The captions follow the names whatever became of the writes, before any message.
        m_board->refreshCaptions(*m_store->names());
        report(failures);
    }
    emit filesTouched();
}

void DataMenu::exit()
{
    if (m_store->isReading())
        return;
    // A single failure keeps the window open, so that lists not yet on disk are not lost with it.
    if (mayWrite() && report(writeBoth()))
        emit exitRequested();
    emit filesTouched();
}

bool DataMenu::mayWrite()
{
    if (m_store->mayOverwrite(m_store->files().names(), m_store->files().launches()))
        return true;
    emit writeDeclined();
    return false;
}

QStringList DataMenu::writeBoth() const
{
    return m_store->write(m_store->files().names(), m_store->files().launches());
}

bool DataMenu::report(const QStringList &failures)
{
    if (failures.isEmpty())
        return true;
    emit writeFailed(failures);
    return false;
}
