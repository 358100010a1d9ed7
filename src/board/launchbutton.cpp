#include "launchbutton.h"

#include "displaytext.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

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

// Between the icon and the caption.
constexpr int IconSpacing = 2;
// The icon's side at the design's size of the button.
constexpr int DesignIconSide = 16;

bool isBlank(const QString &caption)
{
    return std::all_of(caption.cbegin(), caption.cend(), [](QChar c) { return c.isSpace(); });
}

// Qt's own button names a button without text after the group box it is in, so that every
// empty button of the grid would be called by the grid's title.
class AccessibleLaunchButton : public QAccessibleWidget {
public:
    explicit AccessibleLaunchButton(LaunchButton *button)
        : QAccessibleWidget(button, QAccessible::Button)
    {}

    QString text(QAccessible::Text which) const override
    {
        if (which == QAccessible::Name) {
            const QString caption = button()->caption();
            return isBlank(caption) ? QString() : caption;
        }
        if (which == QAccessible::Description)
            return button()->description();
        return QAccessibleWidget::text(which);
    }

    // Nor is the grid's title the label of each button: screen readers would say it with
    // every button, as the name of every empty one.
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto related = QAccessibleWidget::relations(match);
        related.removeIf([this](const QPair<QAccessibleInterface *, QAccessible::Relation> &one) {
            return one.second == QAccessible::Label && one.first->object() == widget()->parent();
        });
        return related;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button()->isDown();
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == pressAction()) {
            if (button()->isEnabled())
                button()->animateClick();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString &action) const override
    {
        return action == pressAction() ? QStringList()
                                       : QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    LaunchButton *button() const { return static_cast<LaunchButton *>(widget()); }
};

QAccessibleInterface *accessibleLaunchButton(const QString &className, QObject *object)
{
    if (className == QLatin1String("LaunchButton") && object && object->isWidgetType())
        return new AccessibleLaunchButton(static_cast<LaunchButton *>(object));
    return nullptr;
}

} // namespace

LaunchButton::LaunchButton(const QString &caption, QWidget *parent)
    : QPushButton(escapeMnemonic(caption), parent)
    , m_empty(isBlank(caption))
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleLaunchButton);
        return true;
    }();
    Q_UNUSED(installed);
}

QString LaunchButton::caption() const
{
    return unescapeMnemonic(text());
}

void LaunchButton::setCaption(const QString &caption)
{
    setText(escapeMnemonic(caption));
    if (isBlank(caption) != m_empty) {
        m_empty = !m_empty;
        descriptionChanged();
    }
}

void LaunchButton::setPlace(int row, int column)
{
    m_row = row;
    m_column = column;
    descriptionChanged();
}

QString LaunchButton::description() const
{
    QString place = m_empty ? tr("Empty, row %1, column %2") : tr("Row %1, column %2");
    place = place.arg(m_row).arg(m_column);
    const QString tip = toolTip();
    return tip.isEmpty() ? place : place + u'\n' + tip;
}

void LaunchButton::descriptionChanged()
{
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

QString LaunchButton::shownText() const
{
    const QString full = text();
    const int iconWidth = icon().isNull() ? 0 : shownIconSize().width() + IconSpacing;
    if (m_shownValid && full.constData() == m_shownFrom.constData() &&
        full.size() == m_shownFrom.size() && iconWidth == m_shownIconWidth)
        return m_shown;

    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // The program's icon, when there is one, takes its place in front of the caption.
    const int width = contents.width() - iconWidth;
    // The escapes are counted in the bound, so a caption of ampersands stays bounded too.
    const QString caption = unescapeMnemonic(DisplayText::bounded(full));
    const QString elided = fontMetrics().elidedText(caption, Qt::ElideRight, width);
    m_shown = escapeMnemonic(elided);
    m_shownFrom = full;
    m_shownIconWidth = iconWidth;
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

int LaunchButton::iconSideAt(int height) const
{
    // Small at the design's size, so that it costs a caption a few characters; as large again
    // as the button is, up to twice the caption's line, and never more than the room inside
    // the button's frame.
    const int line = fontMetrics().height();
    const int design = m_designHeight > 0 ? m_designHeight : sizeHint().height();
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = QRect(0, 0, std::max(width(), 1), height);
    const int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).height();
    const int scaled = qRound(qreal(DesignIconSide) * height / std::max(design, 1));
    const int side = std::min({scaled, std::max(DesignIconSide, 2 * line), room});
    return std::max(side, std::min(8, room));
}

QSize LaunchButton::shownIconSize() const
{
    const int side = std::min(iconSize().height(), iconSideAt(height()));
    return {side, side};
}

void LaunchButton::setFindMark(FindMark mark)
{
    if (mark == m_findMark)
        return;
    m_findMark = mark;
    update();
}

void LaunchButton::paintFindMark(QPainter &painter, const QStyleOptionButton &option) const
{
    if (m_findMark != FindMark::Match)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = option.palette.color(QPalette::Highlight);
    fill.setAlpha(48);
    painter.setPen(QPen(option.palette.color(QPalette::Highlight), 2));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(option.rect).adjusted(1, 1, -1, -1), 3, 3);
    painter.restore();
}

void LaunchButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    // Dimmed: a search is on and did not find this button.
    if (m_findMark == FindMark::Other)
        painter.setOpacity(0.35);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = shownText();
    if (option.icon.isNull()) {
        painter.drawControl(QStyle::CE_PushButton, option);
        paintFindMark(painter, option);
        paintFocusFrame(painter, option);
        return;
    }

    // The style's own label puts a wide gap after the icon; every pixel here is a caption's.
    // So the style draws the button without its label, and the icon and caption are drawn as
    // one group, centred like the style's.
    const QIcon programIcon = std::exchange(option.icon, QIcon());
    const QString text = std::exchange(option.text, QString());
    painter.drawControl(QStyle::CE_PushButton, option);

    QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (option.state & (QStyle::State_Sunken | QStyle::State_On))
        contents.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                           style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    const QSize iconSize = shownIconSize();
    const int textWidth = fontMetrics().size(Qt::TextShowMnemonic, text).width();
    const int group = iconSize.width() + IconSpacing + textWidth;
    const int left = contents.left() + std::max(0, (contents.width() - group) / 2);
    const QRect iconRect(QPoint(left, contents.center().y() - iconSize.height() / 2 + 1), iconSize);
    // Drawn pixel for pixel of the screen when the icon was loaded for it, never scaled up.
    const QPixmap pixmap = programIcon.pixmap(iconSize, devicePixelRatioF(),
                                              isEnabled() ? QIcon::Normal : QIcon::Disabled);
    QRect drawn(QPoint(), pixmap.deviceIndependentSize().toSize().boundedTo(iconSize));
    drawn.moveCenter(iconRect.center());
    painter.drawPixmap(drawn, pixmap);
    QRect textRect = contents;
    textRect.setLeft(iconRect.right() + 1 + IconSpacing);
    style()->drawItemText(&painter, textRect,
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                          isEnabled(), text, QPalette::ButtonText);
    paintFindMark(painter, option);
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

bool LaunchButton::event(QEvent *event)
{
    // The tooltip is said as part of the description.
    if (event->type() == QEvent::ToolTipChange)
        descriptionChanged();
    return QPushButton::event(event);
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
