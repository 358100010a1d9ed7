#pragma once

#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <memory>

class LaunchBoard;
class ProgramIconIndex;
class SlotList;

/// Shows on each launch button the icon of the program its own launch string starts, found in
/// the desktop's applications, never stored. The applications folders are read on a worker
/// thread once the board has first been painted, and again only when they change; icons follow
/// the launch list's edits like the tooltips. A button without a found icon keeps its caption
/// alone.
class LaunchIcons : public QObject {
    Q_OBJECT

public:
    /// folders are the applications folders to read (ApplicationCatalog::folders() for the
    /// desktop's own).
    LaunchIcons(LaunchBoard *board, const SlotList *launches, const QStringList &folders,
                QObject *parent = nullptr);
    ~LaunchIcons() override;

    /// Reads the folders now instead of after the first paint.
    void start();
    /// Whether every button shows the icon its launch string has now.
    bool isCurrent() const;

signals:
    /// Every button shows the icon its launch string has now.
    void updated();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void changedFrom(int position);
    void read();
    void indexRead();
    void update();
    QIcon iconFor(const QString &launchString);

    LaunchBoard *m_board;
    const SlotList *m_launches;
    QStringList m_folders;
    bool m_started = false;
    bool m_readAgain = false;
    std::shared_ptr<const ProgramIconIndex> m_index;
    QHash<QString, QIcon> m_byLaunchString;
    QHash<QString, QIcon> m_byIconValue;
    QThreadPool m_worker;
    QFutureWatcher<std::shared_ptr<const ProgramIconIndex>> m_reading;
    QFileSystemWatcher m_folderWatcher;
    QTimer m_folderSettle;
    QTimer m_pending;
};
