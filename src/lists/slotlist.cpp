#include "slotlist.h"

#include "entrylistmodel.h"

#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Makes every row exactly as tall as the view's viewport. The window scales the box with its
// height but its font by less, so rows of the font's own height would show the top of the next
// entry below the current one in a large window.
class FullHeightRows : public QStyledItemDelegate {
public:
    explicit FullHeightRows(QAbstractItemView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(1, m_view->viewport()->height()));
        return size;
    }

private:
    QAbstractItemView *m_view;
};

} // namespace

SlotList::SlotList(QWidget *parent)
    : QListView(parent)
    , m_model(new EntryListModel(this))
{
    setModel(m_model);
    setItemDelegate(new FullHeightRows(this));
    // Scrolled by whole entries, a resized box still shows the entry it showed.
    setVerticalScrollMode(ScrollPerItem);
    // A visible list without uniform sizes measures every row again on each append.
    setUniformItemSizes(true);
    // Laying out a long list in batches lets the window paint before the last row is placed.
    setLayoutMode(Batched);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SlotList::onSelectionChanged);
}

int SlotList::count() const
{
    return m_model->rowCount();
}

QString SlotList::entry(int position) const
{
    return position >= 0 && position < count() ? m_model->text(position) : QString();
}

QStringList SlotList::entries() const
{
    return m_model->texts(0, count());
}

bool SlotList::append(const QString &text)
{
    return append(QStringList{text}) == 1;
}

int SlotList::append(const QStringList &texts)
{
    const int room = MaxEntries - count();
    const QStringList accepted = texts.size() > room ? texts.first(room) : texts;
    QScopedValueRollback quiet(m_quiet, m_quiet + 1);
    const int position = count();
    m_model->append(accepted);
    if (!accepted.isEmpty())
        emit edited({position, {}, m_model->store().mid(position, accepted.size())});
    return int(accepted.size());
}

bool SlotList::remove(int position)
{
    if (position < 0 || position >= count())
        return false;
    const bool wasSelected = position == selection();
    QScopedValueRollback quiet(m_quiet, m_quiet + 1);
    const EntryStore removed = m_model->store().mid(position, 1);
    m_model->remove(position);
    // The view would pass the selection on to a neighbour; a removed selection leaves none.
    if (wasSelected)
        selectionModel()->clear();
    emit edited({position, {removed}, {}});
    return true;
}

void SlotList::removeAll()
{
    QScopedValueRollback quiet(m_quiet, m_quiet + 1);
    // Shared, not copied: once the model lets go, the edit holds the only reference.
    const EntryStore removed = m_model->store();
    m_model->clear();
    if (!removed.isEmpty())
        emit edited({0, removed, {}});
}

bool SlotList::setEntry(int position, const QString &text)
{
    if (position < 0 || position >= MaxEntries)
        return false;
    QScopedValueRollback quiet(m_quiet, m_quiet + 1);
    if (position < count()) {
        const EntryStore old = m_model->store().mid(position, 1);
        m_model->set(position, text);
        emit edited({position, old, m_model->store().mid(position, 1)});
    } else {
        const int first = count();
        QStringList padded(position - count(), QString());
        padded.append(text);
        m_model->append(padded);
        emit edited({first, {}, m_model->store().mid(first, padded.size())});
    }
    return true;
}

int SlotList::selection() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

bool SlotList::select(int position)
{
    if (position < 0 || position >= count())
        return false;
    {
        QScopedValueRollback quiet(m_quiet, m_quiet + 1);
        selectionModel()->setCurrentIndex(m_model->index(position),
                                          QItemSelectionModel::ClearAndSelect);
    }
    // Raised also when the entry was selected already: every successful select reports.
    emit selectionClicked();
    return true;
}

void SlotList::apply(const ListEdit &edit, bool forward)
{
    const EntryStore &gone = forward ? edit.before : edit.after;
    const EntryStore &back = forward ? edit.after : edit.before;
    QScopedValueRollback quiet(m_quiet, m_quiet + 1);
    m_model->replace(edit.position, int(gone.count()), back);
    emit edited(forward ? edit : ListEdit{edit.position, edit.after, edit.before});
}

void SlotList::restoreSelection(int position)
{
    if (position == selection())
        return;
    if (position >= 0 && select(position))
        return;
    QScopedValueRollback quiet(m_quiet, m_quiet + 1);
    selectionModel()->clear();
}

void SlotList::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    if (viewport()->height() != m_rowHeight) {
        m_rowHeight = viewport()->height();
        // The rows take the new height at the next layout; scrolled by entries, the box goes on
        // showing the same one.
        scheduleDelayedItemsLayout();
    }
}

void SlotList::updateGeometries()
{
    QListView::updateGeometries();
    // A layout in batches sets the scroll range to the rows placed so far, which pulls a
    // selection further down back to the last of them; the index box beside would then name
    // another entry than the one shown. Scrolled by entries, the value is the top row.
    const int selected = selection();
    if (selected >= 0 && selected <= verticalScrollBar()->maximum())
        verticalScrollBar()->setValue(selected);
}

void SlotList::onSelectionChanged()
{
    if (m_quiet == 0)
        emit selectionClicked();
}
