#include "sloteditor.h"

#include "buttoneditor.h"
#include "launchboard.h"
#include "launchfeedback.h"
#include "listhistory.h"
#include "programdrop.h"
#include "slotlist.h"

#include <QAbstractButton>

namespace {

// Exchanges two positions of list; one that the list lacks counts as an empty entry, and the
// list is filled up to hold both. A list that has neither stays as it is.
void swapEntries(SlotList *list, int position, int otherPosition)
{
    if (position >= list->count() && otherPosition >= list->count())
        return;
    const QString entry = list->entry(position);
    list->setEntry(position, list->entry(otherPosition));
    list->setEntry(otherPosition, entry);
}

} // namespace

SlotEditor::SlotEditor(LaunchBoard *board, SlotList *names, SlotList *launches, QObject *parent)
    : QObject(parent)
    , m_board(board)
    , m_names(names)
    , m_launches(launches)
{
    // A drop goes to the slot the button stands for when it lands.
    for (int place = 1; place <= LaunchBoard::SlotCount; ++place) {
        ProgramDrop::forSlot(board->button(place), [this, place](const ProgramChoice &program) {
            const int slot = m_board->slotAt(place);
            ListHistory::Step step(m_names, tr("Drop on Button %1").arg(slot));
            setSlot(slot, program.name, program.launchString);
        });
    }
}

void SlotEditor::setListsReading(bool reading)
{
    m_reading = reading;
}

bool SlotEditor::refusedDuringRead(int slot, int otherSlot)
{
    const int reached = qMin(m_names->count(), m_launches->count());
    if (!m_reading || qMax(slot, otherSlot) <= reached)
        return false;
    if (!m_feedback)
        m_feedback = new LaunchFeedback(m_board->window());
    QWidget *button = m_board->buttonFor(slot);
    m_feedback->showAt(button ? button : m_board,
                       tr("The lists are still being read. Try again when the read has ended."));
    return true;
}

void SlotEditor::setSlot(int slot, const QString &name, const QString &launchString)
{
    if (refusedDuringRead(slot))
        return;
    // A button's own entry file that the old launch string names stays: undo may bring it back,
    // and saved lists may still name it.
    m_names->setEntry(slot - 1, name);
    m_launches->setEntry(slot - 1, launchString);
    m_board->setCaption(slot, name);
}

void SlotEditor::edit(int slot)
{
    auto *editor = new ButtonEditor(slot, m_names->entry(slot - 1), m_launches->entry(slot - 1),
                                    m_board->window());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setCatalog(m_catalog);
    connect(editor, &QDialog::accepted, this, [this, editor] {
        ListHistory::Step step(m_names, tr("Edit Button %1").arg(editor->slot()));
        setSlot(editor->slot(), editor->name(), editor->launchString());
    });
    editor->open();
}

void SlotEditor::empty(int slot)
{
    ListHistory::Step step(m_names, tr("Empty Button %1").arg(slot));
    setSlot(slot, QString(), QString());
}

bool SlotEditor::isEmpty(int slot) const
{
    // An entry a list lacks reads as empty; the caption counts, since a slot past the lists'
    // ends still shows one until emptied.
    return m_names->entry(slot - 1).isEmpty() && m_launches->entry(slot - 1).isEmpty() &&
           m_board->caption(slot).isEmpty();
}

void SlotEditor::swap(int slot, int otherSlot)
{
    if (slot == otherSlot || refusedDuringRead(slot, otherSlot))
        return;
    ListHistory::Step step(m_names, tr("Swap Buttons %1 and %2").arg(slot).arg(otherSlot));
    // Captions are copies made at the last refresh; a slot without a name keeps the caption it
    // showed, so that the two buttons still trade what they show.
    const QString caption = m_board->caption(slot);
    const QString otherCaption = m_board->caption(otherSlot);
    swapEntries(m_names, slot - 1, otherSlot - 1);
    swapEntries(m_launches, slot - 1, otherSlot - 1);
    const bool named = slot - 1 < m_names->count() && otherSlot - 1 < m_names->count();
    m_board->setCaption(slot, named ? m_names->entry(slot - 1) : otherCaption);
    m_board->setCaption(otherSlot, named ? m_names->entry(otherSlot - 1) : caption);
}
