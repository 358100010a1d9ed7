#pragma once

#include <QFont>
#include <QRect>
#include <QWidget>

class QAction;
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
