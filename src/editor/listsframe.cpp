#include "listsframe.h"

#include "layout.h"
#include "slotlist.h"

#include <QLabel>
#include <QLineEdit>

using Layout::place;

ListsFrame::ListsFrame(QWidget *parent)
    : QGroupBox(tr("Data Specificatios"), parent)
    , m_namesHeading(place<QLabel>(this, "Label15", {240, 240, 4455, 255}, 9.75, true))
    , m_names(place<SlotList>(this, "List1", {240, 480, 4455, 300}, 9.75, true))
    , m_namesIndex(place<QLineEdit>(this, "Text1", {4920, 480, 495, 285}, 8.25, true))
    , m_launchesHeading(place<QLabel>(this, "Label16", {240, 840, 4455, 255}, 9.75, true))
    , m_launches(place<SlotList>(this, "List2", {240, 1080, 4455, 300}, 9.75, true))
    , m_launchesIndex(place<QLineEdit>(this, "Text2", {4920, 1080, 495, 285}, 8.25, true))
{
    setObjectName(QStringLiteral("Frame3"));
    setGeometry(Layout::rect(6000, 6000, 5655, 1815));
    setFont(Layout::font(9.75, true));

    m_namesHeading->setText(tr("Button Names"));
    // Set from the top, as a heading is: a small window leaves its line no room to spare
    // above the control it names.
    m_namesHeading->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_launchesHeading->setText(tr("Program Launch String"));
    m_launchesHeading->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_namesIndex->setAlignment(Qt::AlignCenter);
    m_launchesIndex->setAlignment(Qt::AlignCenter);
    // Screen readers name each control by the heading above it, and the index boxes by what
    // they show.
    m_namesHeading->setBuddy(m_names);
    m_launchesHeading->setBuddy(m_launches);
    m_names->setAccessibleName(m_namesHeading->text());
    m_launches->setAccessibleName(m_launchesHeading->text());
    m_namesIndex->setAccessibleName(tr("Position in %1").arg(m_namesHeading->text()));
    m_launchesIndex->setAccessibleName(tr("Position in %1").arg(m_launchesHeading->text()));

    // Each index box follows its list's selection; "0" stands for none.
    const auto follow = [this](SlotList *list, QLineEdit *index) {
        connect(list, &SlotList::selectionClicked, this,
                [list, index] { index->setText(QString::number(list->selection() + 1)); });
    };
    follow(m_names, m_namesIndex);
    follow(m_launches, m_launchesIndex);
}
