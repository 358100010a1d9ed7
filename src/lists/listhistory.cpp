/*
 * Records the edits of two lists as steps and moves back and forth through them. An edit goes into
 * the open step, which comes from a named Step scope, a background read or, for an edit outside
 * both, record() itself. Closing the step compares selections and captions with those at its start
 * and keeps the differences. Of the closed steps in m_steps, those before m_done can be undone and
 * those from it on redone. While one is applied, m_applying keeps the lists' own reports out of
 * the record.
 */
#include "listhistory.h"

#include "captionkeeper.h"
#include "slotlist.h"

#include <QTimer>
#include <QUndoCommand>

#include <algorithm>
#include <array>

namespace {

// What a kept caption costs in memory besides its characters: the text's header.
constexpr qint64 EntryOverhead = 40;

// An empty store counts as nothing here, though memoryUse() would still report the size of the
// object.
qint64 bytesOf(const EntryStore &entries)
{
    return entries.isEmpty() ? 0 : entries.memoryUse();
}

// One edit of one list, applied backward or forward. It is recorded after the fact and held by a
// ListStep, not pushed on a QUndoStack, which would run redo() at once.
class ListEditCommand : public QUndoCommand {
public:
    ListEditCommand(SlotList *list, ListEdit edit)
        : m_list(list)
        , m_edit(std::move(edit))
    {}
    void undo() override { m_list->apply(m_edit, false); }
    void redo() override { m_list->apply(m_edit, true); }
    qint64 bytes() const { return 64 + bytesOf(m_edit.before) + bytesOf(m_edit.after); }
    const ListEdit &edit() const { return m_edit; }

private:
    SlotList *m_list;
    ListEdit m_edit;
};

} // namespace

// The selections and captions around a step: what undo and redo put back.
struct ListHistory::State {
    int names = -1;
    int launches = -1;
    // The slot of the page's first button: captions are kept by slot, not by place, so that
    // a step taken on one page is put back on that page's slots whichever page is shown.
    int first = 1;
    std::array<QString, CaptionKeeper::PageSize> captions;
};

/// One step of the history: the list edits and actions recorded in it, in order, and the
/// selections and captions that changed across it.
class ListStep : public QUndoCommand {
public:
    struct Caption {
        int slot;
        QString before;
        QString after;
    };

    ListStep(const QString &text, quint64 id, bool kept)
        : m_id(id)
        , m_kept(kept)
    {
        setText(text);
    }

    quint64 serial() const { return m_id; }
    bool kept() const { return m_kept; }
    bool isEmpty() const
    {
        // Until finish() fills them, both selections are zeros and no captions are kept, so an
        // open step counts as empty until a part is added.
        return m_parts.empty() && m_captions.empty() && m_selections[0] == m_selections[1];
    }
    qint64 bytes() const { return m_bytes; }

    void add(std::unique_ptr<QUndoCommand> part, qint64 bytes)
    {
        m_parts.push_back(std::move(part));
        m_bytes += bytes;
    }

    // Selections and captions from before the step (start) and after it (end).
    ListHistory::State &start() { return m_start; }
    void finish(const ListHistory::State &end)
    {
        m_selections = {std::array{m_start.names, m_start.launches},
                        std::array{end.names, end.launches}};
        for (int place = 1; place <= CaptionKeeper::PageSize; ++place) {
            const QString &before = m_start.captions[place - 1];
            const QString &after = end.captions[place - 1];
            if (before != after) {
                // On a page starting at slot 89, place 3 is slot 91.
                m_captions.push_back({m_start.first + place - 1, before, after});
                // Two bytes a UTF-16 unit: going from 2 to 4 characters costs 80 + 12 = 92.
                m_bytes += 2 * EntryOverhead + (before.size() + after.size()) * 2;
            }
        }
        // Lets go of the start captions, the differences being kept. This also resets first, so
        // close() has to read it before calling finish().
        m_start = {};
    }

    void undo() override
    {
        // Last part first: each edit fits the list as the parts before it left it.
        for (auto part = m_parts.rbegin(); part != m_parts.rend(); ++part)
            (*part)->undo();
        restore(false);
    }
    void redo() override
    {
        for (const auto &part : m_parts)
            part->redo();
        restore(true);
    }

    void restore(bool forward) const;
    void forEachEntry(const std::function<void(const QString &)> &visit) const
    {
        for (const auto &part : m_parts) {
            if (const auto *edit = dynamic_cast<const ListEditCommand *>(part.get())) {
                for (const EntryStore *entries : {&edit->edit().before, &edit->edit().after})
                    for (qsizetype row = 0; row < entries->count(); ++row)
                        visit(entries->text(row));
            }
        }
    }

    SlotList *names = nullptr;
    SlotList *launches = nullptr;
    CaptionKeeper *captions = nullptr;

private:
    quint64 m_id;
    bool m_kept;
    std::vector<std::unique_ptr<QUndoCommand>> m_parts;
    std::vector<Caption> m_captions;
    std::array<std::array<int, 2>, 2> m_selections{};
    ListHistory::State m_start;
    qint64 m_bytes = 128;
};

void ListStep::restore(bool forward) const
{
    for (const Caption &caption : m_captions)
        captions->setCaption(caption.slot, forward ? caption.after : caption.before);
    const auto &selections = m_selections[forward ? 1 : 0];
    names->restoreSelection(selections[0]);
    launches->restoreSelection(selections[1]);
}

ListHistory::ListHistory(SlotList *names, SlotList *launches, CaptionKeeper *captions,
                         QObject *parent)
    : QObject(parent)
    , m_names(names)
    , m_launches(launches)
    , m_captions(captions)
{
    for (SlotList *list : {names, launches}) {
        list->setHistory(this);
        connect(list, &SlotList::edited, this,
                [this, list](const ListEdit &edit) { record(list, edit); });
    }
}

ListHistory::~ListHistory()
{
    // The lists hold a plain pointer back: they know nothing of what records them.
    for (SlotList *list : {m_names.data(), m_launches.data()})
        if (list && list->history() == this)
            list->setHistory(nullptr);
}

// A null list, or one without a history, makes a scope that does nothing.
ListHistory::Step::Step(SlotList *list, const QString &text)
    : Step(list ? list->history() : nullptr, text)
{}

ListHistory::Step::Step(ListHistory *history, const QString &text)
    : m_history(history)
{
    if (m_history)
        m_history->begin(text);
}

ListHistory::Step::~Step()
{
    if (m_history)
        m_history->end();
}

// Reads the page starting at first, or the shown page when first is 0. close() passes the step's
// own first slot, so both sides compare the same slots even if the page was turned meanwhile.
void ListHistory::takeState(State &state, int first) const
{
    state.names = m_names->selection();
    state.launches = m_launches->selection();
    state.first = first > 0 ? first : m_captions->firstShownSlot();
    for (int place = 1; place <= CaptionKeeper::PageSize; ++place)
        state.captions[place - 1] = m_captions->caption(state.first + place - 1);
}

void ListHistory::open(const QString &text, bool kept)
{
    m_open = std::make_unique<ListStep>(text, m_nextId++, kept);
    m_open->names = m_names;
    m_open->launches = m_launches;
    m_open->captions = m_captions;
    takeState(m_open->start());
}

void ListHistory::close()
{
    if (!m_open)
        return;
    // Taken out of m_open first, so that listeners to changed() find no open step.
    std::unique_ptr<ListStep> step = std::move(m_open);
    m_implicit = false;
    State end;
    takeState(end, step->start().first);
    step->finish(end);
    // A step dropped here leaves the undone steps alone: an empty one does not cost the redo.
    if (!step->kept() || step->isEmpty()) {
        // Undo and redo may have waited for the step.
        emit changed();
        return;
    }
    // A new step makes what was undone unreachable.
    while (m_steps.size() > m_done) {
        // With five steps and m_done at 3, the last two go; the new step becomes the fourth and
        // m_done 4.
        m_bytes -= m_steps.back()->bytes();
        m_steps.pop_back();
    }
    m_bytes += step->bytes();
    m_steps.push_back(std::move(step));
    m_done = m_steps.size();
    trim();
    emit changed();
}

// The timer may fire after the step was closed by undo(), redo() or a named step; m_implicit is
// then off, unless another edit has opened a new one.
void ListHistory::closeImplicit()
{
    if (m_implicit && m_depth == 0 && !m_background)
        close();
}

void ListHistory::trim()
{
    // The newest step stays whatever it costs: the last edit can always be undone.
    size_t drop = 0;
    qint64 bytes = m_bytes;
    while (m_steps.size() - drop > 1 &&
           (m_steps.size() - drop > size_t(MaxSteps) || bytes > MaxBytes)) {
        bytes -= m_steps[drop]->bytes();
        ++drop;
    }
    if (drop == 0)
        return;
    m_steps.erase(m_steps.begin(), m_steps.begin() + qsizetype(drop));
    // Stays at 1 or more: close() has just set m_done to the number of steps, and at least one is
    // left.
    m_done -= drop;
    m_bytes = bytes;
}

void ListHistory::begin(const QString &text)
{
    if (m_depth++ > 0)
        return;
    // An edit of its own or a read's edits so far end before the named step.
    if (m_open)
        close();
    open(text, true);
}

void ListHistory::end()
{
    if (m_depth == 0 || --m_depth > 0)
        return;
    close();
    // A read still under way goes on in a new step of the same text, so one read can end up as
    // several steps.
    if (m_background)
        open(m_backgroundText, !m_backgroundText.isEmpty());
}

void ListHistory::beginBackground(const QString &text)
{
    m_background = true;
    m_backgroundText = text;
    // Inside a named step the read's edits join that step; end() opens the read's own afterwards.
    if (m_depth > 0)
        return;
    if (m_open)
        close();
    open(text, !text.isEmpty());
    emit changed();
}

void ListHistory::endBackground()
{
    if (!m_background)
        return;
    m_background = false;
    // Otherwise the named step runs on, and its end() opens nothing more.
    if (m_depth == 0)
        close();
    emit changed();
}

void ListHistory::record(SlotList *list, const ListEdit &edit)
{
    if (m_applying)
        return;
    if (!m_open) {
        open(tr("Edit"), true);
        m_implicit = true;
        QTimer::singleShot(0, this, &ListHistory::closeImplicit);
    }
    // A step that is not kept (the read at start-up) would hold every entry read until it
    // ends, only to drop them.
    if (!m_open->kept())
        return;
    auto command = std::make_unique<ListEditCommand>(list, edit);
    // Read before the move, which leaves command null.
    const qint64 bytes = command->bytes();
    m_open->add(std::move(command), bytes);
    // Only such a step can be undone while still open; the others keep the history busy and report
    // when they close.
    if (m_implicit)
        emit changed();
}

void ListHistory::addAction(std::unique_ptr<QUndoCommand> action, qint64 bytes)
{
    if (!m_open || m_applying)
        return;
    m_open->add(std::move(action), bytes);
}

bool ListHistory::isBusy() const
{
    return m_background || m_applying || m_depth > 0;
}

bool ListHistory::canUndo() const
{
    return !isBusy() && (m_done > 0 || (m_implicit && m_open && !m_open->isEmpty()));
}

bool ListHistory::canRedo() const
{
    // An open edit will cut off the undone steps when it closes, so redo is off already.
    return !isBusy() && m_done < m_steps.size() && !(m_implicit && m_open);
}

QString ListHistory::undoText() const
{
    if (m_implicit && m_open)
        return m_open->text();
    return m_done > 0 ? m_steps[m_done - 1]->text() : QString();
}

QString ListHistory::redoText() const
{
    return m_done < m_steps.size() ? m_steps[m_done]->text() : QString();
}

quint64 ListHistory::undoId() const
{
    if (m_implicit && m_open)
        return m_open->serial();
    return m_done > 0 ? m_steps[m_done - 1]->serial() : 0;
}

void ListHistory::undo()
{
    closeImplicit();
    if (!canUndo())
        return;
    // Switched off again before the signals go out: a listener asking canUndo() would otherwise
    // find the history busy.
    m_applying = true;
    m_steps[m_done - 1]->undo();
    --m_done;
    m_applying = false;
    emit applied(false);
    emit changed();
}

void ListHistory::redo()
{
    closeImplicit();
    if (!canRedo())
        return;
    m_applying = true;
    m_steps[m_done]->redo();
    ++m_done;
    m_applying = false;
    emit applied(true);
    emit changed();
}

void ListHistory::forEachEntry(const std::function<void(const QString &)> &visit) const
{
    for (const auto &step : m_steps)
        step->forEachEntry(visit);
    if (m_open)
        m_open->forEachEntry(visit);
}

void ListHistory::clear()
{
    // An open step is not touched and becomes the first one if it is kept on closing.
    m_steps.clear();
    m_done = 0;
    m_bytes = 0;
    emit changed();
}
