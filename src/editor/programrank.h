#pragma once

#include <QSortFilterProxyModel>
#include <QString>

/// How well a program's shown name matches a search: the lower, the better.
enum class NameMatch { Exact, WordStart, Inside, Elsewhere };

/// How name matches typed, letter case aside: the whole name, the start of one of its words,
/// somewhere inside it, or not at all (the program was found by something else, such as its
/// command).
NameMatch matchName(const QString &name, const QString &typed);

/// The programs that match the search box, best match first, then by name.
class RankedPrograms : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit RankedPrograms(QObject *parent = nullptr);

    /// Filters by typed as the filter role holds it, and ranks by the shown names.
    void search(const QString &typed);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    QString m_typed;
};
