#pragma once

#include <QObject>
#include <QString>

class LauncherWindow;

/// What a start of the program may ask of a window about its buttons: start one as a click on it
/// does, found by number or by name on any page, or show a page.
class ButtonCommands : public QObject {
    Q_OBJECT

public:
    explicit ButtonCommands(LauncherWindow *window);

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

private:
    LauncherWindow *m_window;
};
