/*
 * Lets the program outlive its closed window and joins the tray icon, the settings entry and the
 * button commands to the same few actions. Whether it keeps running is worked out afresh from the
 * way it was started and the current settings, and the tray icon follows each settings change.
 */
#include "backgroundmode.h"

#include "buttoncommands.h"
#include "closeguard.h"
#include "launcherwindow.h"
#include "settings.h"
#include "settingsdialog.h"
#include "singleinstance.h"
#include "trayicon.h"

#include <QAction>
#include <QSystemTrayIcon>

BackgroundMode::BackgroundMode(LauncherWindow *window, ButtonCommands *commands, Settings *settings,
                               AutostartEntry *autostart, bool startedInBackground,
                               std::function<bool()> trayAvailable)
    : QObject(window)
    , m_window(window)
    , m_commands(commands)
    , m_settings(settings)
    , m_autostart(autostart)
    , m_started(startedInBackground)
    , m_tray(new TrayIcon(window->windowIcon(), this,
                          trayAvailable ? std::move(trayAvailable)
                                        : &QSystemTrayIcon::isSystemTrayAvailable))
{
    // Passed as a function rather than a value, so that the answer follows the settings at the
    // time of asking.
    window->closeGuard()->setKeepRunning([this] { return keepsRunning(); });
    connect(window->settingsAction(), &QAction::triggered, this, &BackgroundMode::openSettings);
    connect(commands, &ButtonCommands::settingsRequested, this, &BackgroundMode::openSettings);
    connect(settings, &Settings::changed, this, &BackgroundMode::updateTray);

    connect(m_tray, &TrayIcon::clicked, this, &BackgroundMode::toggle);
    connect(m_tray, &TrayIcon::showRequested, this, &BackgroundMode::showInFront);
    connect(m_tray, &TrayIcon::findRequested, this, [this] {
        showInFront();
        m_window->openFind();
    });
    connect(m_tray, &TrayIcon::settingsRequested, this, &BackgroundMode::openSettings);
    connect(m_tray, &TrayIcon::quitRequested, this, [this] { m_window->closeGuard()->quit(); });
    // The connection above reports later changes only; the first state is set here.
    updateTray();
}

bool BackgroundMode::keepsRunning() const
{
    // A background start outweighs the setting: started so, this is true even with keepRunning()
    // off.
    return m_started || m_settings->keepRunning();
}

void BackgroundMode::openSettings()
{
    if (!m_dialog) {
        // A child of the window, so that closing it never ends a program whose window is
        // hidden.
        m_dialog = new SettingsDialog(
            m_settings, m_autostart, [tray = m_tray] { return tray->trayAvailable(); }, m_window);
        // Closing frees the dialog, so m_dialog must read as null afterwards for the next request
        // to build a new one.
        m_dialog->setAttribute(Qt::WA_DeleteOnClose);
        if (m_addSections)
            m_addSections(m_dialog);
    }
    // Reached for a new and an open dialog alike: a second request brings the open one forward.
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

SettingsDialog *BackgroundMode::settingsDialog() const
{
    return m_dialog;
}

// A visible window that is minimized or not active is brought forward, not closed.
void BackgroundMode::toggle()
{
    // Closed rather than hidden, so that its place is kept as on any close.
    if (m_window->isVisible() && !m_window->isMinimized() && m_window->isActiveWindow())
        m_window->close();
    else
        showInFront();
}

void BackgroundMode::showInFront()
{
    m_commands->activate(StartupTokens());
}

void BackgroundMode::updateTray()
{
    // Both must hold: trayIcon() on while keepsRunning() is false asks for no icon.
    m_tray->setWanted(keepsRunning() && m_settings->trayIcon());
}
