#include "launchbutton.h"

#include "displaytext.h"

#include <QEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

// Captions may be megabytes long; the search for an ampersand is far cheaper than a replace.
QString unescapeMnemonic(QString text)
{
    if (text.contains(QLatin1Char('&')))
        text.replace(QLatin1String("&&"), QLatin1String("&"));
    return text;
}

QString escapeMnemonic(QString text)
{
    if (text.contains(QLatin1Char('&')))
        text.replace(QLatin1Char('&'), QLatin1String("&&"));
    return text;
}

} // namespace

LaunchButton::LaunchButton(const QString &caption, QWidget *parent)
    : QPushButton(escapeMnemonic(caption), parent)
{}

QString LaunchButton::caption() const
{
    return unescapeMnemonic(text());
}

void LaunchButton::setCaption(const QString &caption)
{
    setText(escapeMnemonic(caption));
}

QString LaunchButton::shownText() const
{
    const QString full = text();
    if (m_shownValid && full.constData() == m_shownFrom.constData() &&
        full.size() == m_shownFrom.size())
        return m_shown;

    QStyleOptionButton option;
    initStyleOption(&option);
    const int width = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
    // The escapes are counted in the bound, so a caption of ampersands stays bounded too.
    const QString caption = unescapeMnemonic(DisplayText::bounded(full));
    const QString elided = fontMetrics().elidedText(caption, Qt::ElideRight, width);
    m_shown = escapeMnemonic(elided);
    m_shownFrom = full;
    m_shownValid = true;
    return m_shown;
}

QSize LaunchButton::sizeHint() const
{
    // As QPushButton measures it, but only over the bounded prefix that is ever laid out.
    ensurePolished();
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = DisplayText::bounded(text());
    const QString measured = option.text.isEmpty() ? QStringLiteral("XXXX") : option.text;
    const QSize contents = fontMetrics().size(Qt::TextShowMnemonic, measured);
    option.rect.setSize(contents);
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, this);
}

QSize LaunchButton::minimumSizeHint() const
{
    return sizeHint();
}

void LaunchButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = shownText();
    painter.drawControl(QStyle::CE_PushButton, option);
    paintFocusFrame(painter, option);
}

void LaunchButton::paintFocusFrame(QPainter &painter, const QStyleOptionButton &option) const
{
    // The style's dotted or one-pixel focus line is hard to find among 88 buttons: a frame in
    // the selection colour shows where the keyboard is, once the keyboard has moved it.
    const QStyle::State keyboardFocus = QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    if ((option.state & keyboardFocus) != keyboardFocus)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(option.palette.color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(option.rect).adjusted(2, 2, -2, -2), 2, 2);
    painter.restore();
}

void LaunchButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_shownValid = false;
    QPushButton::changeEvent(event);
}

void LaunchButton::resizeEvent(QResizeEvent *event)
{
    m_shownValid = false;
    QPushButton::resizeEvent(event);
}
