#include "launchboard.h"

#include "layout.h"
#include "slotlist.h"

#include <QButtonGroup>
#include <QPushButton>

#include <algorithm>

namespace {

// A caption is shown as it stands: an ampersand in a name is no mnemonic.
QString escapeMnemonic(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString unescapeMnemonic(QString text)
{
    return text.replace(QLatin1String("&&"), QLatin1String("&"));
}

} // namespace

LaunchBoard::LaunchBoard(QWidget *parent)
    : QGroupBox(tr("Data Commands"), parent)
    , m_buttons(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("Frame1"));
    setGeometry(Layout::rect(240, 120, 11415, 5775));
    setFont(Layout::font(9.75, true));

    for (int slot = 1; slot <= SlotCount; ++slot) {
        const int column = (slot - 1) % Columns;
        const int row = (slot - 1) / Columns;
        auto *button = new QPushButton(QStringLiteral("Command%1").arg(slot), this);
        button->setObjectName(button->text());
        button->setGeometry(Layout::rect(480 + 1320 * column, 360 + 480 * row, 1095, 375));
        button->setFont(Layout::defaultFont());
        m_buttons->addButton(button, slot);
    }
    connect(m_buttons, &QButtonGroup::idClicked, this, &LaunchBoard::slotClicked);
}

QAbstractButton *LaunchBoard::button(int slot) const
{
    return m_buttons->button(slot);
}

QString LaunchBoard::caption(int slot) const
{
    const QAbstractButton *b = button(slot);
    return b ? unescapeMnemonic(b->text()) : QString();
}

void LaunchBoard::setCaption(int slot, const QString &caption)
{
    if (QAbstractButton *b = button(slot))
        b->setText(escapeMnemonic(caption));
}

void LaunchBoard::refreshCaptions(const SlotList &names)
{
    const int captioned = std::min(names.count(), SlotCount);
    for (int position = 0; position < captioned; ++position)
        setCaption(position + 1, names.entry(position));
}
