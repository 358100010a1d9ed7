#include "menukeys.h"

#include "appstyle.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include <algorithm>

// Draws the access letters of the menu bar's titles underlined, as a title with an ampersand
// would be, where the style underlines them at all; and the keys of an item that has them beside
// it, as an item's own shortcut would be shown.
class MenuKeys::UnderlineStyle : public QProxyStyle {
public:
    UnderlineStyle()
        : QProxyStyle(QStyleFactory::create(AppStyle::baseName(QApplication::style())))
    {}

    QHash<QString, int> letters;
    // By menu, then by the item's text.
    QHash<const QWidget *, QHash<QString, QString>> keys;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (item && element == CE_MenuBarItem) {
            const auto letter = letters.constFind(item->text);
            if (letter != letters.cend()) {
                QStyleOptionMenuItem marked = *item;
                marked.text.insert(*letter, u'&');
                QProxyStyle::drawControl(element, &marked, painter, widget);
                return;
            }
        } else if (item && element == CE_MenuItem) {
            const QString shown = keysOf(*item, widget);
            if (!shown.isEmpty()) {
                QStyleOptionMenuItem marked = withKeys(*item, shown);
                // The room the menu keeps for keys, which it does not know of.
                marked.reservedShortcutWidth =
                    std::max(marked.reservedShortcutWidth, keysWidth(*item, shown));
                QProxyStyle::drawControl(element, &marked, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        const QString shown = item && type == CT_MenuItem ? keysOf(*item, widget) : QString();
        if (shown.isEmpty())
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        // As wide as the item would be with keys of its own: the menu adds their width to its
        // own only for those.
        const QStyleOptionMenuItem marked = withKeys(*item, shown);
        QSize result = QProxyStyle::sizeFromContents(type, &marked, size, widget);
        result.rwidth() += keysWidth(*item, shown);
        return result;
    }

private:
    QString keysOf(const QStyleOptionMenuItem &item, const QWidget *menu) const
    {
        if (item.text.contains(u'\t'))
            return QString();
        return keys.value(menu).value(item.text);
    }
    static QStyleOptionMenuItem withKeys(const QStyleOptionMenuItem &item, const QString &shown)
    {
        QStyleOptionMenuItem marked = item;
        marked.text += u'\t' + shown;
        return marked;
    }
    static int keysWidth(const QStyleOptionMenuItem &item, const QString &shown)
    {
        return item.fontMetrics.horizontalAdvance(shown);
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
    // Shown beside the item in the menus that hold it, where its own shortcut would be.
    for (QObject *holder : item->associatedObjects()) {
        if (auto *menu = qobject_cast<QMenu *>(holder)) {
            m_style->keys[menu].insert(item->text(), keys.toString(QKeySequence::NativeText));
            menu->setStyle(m_style);
        }
    }
}

void MenuKeys::open(QMenu *menu)
{
    m_menuBar->setActiveAction(menu->menuAction());
}
