#pragma once

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <optional>

class CatalogReader;
class EntryLooks;
class IconLoader;
class LaunchBoard;
class SlotList;

/// Shows on each launch button the icon of the program its own launch string starts, found in
/// the desktop's applications, never stored. The applications folders are read on a worker
/// thread once the board has first been painted, and again only when they change; icons follow
/// the launch list's edits like the tooltips, and are loaded on a worker thread too. A button
/// without a found icon keeps its caption alone.
class LaunchIcons : public QObject {
    Q_OBJECT

public:
    /// folders are the applications folders to read (ApplicationCatalog::folders() for the
    /// desktop's own).
    LaunchIcons(LaunchBoard *board, const SlotList *launches, const QStringList &folders,
                QObject *parent = nullptr);
    /// Shares catalog, which it starts after the first paint, with others.
    LaunchIcons(LaunchBoard *board, const SlotList *launches, CatalogReader *catalog,
                QObject *parent = nullptr);
    ~LaunchIcons() override;

    /// Reads the folders now instead of after the first paint.
    void start();
    /// Whether every button shows the icon its launch string has now.
    bool isCurrent() const;
    /// The looks of the desktop entries that launch strings name, read from the catalog it
    /// shares and on a worker thread, for others to share.
    EntryLooks *entryLooks() const { return m_looks; }
    /// The icon of the program launchString starts, from the buttons' own: null until the
    /// applications have been read and while it is loaded (updated() tells when it may be there).
    QIcon iconFor(const QString &launchString);

signals:
    /// Every button shows the icon its launch string has now.
    void updated();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void changedFrom(int position);
    void catalogChanged();
    void themeChanged();
    int iconSide() const;
    void update();
    // Nothing while the desktop entry it names is still to be read.
    std::optional<QString> iconValueOf(const QString &launchString);

    LaunchBoard *m_board;
    const SlotList *m_launches;
    CatalogReader *m_catalog;
    EntryLooks *m_looks = nullptr;
    IconLoader *m_loader = nullptr;
    bool m_started = false;
    bool m_read = false;
    // The theme change comes to the window, not to the board in it.
    QObject *m_window = nullptr;
    QHash<QString, QString> m_valueByLaunchString;
    // The Icon value each button's icon is of, by place on the grid.
    std::array<QString, 88> m_shown;
    QTimer m_pending;
    // A resize comes in many steps: the icons are loaded for where it stops.
    QTimer m_resized;
};
