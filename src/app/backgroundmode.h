#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class AutostartEntry;
class ButtonCommands;
class LauncherWindow;
class Settings;
class SettingsDialog;
class TrayIcon;

/// The window kept ready in the background: whether a close only hides it, the tray icon that
/// shows and hides it, and the settings that choose both.
class BackgroundMode : public QObject {
    Q_OBJECT

public:
    /// startedInBackground: the program was started without its window, and keeps running when
    /// it is closed whatever the settings say. settings and autostart must outlive this;
    /// trayAvailable tells whether the desktop has a tray, QSystemTrayIcon's answer without one.
    BackgroundMode(LauncherWindow *window, ButtonCommands *commands, Settings *settings,
                   AutostartEntry *autostart, bool startedInBackground,
                   std::function<bool()> trayAvailable = {});

    /// Whether closing the window only hides it.
    bool keepsRunning() const;
    /// Opens the settings over the window, or brings them to the front.
    void openSettings();
    /// The settings dialog while it is open.
    SettingsDialog *settingsDialog() const;
    /// Has add put its own sections into each settings dialog as it is made.
    void addSectionsWith(std::function<void(SettingsDialog *)> add)
    {
        m_addSections = std::move(add);
    }
    TrayIcon *tray() const { return m_tray; }

    /// The tray icon's click: hides the window that is in front, otherwise shows it there.
    void toggle();

private:
    void showInFront();
    void updateTray();

    LauncherWindow *m_window;
    ButtonCommands *m_commands;
    Settings *m_settings;
    AutostartEntry *m_autostart;
    bool m_started;
    TrayIcon *m_tray;
    QPointer<SettingsDialog> m_dialog;
    std::function<void(SettingsDialog *)> m_addSections;
};
