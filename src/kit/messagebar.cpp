#include "messagebar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

MessageBar::MessageBar(QMainWindow *window)
    : QFrame(window)
    , m_window(window)
    , m_text(new QLabel(this))
    , m_answers(new QHBoxLayout)
{
    setObjectName(QStringLiteral("messageBar"));
    setFrameShape(StyledPanel);
    setAutoFillBackground(true);
    // A pale yellow of the palette's own kind, so that the bar stands out from the frames under it.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::ToolTipText));
    setPalette(colours);
    m_text->setObjectName(QStringLiteral("messageText"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("messageClose"));
    close->setText(QStringLiteral("\u00d7"));
    close->setAutoRaise(true);
    close->setToolTip(tr("Close"));
    close->setAccessibleName(tr("Close"));
    connect(close, &QToolButton::clicked, this, &MessageBar::dismiss);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 4, 4);
    row->addWidget(m_text, 1);
    row->addLayout(m_answers);
    row->addWidget(close);
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &MessageBar::dismiss);
    window->installEventFilter(this);
    hide();
}

void MessageBar::showMessage(const QString &text,
                             const QList<std::pair<QString, std::function<void()>>> &answers,
                             int timeoutMs)
{
    while (QLayoutItem *item = m_answers->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_text->setText(text);
    setAccessibleName(text);
    for (const auto &[caption, action] : answers) {
        auto *button = new QPushButton(caption, this);
        // Answers are given with the mouse or by Tab; Enter in the window keeps its meaning.
        button->setAutoDefault(false);
        m_answers->addWidget(button);
        // Captured as a copy: some compilers refuse to capture a structured binding itself.
        connect(button, &QPushButton::clicked, this, [this, action = action] {
            dismiss();
            if (action)
                action();
        });
    }
    if (timeoutMs > 0)
        m_timeout.start(timeoutMs);
    else
        m_timeout.stop();
    // In the size of the window's menu titles, which follow the window's size.
    if (QWidget *menu = m_window->menuWidget())
        setFont(menu->font());
    if (QWidget *central = m_window->centralWidget())
        central->installEventFilter(this);
    m_showing = true;
    makeRoom();
    show();
    raise();
}

QString MessageBar::text() const
{
    return isVisible() ? m_text->text() : QString();
}

bool MessageBar::answer(const QString &text)
{
    for (int i = 0; i < m_answers->count(); ++i)
        if (auto *button = qobject_cast<QPushButton *>(m_answers->itemAt(i)->widget()))
            if (button->text() == text && isVisible()) {
                button->click();
                return true;
            }
    return false;
}

void MessageBar::dismiss()
{
    m_timeout.stop();
    if (isHidden())
        return;
    hide();
    m_showing = false;
    giveRoomBack();
    emit dismissed();
}

void MessageBar::makeRoom()
{
    const int width = m_window->width();
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    const int shown = m_window->contentsMargins().bottom();
    const int spare = m_spare ? std::clamp(m_spare(), 0, height) : 0;
    const int below = height - spare;
    m_over = spare;
    if (below == shown) {
        place();
        return;
    }
    // The window's layout leaves the bar the rest of its height below the central widget.
    m_window->setContentsMargins(0, 0, 0, below);
    const bool free = !(m_window->windowState() &
                        (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
    int grow = below - shown;
    if (free && grow > 0 && m_window->isVisible()) {
        // No lower than the screen's edge: below that, the central widget gives the rest.
        const QRect available = m_window->screen()->availableGeometry();
        grow = std::min(grow, std::max(0, available.bottom() - m_window->frameGeometry().bottom()));
    }
    if (free && grow != 0) {
        m_window->resize(m_window->width(), m_window->height() + grow);
        m_grown += grow;
    }
    place();
}

void MessageBar::giveRoomBack()
{
    m_window->setContentsMargins(0, 0, 0, 0);
    m_over = 0;
    if (m_grown != 0 && !(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        m_window->resize(m_window->width(), m_window->height() - m_grown);
    m_grown = 0;
}

void MessageBar::place()
{
    // From where the central widget's free part begins, whatever lies between it and the
    // window's edge.
    const QWidget *central = m_window->centralWidget();
    const int top = central ? central->geometry().bottom() + 1 - m_over
                            : m_window->height() - m_window->contentsMargins().bottom();
    setGeometry(0, top, m_window->width(), m_window->height() - top);
}

void MessageBar::keepClear()
{
    // A central widget that gave the bar height of its own may have less free below its
    // controls than it had: the bar takes more from it, until what is free and what it gave
    // hold the bar.
    const int spare = m_spare ? std::clamp(m_spare(), 0, m_over) : 0;
    if (spare < m_over) {
        const int below = m_window->contentsMargins().bottom() + m_over - spare;
        m_over = spare;
        m_window->setContentsMargins(0, 0, 0, below);
    }
    place();
}

bool MessageBar::eventFilter(QObject *watched, QEvent *event)
{
    // The window's answer to the room made may come before the bar shows.
    if (event->type() == QEvent::Resize && m_showing) {
        if (watched == m_window)
            place();
        else if (watched == m_window->centralWidget())
            // After the central widget has arranged its controls for its new size.
            QMetaObject::invokeMethod(this, &MessageBar::keepClear, Qt::QueuedConnection);
    }
    return QFrame::eventFilter(watched, event);
}
