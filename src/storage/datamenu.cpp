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
    const auto item = [&](const char *name, const QString &caption, void (DataMenu::*action)()) {
        QAction *added = Layout::addItem(this, name, caption);
        if (action) {
            connect(added, &QAction::triggered, this, action);
            fileCommands.append(added);
        }
    };
    item("da1", tr("Load "), &DataMenu::load);
    item("da2", tr("Clear"), &DataMenu::clear);
    item("da3", tr("Save"), &DataMenu::save);
    item("da6", tr("UpDate"), &DataMenu::update);
    item("da4", tr("Default"), nullptr);
    item("da5", tr("Exit"), &DataMenu::exit);

    // No list file is touched while one is being read.
    connect(store, &ListStore::readingChanged, this, [fileCommands](bool reading) {
        for (QAction *action : fileCommands)
            action->setEnabled(!reading);
    });
}

void DataMenu::load()
{
    if (!m_store->isReading())
        m_store->read(m_store->files().names(), m_store->files().launches(), tr("Load"));
}

void DataMenu::clear()
{
    if (!m_store->isReading())
        m_store->clear();
}

void DataMenu::save()
{
    if (!m_store->isReading() && mayWrite())
        report(writeBoth());
}

void DataMenu::update()
{
    if (m_store->isReading() || !mayWrite())
        return;
    const QStringList failures = writeBoth();
    // The captions follow the names whatever became of the writes, before any message.
    m_board->refreshCaptions(*m_store->names());
    report(failures);
}

void DataMenu::exit()
{
    if (m_store->isReading() || !mayWrite())
        return;
    const QStringList failures = writeBoth();
    report(failures);
    if (failures.isEmpty())
        emit exitRequested();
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

void DataMenu::report(const QStringList &failures)
{
    if (!failures.isEmpty())
        emit writeFailed(failures);
}
