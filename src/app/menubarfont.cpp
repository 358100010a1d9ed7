/*
 * Scales the menu bar's font from the client's resize events, passing its width over the design
 * width as the factor, so 900 against 600 gives 1.5.
 */
#include "menubarfont.h"

#include "layout.h"

#include <QEvent>
#include <QMenuBar>

MenuBarFont::MenuBarFont(QMenuBar *bar, QWidget *client, int designWidth, QObject *parent)
    : QObject(parent)
    , m_bar(bar)
    , m_client(client)
    , m_designWidth(designWidth)
{
    client->installEventFilter(this);
}

bool MenuBarFont::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_client && event->type() == QEvent::Resize) {
        // By the width alone: the menu bar's height changes the client's, never its width.
        const qreal points = Layout::scaledPoints(Layout::defaultFont().pointSizeF(),
                                                  qreal(m_client->width()) / m_designWidth);
        // A new font can change the bar's height and so resize the client again; the unchanged
        // width then gives equal points, which ends the round.
        if (m_bar->font().pointSizeF() != points) {
            QFont font = Layout::defaultFont();
            font.setPointSizeF(points);
            m_bar->setFont(font);
        }
    }
    return QObject::eventFilter(watched, event);
}
