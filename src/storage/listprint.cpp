/*
 * Condenses a list's entries, or a file's bytes, into a short value to compare in their place.
 * Both kinds run two qHash chains, each add() seeding its hash from the one before, so order
 * counts as well as content. Taking a result leaves the chains untouched.
 */
#include "listprint.h"

#include "entrystore.h"

#include <QHash>

#include <cstring>

namespace {

// Without it, chains that start equal would stay equal and the second half would add nothing.
constexpr size_t SecondSeed = 0x9e3779b97f4a7c15ULL;

} // namespace

void ListPrint::add(const QString &entry)
{
    m_first = qHash(QStringView(entry), m_first);
    m_second = qHash(QStringView(entry), m_second ^ SecondSeed);
    ++m_count;
}

QByteArray ListPrint::result() const
{
    // The count ends the list, so that a list is never taken for the start of a longer one.
    const size_t first = qHash(m_count, m_first);
    const size_t second = qHash(m_count, m_second ^ SecondSeed);
    QByteArray bytes(sizeof first + sizeof second, Qt::Uninitialized);
    memcpy(bytes.data(), &first, sizeof first);
    memcpy(bytes.data() + sizeof first, &second, sizeof second);
    return bytes;
}

QByteArray ListPrint::of(const QStringList &entries)
{
    ListPrint print;
    for (const QString &entry : entries)
        print.add(entry);
    return print.result();
}

QByteArray ListPrint::of(const EntryStore &entries)
{
    ListPrint print;
    for (qsizetype row = 0; row < entries.count(); ++row)
        print.add(entries.text(row));
    return print.result();
}

void BytesPrint::add(QByteArrayView piece)
{
    m_first = qHash(piece, m_first);
    m_second = qHash(piece, m_second ^ SecondSeed);
}

QByteArray BytesPrint::result() const
{
    QByteArray bytes(sizeof m_first + sizeof m_second, Qt::Uninitialized);
    memcpy(bytes.data(), &m_first, sizeof m_first);
    memcpy(bytes.data() + sizeof m_first, &m_second, sizeof m_second);
    return bytes;
}

// Up to two pieces, the starts cover every byte: 0 and PieceBytes for one and a half. Beyond that,
// only the first and last PieceBytes count.
QList<qint64> BytesPrint::pieceStarts(qint64 size)
{
    if (size > 2 * PieceBytes)
        return {0, size - PieceBytes};
    QList<qint64> starts;
    for (qint64 at = 0; at < size; at += PieceBytes)
        starts.append(at);
    return starts;
}

QByteArray BytesPrint::of(QByteArrayView bytes)
{
    BytesPrint print;
    // Other cuts of the same bytes would chain differently and give another print.
    for (const qint64 at : pieceStarts(bytes.size()))
        print.add(bytes.sliced(at, qMin<qint64>(PieceBytes, bytes.size() - at)));
    return print.result();
}
