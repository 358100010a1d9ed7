#include "pagekeeper.h"

#include "launchboard.h"
#include "liststore.h"

PageKeeper::PageKeeper(LaunchBoard *board, ListStore *store, QObject *parent)
    : QObject(parent)
    , m_board(board)
    , m_store(store)
{}

void PageKeeper::rememberIn(const QString &path)
{
    m_memory = PageMemory(path);
    m_restore = true;
}

void PageKeeper::showPage(int page)
{
    m_restore = false;
    m_board->showPage(page);
}

void PageKeeper::keep()
{
    m_memory.store(m_board->page());
}

void PageKeeper::painted()
{
    m_painted = true;
    restore();
}

void PageKeeper::restore()
{
    // The page needs the whole lists, which are read after the first paint.
    if (!m_restore || !m_painted || m_store->isReading())
        return;
    m_restore = false;
    // A page chosen while the lists were read stays.
    if (m_board->page() == 1)
        m_board->showPage(m_memory.page());
}
