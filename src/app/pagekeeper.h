#pragma once

#include "pagememory.h"

#include <QObject>

class LaunchBoard;
class ListStore;

/// Keeps the page shown when the window closes and shows it again at the next start, once the
/// window has been painted and the lists have been read whole.
class PageKeeper : public QObject {
    Q_OBJECT

public:
    PageKeeper(LaunchBoard *board, ListStore *store, QObject *parent = nullptr);

    /// Keeps the page in the file at path, and shows the page kept there once the lists have
    /// been read whole.
    void rememberIn(const QString &path);
    /// Shows page of the launch board, in place of the one the window would open on again.
    void showPage(int page);
    /// Keeps the page shown now: the window closes.
    void keep();

public slots:
    /// The window has been painted: the kept page may be shown once the lists are whole.
    void painted();
    /// Shows the kept page when it is due and the lists are whole.
    void restore();

private:
    LaunchBoard *m_board;
    ListStore *m_store;
    PageMemory m_memory;
    bool m_restore = false;
    bool m_painted = false;
};
