#include "entrylistmodel.h"

#include "displaytext.h"

#include <algorithm>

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

void EntryListModel::replace(int row, int count, const QStringList &texts)
{
    if (count == 1 && texts.size() == 1) {
        set(row, texts.first());
        return;
    }
    if (count > 0) {
        if (row == 0 && count == m_entries.size()) {
            clear();
        } else {
            beginRemoveRows({}, row, row + count - 1);
            m_entries.remove(row, count);
            endRemoveRows();
        }
    }
    if (texts.isEmpty())
        return;
    if (row == m_entries.size()) {
        append(texts);
        return;
    }
    beginInsertRows({}, row, row + int(texts.size()) - 1);
    // One move of the later entries, however many come in.
    m_entries.insert(row, texts.size(), QString());
    std::copy(texts.cbegin(), texts.cend(), m_entries.begin() + row);
    endInsertRows();
}
