#pragma once

#include <QObject>

class QAction;
class QKeySequence;
class QMenu;
class QMenuBar;
class QWidget;

/// Keys for the menu bar of a window whose menus carry no access keys in their titles: Alt and a
/// letter of the title opens that menu, F10 the first one, and the letter is drawn underlined.
/// The titles and items stay exactly as they are; each key is a second way to what the mouse
/// does.
class MenuKeys : public QObject {
    Q_OBJECT

public:
    explicit MenuKeys(QMenuBar *menuBar, QWidget *window);

    /// Alt and the letter at index of the menu's title opens it.
    void addMenu(QMenu *menu, int index);
    /// keys choose item, as a click on it would; the item itself keeps no shortcut, and keys do
    /// nothing while it is disabled. The menus that hold item show keys beside it, where a
    /// shortcut of its own would be shown.
    void addShortcut(QAction *item, const QKeySequence &keys);

private:
    void open(QMenu *menu);

    QMenuBar *m_menuBar;
    QWidget *m_window;
    class UnderlineStyle;
    UnderlineStyle *m_style;
};
