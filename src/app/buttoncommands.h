#pragma once

#include <QObject>
#include <QString>

class LauncherWindow;
class SingleInstance;
class WindowActivator;
struct StartupTokens;
struct WindowRequest;

/// What a start of the program may ask of a window: come to the front or go down, start a
/// button as a click on it does, found by number or by name on any page, or show a page.
class ButtonCommands : public QObject {
    Q_OBJECT

public:
    /// activator brings window to the front and must outlive this.
    ButtonCommands(LauncherWindow *window, WindowActivator *activator);

    /// Answers the later starts that instance hands over, holding those about buttons and pages
    /// while the lists are read.
    void serve(SingleInstance *instance);
    /// Does what a later start given tokens asked. Returns why it could not, in words for the
    /// user, or the empty text.
    QString answer(const WindowRequest &request, const StartupTokens &tokens);
    /// Does the button or page that the window was opened for once the lists have been read
    /// whole. Why it could not is printed, and for a page also told in the window.
    void runAtStart(const WindowRequest &request);

    /// Clicks the button that button names: its number, or the name of the first entry whose
    /// name equals it, letter case aside; a button without a launch string of its own starts
    /// nothing. Returns why nothing was started, in words for the user, or the empty text when
    /// the program was started or its start is under way.
    QString start(const QString &button);
    /// Shows the page that page numbers. Returns why it could not, in words for the user, or
    /// the empty text.
    QString showPage(const QString &page);
    /// The button with name, or 0 when no name entry of a button has it.
    int buttonNamed(const QString &name) const;
    /// Shows the window in front and active, where it was kept when it is hidden.
    void activate(const StartupTokens &tokens);

signals:
    /// A start asked for the settings.
    void settingsRequested();

private:
    LauncherWindow *m_window;
    WindowActivator *m_activator;
};
