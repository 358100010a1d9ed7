#include "layout.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>

namespace Layout {

QFont font(qreal points, bool bold)
{
    QFont result(QStringLiteral("MS Sans Serif"));
    result.setPointSizeF(points);
    result.setBold(bold);
    return result;
}

QFont defaultFont()
{
    return font(8.25, false);
}

QAction *addItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

qreal scaledPoints(qreal points, qreal scale)
{
    const qreal factor = scale <= 1 ? scale : 1 + (scale - 1) / 2;
    return std::max(1.0, std::round(points * factor * 4) / 4);
}

Fit fit(QSize design, QMargins fixed, QRect available)
{
    const QSize room = available.size().shrunkBy(fixed);
    const qreal across = qreal(room.width()) / design.width();
    const qreal down = qreal(room.height()) / design.height();
    Fit result;
    result.scale = std::clamp(std::min({1.0, across, down}), MinimumScale, 1.0);
    // Rounded down, so that the scaled size never exceeds the room by a rounding.
    const QSize client = result.scale == 1 ? design
                                           : QSize(int(design.width() * result.scale),
                                                   int(design.height() * result.scale));
    const QSize frame = client.grownBy(fixed);
    result.frame = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frame, available);
    // Larger than the screen even at the smallest scale: the title bar stays on it.
    if (result.frame.top() < available.top())
        result.frame.moveTop(available.top());
    if (result.frame.left() < available.left())
        result.frame.moveLeft(available.left());
    return result;
}

FrameDrawing frameDrawing(QSize size, const QFontMetrics &metrics, const QString &caption)
{
    // The caption starts a letter's width in, with a blank's room on either side of its text.
    const int gap = metrics.horizontalAdvance(u' ');
    const int left = metrics.averageCharWidth();
    const int width = caption.isEmpty() ? 0
                                        : std::min(metrics.horizontalAdvance(caption) + 2 * gap,
                                                   std::max(0, size.width() - 2 * left));
    FrameDrawing drawing;
    drawing.caption = QRect(left, 0, width, metrics.height());
    const int line = metrics.height() / 2;
    drawing.outline = QRect(0, line, size.width(), std::max(0, size.height() - line));
    return drawing;
}

namespace {

class DesignedFrame : public QObject {
public:
    explicit DesignedFrame(QGroupBox *frame)
        : QObject(frame)
    {
        frame->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        paint(static_cast<QGroupBox *>(watched));
        return true;
    }

private:
    static void paint(QGroupBox *box)
    {
        const FrameDrawing drawing = frameDrawing(box->size(), box->fontMetrics(), box->title());
        QPainter painter(box);
        // An etched line of the palette's shades: styles' own group box frames leave room for
        // a caption above them, which would put the line back under the caption.
        QRegion outside(box->rect());
        outside -= drawing.caption;
        painter.setClipRegion(outside);
        qDrawShadeRect(&painter, drawing.outline, box->palette(), true, 1, 0);
        painter.setClipping(false);
        box->style()->drawItemText(&painter, drawing.caption,
                                   Qt::AlignCenter | Qt::TextHideMnemonic, box->palette(),
                                   box->isEnabled(), box->title(), QPalette::WindowText);
    }
};

// The indicator of an option button no taller than the button, which would cut its circle at
// top and bottom: the design's option buttons are lower than some styles' circles.
class FittedIndicatorStyle : public QProxyStyle {
public:
    // Without a base style of its own, it follows the application's.
    FittedIndicatorStyle() = default;

    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        const int size = QProxyStyle::pixelMetric(metric, option, widget);
        const bool indicator = metric == PM_ExclusiveIndicatorHeight ||
                               metric == PM_ExclusiveIndicatorWidth ||
                               metric == PM_IndicatorHeight || metric == PM_IndicatorWidth;
        if (!indicator || !widget || widget->height() <= 0)
            return size;
        return std::min(size, widget->height());
    }
};

} // namespace

void drawAsDesigned(QGroupBox *frame)
{
    new DesignedFrame(frame);
}

namespace {

// The fitting of a text beside an indicator: sizes in quarter points, as the window's fonts are,
// down to three quarters of the size given, letters closer by at most a fifth of an average
// letter's width.
constexpr qreal FitSizeStep = 0.25;
constexpr qreal FitSmallestShare = 0.75;
constexpr qreal FitMostCloser = 0.2;

// How much wider a radio button's or check box's text is in font than the room its style gives
// it beside the indicator, in pixels.
qreal textExcess(const QAbstractButton *button, const QFont &font)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.fontMetrics = QFontMetrics(font);
    option.text = button->text();
    const QStyle::SubElement contents = qobject_cast<const QCheckBox *>(button)
                                            ? QStyle::SE_CheckBoxContents
                                            : QStyle::SE_RadioButtonContents;
    const QRect room = button->style()->subElementRect(contents, &option, button);
    return QFontMetricsF(font).horizontalAdvance(option.text) - room.width();
}

// Button's font at points, its letters set closer and its size lowered until its text fits, as
// far as the bounds allow. Each candidate is measured, not set: the button changes font once.
QFont fittedFont(const QAbstractButton *button, qreal points)
{
    const QString text = button->text();
    QFont font = button->font();
    for (qreal size = points; size >= points * FitSmallestShare; size -= FitSizeStep) {
        font.setPointSizeF(size);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
        const qreal over = text.isEmpty() ? 0 : textExcess(button, font);
        if (over <= 0)
            return font;
        // Spacing counts in 64ths of a pixel; rounded up, so that the text does come to fit.
        const qreal closer = std::min(std::ceil(over / text.size() * 64) / 64,
                                      QFontMetricsF(font).averageCharWidth() * FitMostCloser);
        font.setLetterSpacing(QFont::AbsoluteSpacing, -closer);
        if (textExcess(button, font) <= 0)
            return font;
    }
    return font;
}

// A frame's font lowered in quarter points, to no less than the smallest share of points, until
// one line of it fits inside the frame: a label no taller than a line would reach into the
// control below it, and a list show nothing of an entry whole.
QFont fontForOneLine(const QFrame *frame, qreal points, int height)
{
    const int inside = height - 2 * frame->frameWidth();
    QFont font = frame->font();
    for (qreal size = points; size >= points * FitSmallestShare; size -= FitSizeStep) {
        font.setPointSizeF(size);
        if (QFontMetrics(font).height() <= inside)
            break;
    }
    return font;
}

// A control that shows one line of text in its whole height: a heading or a one-row list.
QFrame *oneLine(QWidget *widget)
{
    if (auto *list = qobject_cast<QAbstractItemView *>(widget))
        return list;
    return qobject_cast<QLabel *>(widget);
}

// A control that draws its text beside an indicator, cut where the control ends.
QAbstractButton *textBesideIndicator(QWidget *widget)
{
    if (auto *radio = qobject_cast<QRadioButton *>(widget))
        return radio;
    return qobject_cast<QCheckBox *>(widget);
}

} // namespace

Proportional::~Proportional()
{
    // The controls that use it may outlive the arrangement by a moment.
    for (const Child &child : std::as_const(m_children))
        if (child.widget && child.widget->style() == m_indicatorStyle)
            child.widget->setStyle(nullptr);
    delete m_indicatorStyle;
}

Proportional *Proportional::install(QWidget *container)
{
    return new Proportional(container);
}

Proportional::Proportional(QWidget *container)
    : QObject(container)
    , m_container(container)
    , m_design(container->size())
{
    for (QObject *object : container->children()) {
        auto *widget = qobject_cast<QWidget *>(object);
        if (!widget || widget->isWindow())
            continue;
        const qreal points =
            widget->testAttribute(Qt::WA_SetFont) ? widget->font().pointSizeF() : -1;
        m_children.append({widget, widget->geometry(), points});
        if (textBesideIndicator(widget)) {
            if (!m_indicatorStyle)
                m_indicatorStyle = new FittedIndicatorStyle;
            widget->setStyle(m_indicatorStyle);
        }
    }
    container->installEventFilter(this);
}

bool Proportional::eventFilter(QObject *watched, QEvent *event)
{
    // A new style gives a text beside an indicator another room.
    if (watched == m_container &&
        (event->type() == QEvent::Resize || event->type() == QEvent::StyleChange))
        arrange();
    return QObject::eventFilter(watched, event);
}

void Proportional::arrange()
{
    if (m_design.isEmpty())
        return;
    const qreal across = qreal(m_container->width()) / m_design.width();
    const qreal down = qreal(m_container->height()) / m_design.height();
    // Each edge is rounded on its own, so that neighbours that do not touch in the design do not
    // come to overlap by a rounding.
    const auto edge = [](int value, qreal scale) { return int(std::lround(value * scale)); };
    const qreal fontScale = std::min(across, down);
    const bool fontsChange = !qFuzzyCompare(fontScale, m_fontScale);
    m_fontScale = fontScale;
    // One-line controls of the same designed height get the same font, whatever a rounding gives
    // each of them: the height of the lowest of them.
    QHash<int, int> oneLineHeights;
    for (const Child &child : std::as_const(m_children)) {
        if (!child.widget || child.points <= 0 || !oneLine(child.widget))
            continue;
        const int height =
            edge(child.rect.top() + child.rect.height(), down) - edge(child.rect.top(), down);
        const auto found = oneLineHeights.constFind(child.rect.height());
        if (found == oneLineHeights.cend() || *found > height)
            oneLineHeights.insert(child.rect.height(), height);
    }
    for (const Child &child : std::as_const(m_children)) {
        if (!child.widget)
            continue;
        const int left = edge(child.rect.left(), across);
        const int top = edge(child.rect.top(), down);
        const int right = edge(child.rect.left() + child.rect.width(), across);
        const int bottom = edge(child.rect.top() + child.rect.height(), down);
        const qreal points = child.points > 0 ? scaledPoints(child.points, fontScale) : -1;
        QAbstractButton *beside = points > 0 ? textBesideIndicator(child.widget) : nullptr;
        // A heading whose rectangle reaches into the control below it sets its text above that
        // control, keeping its designed rectangle.
        if (auto *heading = qobject_cast<QLabel *>(child.widget.data())) {
            int covered = 0;
            for (const Child &other : std::as_const(m_children)) {
                if (other.widget && other.widget != heading &&
                    other.rect.top() > child.rect.top() && other.rect.intersects(child.rect))
                    covered = std::max(covered, bottom - edge(other.rect.top(), down));
            }
            heading->setContentsMargins(0, 0, 0, std::min(covered, bottom - top - 1));
        }
        if (QFrame *line = points > 0 ? oneLine(child.widget) : nullptr) {
            const int margins = line->contentsMargins().top() + line->contentsMargins().bottom();
            const QFont font =
                fontForOneLine(line, points, oneLineHeights.value(child.rect.height()) - margins);
            if (font.pointSizeF() != line->font().pointSizeF())
                line->setFont(font);
        } else if (fontsChange && points > 0 && !beside &&
                   child.widget->font().pointSizeF() != points) {
            QFont font = child.widget->font();
            font.setPointSizeF(points);
            child.widget->setFont(font);
        }
        child.widget->setGeometry(left, top, right - left, bottom - top);
        // Its room changes with its size, not only with its font.
        if (beside)
            beside->setFont(fittedFont(beside, points));
    }
}

} // namespace Layout
