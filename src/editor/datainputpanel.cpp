/*
 * Lets the user edit either of two slot lists through one entry box, a set of buttons and two
 * options. The option checked at the time of the action decides which list is edited; no separate
 * record of the choice is kept. An action that changes a list first asks whether the list files
 * are still being read, then opens a history step, then calls the list. Copying an entry into the
 * box changes no list, so it skips both.
 */
#include "datainputpanel.h"

#include "launchfeedback.h"
#include "layout.h"
#include "listhistory.h"
#include "onelinevalidator.h"
#include "programdrop.h"
#include "slotlist.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <limits>

using Layout::place;

DataInputPanel::DataInputPanel(SlotList *names, SlotList *launches, QWidget *parent)
    : QGroupBox(tr("Data Input"), parent)
    , m_names(names)
    , m_launches(launches)
    , m_heading(place<QLabel>(this, "Label1", {360, 240, 4935, 255}, 8.25, true))
    , m_entry(place<QLineEdit>(this, "Text13", {360, 480, 4935, 315}, 9.75, true))
    , m_add(place<QPushButton>(this, "Command89", {360, 960, 975, 300}, 8.25, true))
    , m_delete(place<QPushButton>(this, "Command90", {1440, 960, 975, 300}, 8.25, true))
    , m_edit(place<QPushButton>(this, "Command91", {2520, 960, 975, 300}, 8.25, true))
    , m_clear(place<QPushButton>(this, "Command92", {360, 1320, 975, 300}, 8.25, true))
    , m_clearAll(place<QPushButton>(this, "Command93", {1440, 1320, 975, 300}, 8.25, true))
    , m_rev(place<QPushButton>(this, "Command94", {2520, 1320, 975, 300}, 8.25, true))
    , m_namesOption(place<QRadioButton>(this, "Option1", {3720, 960, 1575, 195}, 8.25, true))
    , m_launchesOption(place<QRadioButton>(this, "Option2", {3720, 1320, 1575, 195}, 8.25, true))
{
    setObjectName(QStringLiteral("Frame2"));
    setGeometry(Layout::rect(240, 6000, 5655, 1815));
    setFont(Layout::font(9.75, true));

    m_heading->setText(tr("Button Name"));
    // Set from the top, as a heading is: a small window leaves its line no room to spare
    // above the control it names.
    m_heading->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Command lines can be long; the box sets no limit of its own.
    m_entry->setMaxLength(std::numeric_limits<int>::max());
    m_add->setText(tr("Add"));
    m_delete->setText(tr("Delete"));
    m_edit->setText(tr("Edit"));
    m_clear->setText(tr("Clear"));
    m_clearAll->setText(tr("Clear All"));
    m_rev->setText(tr("Rev"));
    m_namesOption->setText(tr("Button Names"));
    m_launchesOption->setText(tr("Launch Path"));
    // setChecked() does not emit clicked, so the handlers that change the captions do not run
    // here; the heading set above has to match this option by itself.
    m_namesOption->setChecked(true);
    // Screen readers say what each button does; the entry box is named by its heading.
    m_heading->setBuddy(m_entry);
    // setCaptions() keeps this name equal to the heading whenever an option is clicked.
    m_entry->setAccessibleName(m_heading->text());
    m_add->setAccessibleDescription(
        tr("Adds the entry box's text as the last entry of the chosen list"));
    m_delete->setAccessibleDescription(tr("Removes the selected entry of the chosen list"));
    m_edit->setAccessibleDescription(
        tr("Copies the selected entry of the chosen list into the entry box"));
    m_clear->setAccessibleDescription(tr("Does nothing"));
    m_clearAll->setAccessibleDescription(tr("Removes every entry of the chosen list"));
    m_rev->setAccessibleDescription(tr("Does nothing"));

    // The field is passed as a function, so the option is looked up at each call and not fixed at
    // construction.
    new ProgramDrop(m_entry, [this] {
        return m_namesOption->isChecked() ? ProgramDrop::Field::Name
                                          : ProgramDrop::Field::LaunchString;
    });

    connect(m_add, &QPushButton::clicked, this, &DataInputPanel::add);
    m_entry->setValidator(new OneLineValidator(m_entry));
    // Enter adds as the button does; a refusal points at the box the user is in.
    connect(m_entry, &QLineEdit::returnPressed, this, [this] {
        // add() would show its refusal at the Add button, so the check is made here first with the
        // entry box. When it passes, the same check inside add() passes too.
        if (!refusedDuringRead(m_entry))
            add();
    });
    connect(m_delete, &QPushButton::clicked, this, &DataInputPanel::deleteSelected);
    connect(m_edit, &QPushButton::clicked, this, &DataInputPanel::edit);
    connect(m_clearAll, &QPushButton::clicked, this, &DataInputPanel::clearAll);
    // clicked comes only from the option used, while toggled would come from both options as one
    // goes off and the other on.
    connect(m_namesOption, &QRadioButton::clicked, this,
            [this] { setCaptions(tr("Button Name")); });
    connect(m_launchesOption, &QRadioButton::clicked, this,
            [this] { setCaptions(tr("Program Path")); });
}

QList<QWidget *> DataInputPanel::tabOrder() const
{
    return {m_entry,    m_add, m_delete,      m_edit,          m_clear,
            m_clearAll, m_rev, m_namesOption, m_launchesOption};
}

// Null when neither option is checked; callers test the result before they use it.
SlotList *DataInputPanel::target() const
{
    if (m_namesOption->isChecked())
        return m_names;
    if (m_launchesOption->isChecked())
        return m_launches;
    return nullptr;
}

void DataInputPanel::setListsReading(bool reading)
{
    // Nothing is disabled: the entry box and Edit work on during a read, and the changing actions
    // ask for this flag when used.
    m_reading = reading;
}

bool DataInputPanel::refusedDuringRead(QWidget *control)
{
    if (!m_reading)
        return false;
    // Made at the first refusal and used again after it. The QPointer turns null if the object is
    // destroyed, and the next refusal then makes a new one.
    if (!m_feedback)
        m_feedback = new LaunchFeedback(window());
    m_feedback->showAt(control,
                       tr("The lists are still being read. Try again when the read has ended."));
    return true;
}

void DataInputPanel::add()
{
    if (refusedDuringRead(m_add))
        return;
    SlotList *list = target();
    // The step is a local opened before the change, so it lives until the list has been changed
    // and the function returns.
    ListHistory::Step step(list, list == m_names ? tr("Add Name") : tr("Add Launch String"));
    if (list && list->append(m_entry->text()))
        m_entry->clear();
}

void DataInputPanel::deleteSelected()
{
    if (refusedDuringRead(m_delete))
        return;
    SlotList *list = target();
    ListHistory::Step step(list, list == m_names ? tr("Delete Name") : tr("Delete Launch String"));
    if (list)
        list->remove(list->selection());
}

void DataInputPanel::edit()
{
    // The entry stays in the list: pressing Add afterwards appends the edited text as a further
    // entry and does not replace the selected one.
    SlotList *list = target();
    if (list && list->selection() >= 0)
        m_entry->setText(list->entry(list->selection()));
}

void DataInputPanel::clearAll()
{
    if (refusedDuringRead(m_clearAll))
        return;
    // Only the chosen list is emptied; the other one keeps its entries.
    SlotList *list = target();
    ListHistory::Step step(list, list == m_names ? tr("Clear All Names")
                                                 : tr("Clear All Launch Strings"));
    if (list)
        list->removeAll();
}

void DataInputPanel::setCaptions(const QString &caption)
{
    // The panel's first title, Data Input, lasts until an option is clicked; choosing the names
    // again gives Button Name.
    setTitle(caption);
    m_heading->setText(caption);
    m_entry->setAccessibleName(caption);
}
