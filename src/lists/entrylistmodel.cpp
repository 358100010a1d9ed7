/*
 * Hands the packed entries of one list to Qt's item views and announces each change to them as
 * rows inserted, rows removed, data changed or a reset. For inserts, removals and resets the store
 * changes between the begin and end calls, because rowCount() reads it directly and must agree
 * with what the views were told.
 */
#include "entrylistmodel.h"

#include "displaytext.h"

int EntryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant EntryListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // A row shows a bounded prefix; the entry itself stays whole.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return DisplayText::bounded(m_entries.head(index.row(), DisplayText::MaxChars + 1));
    return {};
}

void EntryListModel::append(const QStringList &texts)
{
    if (texts.isEmpty())
        return;
    const int first = count();
    // Both ends count: three texts added to five rows announce rows 5 to 7.
    beginInsertRows({}, first, first + int(texts.size()) - 1);
    m_entries.append(texts);
    endInsertRows();
}

void EntryListModel::remove(int row)
{
    beginRemoveRows({}, row, row);
    m_entries.remove(row);
    endRemoveRows();
}

void EntryListModel::set(int row, const QString &text)
{
    m_entries.set(row, text);
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
}

void EntryListModel::clear()
{
    beginResetModel();
    m_entries.clear();
    endResetModel();
}

void EntryListModel::replace(int row, int count, const EntryStore &texts)
{
    // One entry for one is a change in place, so indexes and selections on the row survive.
    if (count == 1 && texts.count() == 1) {
        m_entries.replace(row, 1, texts);
        const QModelIndex changed = index(row);
        emit dataChanged(changed, changed);
        return;
    }
    if (count > 0) {
        if (row == 0 && count == this->count()) {
            clear();
        } else {
            // Two rows at 4 are announced as 4 to 5.
            beginRemoveRows({}, row, row + count - 1);
            m_entries.remove(row, count);
            endRemoveRows();
        }
    }
    if (texts.isEmpty())
        return;
    beginInsertRows({}, row, row + int(texts.count()) - 1);
    // One move of the later entries, however many come in.
    m_entries.replace(row, 0, texts);
    endInsertRows();
}
