/*
 * Fits a button's text into the room beside its indicator by changing the button's own font. An
 * event filter starts the fit on each resize, style change or font change; installing alone
 * measures nothing. The fit goes from the given size downwards, measuring each size with normal
 * and then with closer spacing, and stops at the first that fits.
 */
#include "textfit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

namespace {

// Quarter points: the steps the window's fonts are sized in.
constexpr qreal SizeStep = 0.25;
constexpr qreal SmallestShare = 0.75;
// Of an average letter's width.
constexpr qreal MostCloser = 0.2;

} // namespace

TextFit *TextFit::install(QAbstractButton *button)
{
    return new TextFit(button);
}

TextFit::TextFit(QAbstractButton *button)
    : QObject(button)
    , m_button(button)
    , m_givenPoints(button->font().pointSizeF())
{
    button->installEventFilter(this);
}

bool TextFit::eventFilter(QObject *watched, QEvent *event)
{
    // Setting the font in fit() sends a FontChange back here at once. Without the flag the
    // shrunken size would be taken for the given one, and the fit would call itself.
    if (watched == m_button && !m_fitting) {
        if (event->type() == QEvent::FontChange) {
            m_givenPoints = m_button->font().pointSizeF();
            fit();
        } else if (event->type() == QEvent::Resize || event->type() == QEvent::StyleChange) {
            fit();
        }
    }
    return QObject::eventFilter(watched, event);
}

qreal TextFit::excess() const
{
    QStyleOptionButton option;
    option.initFrom(m_button);
    option.text = m_button->text();
    const QStyle::SubElement contents = qobject_cast<const QCheckBox *>(m_button)
                                            ? QStyle::SE_CheckBoxContents
                                            : QStyle::SE_RadioButtonContents;
    const QRect room = m_button->style()->subElementRect(contents, &option, m_button);
    const QFontMetricsF metrics(m_button->font());
    return metrics.horizontalAdvance(m_button->text()) - room.width();
}

void TextFit::fit()
{
    const QString text = m_button->text();
    // A font sized in pixels reports -1 points, so its control is left as it is.
    if (text.isEmpty() || m_givenPoints <= 0)
        return;
    m_fitting = true;
    QFont font = m_button->font();
    const qreal smallest = m_givenPoints * SmallestShare;
    // Each fit starts from the given size, so text grows back when there is room. Given 10 points
    // it tries 10, 9.75 and so on to 7.5; if none fits, the last one stays set.
    for (qreal points = m_givenPoints; points >= smallest; points -= SizeStep) {
        font.setPointSizeF(points);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
        m_button->setFont(font);
        const qreal over = excess();
        if (over <= 0)
            break;
        // Spacing counts in 64ths of a pixel; rounded up, so that the text does come to fit.
        const qreal closer = std::min(std::ceil(over / text.size() * 64) / 64,
                                      QFontMetricsF(font).averageCharWidth() * MostCloser);
        // Text of 20 letters that is 3 pixels too wide needs 9.6 64ths a letter, so each moves
        // 10/64 closer, unless the cap is lower.
        font.setLetterSpacing(QFont::AbsoluteSpacing, -closer);
        m_button->setFont(font);
        if (excess() <= 0)
            break;
    }
    m_fitting = false;
}
