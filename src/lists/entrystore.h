#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

/// The entries of one list packed end to end in one buffer, with where each ends: an entry of
/// Latin-1 characters alone takes a byte a character, any other is kept in UTF-8 (or as it
/// stands when it holds half a surrogate pair, which UTF-8 cannot carry). Only the entries read
/// are decoded. Copies share the buffer until one of them changes.
class EntryStore {
public:
    EntryStore() = default;
    explicit EntryStore(const QStringList &texts);

    qsizetype count() const { return m_ends.size(); }
    bool isEmpty() const { return m_ends.isEmpty(); }

    /// The entry at row, which must be one the store has.
    QString text(qsizetype row) const;
    /// The first length characters of the entry at row, or all of it when it is shorter or
    /// length is negative; only they are decoded.
    QString head(qsizetype row, qsizetype length) const;
    /// count entries from row on.
    QStringList texts(qsizetype row, qsizetype count) const;
    QStringList texts() const { return texts(0, count()); }
    /// Whether the entry at row is kept as Latin-1, a byte a character.
    bool isLatin1(qsizetype row) const;
    /// The entry at row as kept when isLatin1(row); valid until the store changes.
    QLatin1String latin1(qsizetype row) const;

    void append(const QString &text);
    void append(const QStringList &texts);
    void append(const EntryStore &other);
    void set(qsizetype row, const QString &text);
    void remove(qsizetype row, qsizetype count = 1);
    void clear();
    /// Replaces count entries from row on with texts.
    void replace(qsizetype row, qsizetype count, const QStringList &texts);
    void replace(qsizetype row, qsizetype count, const EntryStore &texts);
    /// count entries from row on, as a store of their own.
    EntryStore mid(qsizetype row, qsizetype count) const;

    /// The bytes the store holds on the heap, room set aside included.
    qint64 memoryUse() const;
    /// Lets go of room set aside for entries to come.
    void squeeze();

    friend bool operator==(const EntryStore &a, const EntryStore &b);
    friend bool operator!=(const EntryStore &a, const EntryStore &b) { return !(a == b); }

private:
    qsizetype begin(qsizetype row) const { return row == 0 ? 0 : m_ends.at(row - 1); }
    // Replaces the bytes of count entries from row on with bytes, the entries' ends with ends
    // (counted from row's beginning) and their kinds with kinds.
    void splice(qsizetype row, qsizetype count, QByteArrayView bytes, const QList<qint64> &ends,
                QByteArrayView kinds);

    QByteArray m_bytes;
    // Where each entry's bytes end; the next begins there.
    QList<qint64> m_ends;
    // How each entry is kept, a byte an entry.
    QByteArray m_kinds;
};
