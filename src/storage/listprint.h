#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>

/// A fingerprint of one list of entries, in order: two chains of Qt's string hash with
/// different seeds, 128 bits together, each entry's hash seeded by everything before it, and the
/// count at the end. Several times faster than a cryptographic hash, and nobody forges list
/// entries to fool it. Lists with equal prints hold the same entries.
class EntryStore;

class ListPrint {
public:
    void add(const QString &entry);
    qint64 count() const { return m_count; }
    QByteArray result() const;

    /// The print of entries.
    static QByteArray of(const QStringList &entries);
    static QByteArray of(const EntryStore &entries);

private:
    size_t m_first = 0x5ca1ab1e;
    size_t m_second = 0x0ddba11;
    qint64 m_count = 0;
};

/// A fingerprint of a file's bytes, taken a piece at a time, the same whether the bytes come from
/// the file or from memory. Of a file longer than two pieces only the first and the last piece
/// count: the print is taken while the window waits, and a change in the middle alone that keeps
/// the file's size and time is not worth reading gigabytes for.
class BytesPrint {
public:
    /// The size of every piece but the last.
    static constexpr qsizetype PieceBytes = qsizetype(1) << 20;

    /// Adds the next piece; only the last may be shorter than PieceBytes.
    void add(QByteArrayView piece);
    QByteArray result() const;

    /// Where the pieces of a file of size bytes that count begin: every piece's of a short file,
    /// the first and the last of a long one (the last may overlap the one before it).
    static QList<qint64> pieceStarts(qint64 size);
    /// The print of bytes.
    static QByteArray of(QByteArrayView bytes);

private:
    size_t m_first = 0x5ca1ab1e;
    size_t m_second = 0x0ddba11;
};
