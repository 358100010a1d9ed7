#pragma once

#include "entrystore.h"

#include <QAbstractListModel>

/// The entries of one list, in the order appended, kept packed: a row is decoded only when it
/// is shown or asked for. Read-only for views: every change goes through the list operations so
/// that no edit slips past them.
class EntryListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    int count() const { return int(m_entries.count()); }
    /// The entry at row, which must be one the list has.
    QString text(int row) const { return m_entries.text(row); }
    /// count entries from row on.
    QStringList texts(int row, int count) const { return m_entries.texts(row, count); }
    const EntryStore &store() const { return m_entries; }

    void append(const QStringList &texts);
    void remove(int row);
    void set(int row, const QString &text);
    void clear();
    /// Replaces count rows from row on with texts.
    void replace(int row, int count, const EntryStore &texts);

private:
    EntryStore m_entries;
};
