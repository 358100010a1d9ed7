#pragma once

#include <QIcon>
#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;

/// The launcher's icon in the panel's tray: a click shows or hides the window, its menu shows
/// it, finds, opens the settings or quits. It shows while it is wanted and the desktop has a
/// tray; a tray that goes away and comes back gets the icon again.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    /// available tells whether the desktop has a tray now; QSystemTrayIcon's own answer where
    /// none is given.
    explicit TrayIcon(const QIcon &icon, QObject *parent = nullptr,
                      std::function<bool()> available = {});
    ~TrayIcon() override;

    /// Shows the icon while wanted and a tray is there; hides it otherwise.
    void setWanted(bool wanted);
    bool isWanted() const { return m_wanted; }
    /// Whether the icon is in a tray now.
    bool isShown() const;
    bool trayAvailable() const { return m_available(); }

    QMenu *menu() const { return m_menu; }
    /// The icon, once it was first shown; nullptr before.
    QSystemTrayIcon *icon() const { return m_icon; }

signals:
    /// The icon was clicked: the window is to be shown, or hidden when it is in front.
    void clicked();
    void showRequested();
    void findRequested();
    void settingsRequested();
    void quitRequested();

private:
    void update();
    void makeIcon();

    std::function<bool()> m_available;
    QIcon m_picture;
    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu;
    // Looks for a tray again while the icon is wanted and none is there.
    QTimer *m_lookAgain;
    bool m_wanted = false;
};
