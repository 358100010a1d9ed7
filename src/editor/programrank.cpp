/*
 * Ranks each pair of rows by how their sort role text matches the current search, and leaves ties
 * to the base class's locale-aware order.
 */
#include "programrank.h"

NameMatch matchName(const QString &name, const QString &typed)
{
    if (typed.isEmpty())
        return NameMatch::Elsewhere;
    if (name.compare(typed, Qt::CaseInsensitive) == 0)
        return NameMatch::Exact;
    bool inside = false;
    // Later finds can still rank higher: "edit" in "gedit editor" is first inside a word, at 1,
    // then starts one, at 6.
    for (qsizetype at = name.indexOf(typed, 0, Qt::CaseInsensitive); at >= 0;
         at = name.indexOf(typed, at + 1, Qt::CaseInsensitive)) {
        // A word starts after anything that is not a letter or a digit.
        if (at == 0 || !name.at(at - 1).isLetterOrNumber())
            return NameMatch::WordStart;
        inside = true;
    }
    return inside ? NameMatch::Inside : NameMatch::Elsewhere;
}

RankedPrograms::RankedPrograms(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setSortLocaleAware(true);
}

void RankedPrograms::search(const QString &typed)
{
    // Set before the filter changes, because rows that come back are placed by lessThan, which
    // reads it.
    m_typed = typed;
    setFilterFixedString(typed);
    // The base class cannot know that the order depends on m_typed, so the sort is redone
    // explicitly.
    invalidate();
}

bool RankedPrograms::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const NameMatch leftMatch = matchName(left.data(sortRole()).toString(), m_typed);
    const NameMatch rightMatch = matchName(right.data(sortRole()).toString(), m_typed);
    if (leftMatch != rightMatch)
        return leftMatch < rightMatch;
    return QSortFilterProxyModel::lessThan(left, right);
}
