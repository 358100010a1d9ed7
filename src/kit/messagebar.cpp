#include "messagebar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

MessageBar::MessageBar(QWidget *parent)
    : QFrame(parent)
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
    parent->installEventFilter(this);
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
    place();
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
    emit dismissed();
}

void MessageBar::place()
{
    const int width = parentWidget()->width();
    setGeometry(0, 0, width,
                heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
}

bool MessageBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QFrame::eventFilter(watched, event);
}
