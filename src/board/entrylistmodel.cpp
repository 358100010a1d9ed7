/*
 * Holds the entries as a flat list for a view, announcing each change through the model's signals
 * so that attached views stay in step.
 */
#include "entrylistmodel.h"

#include "displaytext.h"

int EntryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant EntryListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // A row shows a bounded prefix; the entry itself stays whole.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return DisplayText::bounded(m_entries.at(index.row()));
    return {};
}

void EntryListModel::append(const QStringList &texts)
{
    if (texts.isEmpty())
        return;
    const int first = int(m_entries.size());
    // Both ends of the range are inclusive: two texts added to three rows give 3 to 4. No texts
    // would give an end before the start, hence the early return.
    beginInsertRows({}, first, first + int(texts.size()) - 1);
    m_entries.append(texts);
    endInsertRows();
}

void EntryListModel::remove(int row)
{
    beginRemoveRows({}, row, row);
    m_entries.removeAt(row);
    endRemoveRows();
}

// The row must exist: neither this nor remove() checks it.
void EntryListModel::set(int row, const QString &text)
{
    m_entries[row] = text;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
}

void EntryListModel::clear()
{
    beginResetModel();
    m_entries.clear();
    endResetModel();
}
