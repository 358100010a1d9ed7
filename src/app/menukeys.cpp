#include "menukeys.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

// Draws the access letters of the menu bar's titles underlined, as a title with an ampersand
// would be, where the style underlines them at all.
class MenuKeys::UnderlineStyle : public QProxyStyle {
public:
    UnderlineStyle()
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
    {}

    QHash<QString, int> letters;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        const auto letter = item ? letters.constFind(item->text) : letters.cend();
        if (element != CE_MenuBarItem || letter == letters.cend()) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionMenuItem marked = *item;
        marked.text.insert(*letter, u'&');
        QProxyStyle::drawControl(element, &marked, painter, widget);
    }
};

MenuKeys::MenuKeys(QMenuBar *menuBar, QWidget *window)
    : QObject(window)
    , m_menuBar(menuBar)
    , m_window(window)
    , m_style(new UnderlineStyle)
{
    m_style->setParent(this);
    menuBar->setStyle(m_style);

    // F10 reaches the menu bar from anywhere in the window, as in other desktop programs.
    auto *f10 = new QAction(this);
    f10->setShortcut(Qt::Key_F10);
    f10->setShortcutContext(Qt::WindowShortcut);
    window->addAction(f10);
    connect(f10, &QAction::triggered, this, [this] {
        for (QAction *action : m_menuBar->actions()) {
            if (action->menu() && action->isVisible() && action->isEnabled()) {
                open(action->menu());
                return;
            }
        }
    });
}

void MenuKeys::addMenu(QMenu *menu, int index)
{
    const QString title = menu->title();
    m_style->letters.insert(title, index);
    auto *key = new QAction(this);
    // Alt with a letter is never text for the entry box, which has no use for it.
    key->setShortcut(QKeySequence(Qt::ALT | Qt::Key(title.at(index).toUpper().unicode())));
    key->setShortcutContext(Qt::WindowShortcut);
    m_window->addAction(key);
    connect(key, &QAction::triggered, this, [this, menu] { open(menu); });
    m_menuBar->update();
}

void MenuKeys::addShortcut(QAction *item, const QKeySequence &keys)
{
    auto *key = new QAction(this);
    key->setShortcut(keys);
    key->setShortcutContext(Qt::WindowShortcut);
    m_window->addAction(key);
    connect(key, &QAction::triggered, item, [item] {
        if (item->isEnabled())
            item->trigger();
    });
}

void MenuKeys::open(QMenu *menu)
{
    m_menuBar->setActiveAction(menu->menuAction());
}
