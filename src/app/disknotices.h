#pragma once

#include "liststore.h"

#include <QObject>
#include <QStringList>

class ListFollower;
class ListHistory;
class MessageBar;
class QWidget;

/// What the window tells about the list files changed on disk and the lists cleared, on a bar
/// that neither waits nor blocks, and the one question asked when a save would overwrite
/// changes not yet seen. The bar goes once that question about the same files is answered.
class DiskNotices : public QObject {
    Q_OBJECT

public:
    /// The bar tells, the follower reads again or keeps the window's lists as answered, the
    /// history takes back a Clear; the question is a box over window, titled title.
    DiskNotices(MessageBar *bar, ListFollower *follower, ListHistory *history, QWidget *window,
                const QString &title);

    /// Asks whether a save overwrites the files named, changed since they were read.
    ListStore::Unseen askOverwrite(const QStringList &fileNames);

public slots:
    /// Offers to read the files named again, or to keep the window's lists.
    void showChangedOnDisk(const QStringList &fileNames, bool deleted);
    /// Tells that the files named were read again for their changes on disk.
    void showReadAgain(const QStringList &fileNames);
    /// Offers to undo the Clear just done, if it changed anything.
    void offerUndoClear();

private:
    MessageBar *m_bar;
    ListFollower *m_follower;
    ListHistory *m_history;
    QWidget *m_window;
    QString m_title;
    // The files the bar told of as changed on disk, and what it said.
    QStringList m_changedFiles;
    QString m_changedText;
};
