#pragma once

#include <QAbstractListModel>
#include <QStringList>

/// The entries of one list, in the order appended. Read-only for views: every change goes
/// through the list operations so that no edit slips past them.
class EntryListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const QStringList &entries() const { return m_entries; }
    void append(const QStringList &texts);
    void remove(int row);
    void set(int row, const QString &text);
    void clear();
    /// Replaces count rows from row on with texts.
    void replace(int row, int count, const QStringList &texts);

private:
    QStringList m_entries;
};
