#include "datainputpanel.h"

#include "layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using Layout::place;

DataInputPanel::DataInputPanel(QWidget *parent)
    : QGroupBox(tr("Data Input"), parent)
    , m_heading(place<QLabel>(this, "Label1", {360, 240, 4935, 255}, 8.25, true))
    , m_entry(place<QLineEdit>(this, "Text13", {360, 480, 4935, 315}, 9.75, true))
    , m_add(place<QPushButton>(this, "Command89", {360, 960, 975, 300}, 8.25, true))
    , m_delete(place<QPushButton>(this, "Command90", {1440, 960, 975, 300}, 8.25, true))
    , m_edit(place<QPushButton>(this, "Command91", {2520, 960, 975, 300}, 8.25, true))
    , m_clear(place<QPushButton>(this, "Command92", {360, 1320, 975, 300}, 8.25, true))
    , m_clearAll(place<QPushButton>(this, "Command93", {1440, 1320, 975, 300}, 8.25, true))
    , m_rev(place<QPushButton>(this, "Command94", {2520, 1320, 975, 300}, 8.25, true))
    , m_names(place<QRadioButton>(this, "Option1", {3720, 960, 1575, 195}, 8.25, true))
    , m_launches(place<QRadioButton>(this, "Option2", {3720, 1320, 1575, 195}, 8.25, true))
{
    setObjectName(QStringLiteral("Frame2"));
    setGeometry(Layout::rect(240, 6000, 5655, 1815));
    setFont(Layout::font(9.75, true));

    m_heading->setText(tr("Button Name"));
    m_heading->setAlignment(Qt::AlignCenter);
    m_add->setText(tr("Add"));
    m_delete->setText(tr("Delete"));
    m_edit->setText(tr("Edit"));
    m_clear->setText(tr("Clear"));
    m_clearAll->setText(tr("Clear All"));
    m_rev->setText(tr("Rev"));
    m_names->setText(tr("Button Names"));
    m_launches->setText(tr("Launch Path"));
    m_names->setChecked(true);
}
