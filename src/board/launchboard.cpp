#include "launchboard.h"

#include "launchbutton.h"
#include "layout.h"
#include "slotgestures.h"
#include "slotlist.h"

#include <QButtonGroup>

#include <algorithm>

LaunchBoard::LaunchBoard(QWidget *parent)
    : QGroupBox(tr("Data Commands"), parent)
    , m_buttons(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("Frame1"));
    setGeometry(Layout::rect(240, 120, 11415, 5775));
    setFont(Layout::font(9.75, true));
    // Screen readers announce the grid as what it is, with its shape; the buttons keep their
    // captions as names.
    setAccessibleName(tr("Launch buttons"));
    setAccessibleDescription(tr("%1 rows of %2 buttons").arg(SlotCount / Columns).arg(Columns));

    // One font object for all the buttons: each copy of it shares its resolved font engine.
    const QFont buttonFont = Layout::defaultFont();
    for (int slot = 1; slot <= SlotCount; ++slot) {
        const int column = (slot - 1) % Columns;
        const int row = (slot - 1) / Columns;
        auto *button = new LaunchButton(QStringLiteral("Command%1").arg(slot), this);
        button->setObjectName(button->text());
        button->setGeometry(Layout::rect(480 + 1320 * column, 360 + 480 * row, 1095, 375));
        button->setFont(buttonFont);
        button->setAccessibleDescription(position(slot));
        m_buttons->addButton(button, slot);
        m_slots[slot] = button;
    }
    connect(m_buttons, &QButtonGroup::idClicked, this, &LaunchBoard::slotClicked);

    m_gestures = new SlotGestures(this);
    connect(m_gestures, &SlotGestures::editRequested, this, &LaunchBoard::editRequested);
    connect(m_gestures, &SlotGestures::emptyRequested, this, &LaunchBoard::emptyRequested);
    connect(m_gestures, &SlotGestures::swapRequested, this, &LaunchBoard::swapRequested);
}

QString LaunchBoard::position(int slot)
{
    return tr("Row %1, column %2").arg((slot - 1) / Columns + 1).arg((slot - 1) % Columns + 1);
}

QAbstractButton *LaunchBoard::button(int slot) const
{
    return launchButton(slot);
}

LaunchButton *LaunchBoard::launchButton(int slot) const
{
    return slot >= 1 && slot <= SlotCount ? m_slots[slot] : nullptr;
}

QString LaunchBoard::caption(int slot) const
{
    const LaunchButton *b = launchButton(slot);
    return b ? b->caption() : QString();
}

void LaunchBoard::setCaption(int slot, const QString &caption)
{
    if (LaunchButton *b = launchButton(slot))
        b->setCaption(caption);
}

void LaunchBoard::refreshCaptions(const SlotList &names)
{
    const int captioned = std::min(names.count(), SlotCount);
    for (int position = 0; position < captioned; ++position)
        setCaption(position + 1, names.entry(position));
}
