#pragma once

#include <QFont>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QStyle;

class QAction;
class QFontMetrics;
class QGroupBox;
class QMenu;

/// The window is laid out in twips, as its tables give it; these helpers turn the tables into
/// Qt's device-independent pixels so that nothing is placed by hand.
namespace Layout {

inline constexpr int TwipsPerPixel = 15;

/// Twips to device-independent pixels, rounded to the nearest pixel.
constexpr int twips(int value)
{
    return (value + TwipsPerPixel / 2) / TwipsPerPixel;
}

/// A rectangle given in twips, in device-independent pixels.
constexpr QRect rect(int x, int y, int width, int height)
{
    return QRect(twips(x), twips(y), twips(width), twips(height));
}

/// The window's typeface at the given size; the system substitutes what it has.
QFont font(qreal points, bool bold);

/// The font of controls that carry none of their own.
QFont defaultFont();

/// Appends an item to a menu, named so that tests and accessibility tools find it.
QAction *addItem(QMenu *menu, const char *name, const QString &caption);

/// The smallest scale of the design that the window shrinks to: every control still shows its
/// text, at a smaller size.
inline constexpr qreal MinimumScale = 0.5;

/// The point size of a font designed at points, in a window scaled by scale: fonts shrink with a
/// window smaller than its design, and grow by half as much as a larger one, so that larger
/// buttons also show more of their captions. Rounded to quarter points, so that small changes of
/// size leave the fonts alone.
qreal scaledPoints(qreal points, qreal scale);

/// Where a window goes on a screen: its frame (title bar and borders included) in available,
/// the part that scales at its design size times scale.
struct Fit {
    QRect frame;
    qreal scale = 1;
};

/// Fits a window into available, centred: at its design size when that fits, else at the
/// largest scale of the same proportions that fits, but never below MinimumScale (the frame then
/// starts at the top left corner of available, so that its title bar stays reachable). design is
/// the scaling part (the client area below the menu bar); fixed holds everything around it
/// that keeps its size: the frame's margins, with the menu bar's height added to the top.
Fit fit(QSize design, QMargins fixed, QRect available);

/// Where a frame draws its outline and its caption: the outline's top line runs through the
/// middle of the caption, which interrupts it near the left end, so that the controls the design
/// places close below the caption stay clear of the line whatever the style.
struct FrameDrawing {
    QRect outline;
    QRect caption;
};
FrameDrawing frameDrawing(QSize size, const QFontMetrics &metrics, const QString &caption);

/// Draws frame's outline and caption as frameDrawing() places them, in the style's colours and
/// lines, in place of the style's own group box, whose caption may stand above a line that
/// then runs through the first row of controls.
void drawAsDesigned(QGroupBox *frame);

/// Keeps the children of a container in their designed arrangement as it changes size. The
/// rectangles and fonts of the children as they are at install time, at the container's size at
/// that time, are the design; any later size places and sizes each child, and scales its font,
/// in proportion. At the design size nothing differs from the design, but for one thing: the
/// text of a radio button or check box with a font of its own, which the control cuts where it
/// ends, is kept whole where the design's typeface is substituted by a wider one or the window
/// is small. Its letters are set closer, each by at most a fifth of an average letter's width,
/// and where that is not enough its size is lowered in quarter points, to no less than three
/// quarters of the size it is given. A label's or list's font is lowered in the same steps
/// until one line of it fits inside the control; a label whose rectangle reaches into a
/// control below it sets its text above that control.
class Proportional : public QObject {
    Q_OBJECT

public:
    /// Installs the arrangement on container, which owns it. Children added later are left
    /// alone.
    static Proportional *install(QWidget *container);

    ~Proportional() override;

    QSize designSize() const { return m_design; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit Proportional(QWidget *container);
    void arrange();

    struct Child {
        QPointer<QWidget> widget;
        QRect rect;
        qreal points;
    };
    QWidget *m_container;
    QSize m_design;
    QList<Child> m_children;
    qreal m_fontScale = 1;
    // Set on the radio buttons and check boxes, so that their indicators fit their heights.
    QStyle *m_indicatorStyle = nullptr;
};

} // namespace Layout

namespace Layout {

/// Creates a control of type W in parent, named, placed by a rectangle in twips, with a font.
template <typename W>
W *place(QWidget *parent, const char *name, QRect twipsRect, qreal points, bool bold)
{
    auto *widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(rect(twipsRect.x(), twipsRect.y(), twipsRect.width(), twipsRect.height()));
    widget->setFont(font(points, bold));
    return widget;
}

} // namespace Layout
