#include "entrystore.h"

#include <algorithm>
#include <cstring>

namespace {

// How an entry is kept.
enum Kind : char { Latin1, Utf8, Utf16 };

bool isLatin1Text(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// The packed entries of texts: their bytes, where each ends and how each is kept.
struct Packed {
    QByteArray bytes;
    QList<qint64> ends;
    QByteArray kinds;

    void add(const QString &text)
    {
        if (isLatin1Text(text)) {
            const qsizetype at = bytes.size();
            bytes.resize(at + text.size());
            char *to = bytes.data() + at;
            for (const QChar c : text)
                *to++ = char(c.unicode());
            kinds.append(Latin1);
        } else if (QStringView(text).isValidUtf16()) {
            bytes.append(text.toUtf8());
            kinds.append(Utf8);
        } else {
            // UTF-8 would turn half a surrogate pair into a replacement character.
            bytes.append(reinterpret_cast<const char *>(text.utf16()),
                         text.size() * qsizetype(sizeof(char16_t)));
            kinds.append(Utf16);
        }
        ends.append(bytes.size());
    }
};

// Makes room in bytes for more to be appended. Growing by itself, the buffer would be copied
// whole into a new one, both held at once; made room for, it is moved by the allocator, by
// remapping its pages when it is large.
void growFor(QByteArray &bytes, qsizetype more)
{
    const qsizetype needed = bytes.size() + more;
    if (needed > bytes.capacity() || !bytes.isDetached())
        bytes.reserve(std::max(needed, bytes.size() + bytes.size() / 2));
}

} // namespace

EntryStore::EntryStore(const QStringList &texts)
{
    append(texts);
}

QString EntryStore::text(qsizetype row) const
{
    return head(row, -1);
}

QString EntryStore::head(qsizetype row, qsizetype characters) const
{
    const qsizetype from = begin(row);
    qsizetype length = m_ends.at(row) - from;
    const char *bytes = m_bytes.constData() + from;
    const bool whole = characters < 0;
    switch (m_kinds.at(row)) {
    case Latin1:
        return QString::fromLatin1(bytes, whole ? length : std::min(length, characters));
    case Utf8: {
        if (whole)
            return QString::fromUtf8(bytes, length);
        // No character takes more than three bytes a UTF-16 unit: a character that the cut
        // splits lies past the units kept.
        QString text = QString::fromUtf8(bytes, std::min(length, 3 * characters + 3));
        text.truncate(characters);
        return text;
    }
    default: {
        if (!whole)
            length = std::min(length, characters * qsizetype(sizeof(char16_t)));
        QString text(length / qsizetype(sizeof(char16_t)), Qt::Uninitialized);
        std::memcpy(text.data(), bytes, size_t(length));
        return text;
    }
    }
}

QStringList EntryStore::texts(qsizetype row, qsizetype count) const
{
    QStringList texts;
    texts.reserve(count);
    for (qsizetype i = row; i < row + count; ++i)
        texts.append(text(i));
    return texts;
}

bool EntryStore::isLatin1(qsizetype row) const
{
    return m_kinds.at(row) == Latin1;
}

QLatin1String EntryStore::latin1(qsizetype row) const
{
    const qsizetype from = begin(row);
    return QLatin1String(m_bytes.constData() + from, m_ends.at(row) - from);
}

void EntryStore::append(const QString &text)
{
    replace(count(), 0, QStringList{text});
}

void EntryStore::append(const QStringList &texts)
{
    replace(count(), 0, texts);
}

void EntryStore::append(const EntryStore &other)
{
    replace(count(), 0, other);
}

void EntryStore::set(qsizetype row, const QString &text)
{
    replace(row, 1, QStringList{text});
}

void EntryStore::remove(qsizetype row, qsizetype count)
{
    replace(row, count, EntryStore());
}

void EntryStore::clear()
{
    *this = EntryStore();
}

void EntryStore::replace(qsizetype row, qsizetype count, const QStringList &texts)
{
    Packed packed;
    packed.ends.reserve(texts.size());
    packed.kinds.reserve(texts.size());
    for (const QString &text : texts)
        packed.add(text);
    splice(row, count, packed.bytes, packed.ends, packed.kinds);
}

void EntryStore::replace(qsizetype row, qsizetype count, const EntryStore &texts)
{
    // texts may be this very store: the copy keeps what it held.
    const EntryStore source = texts;
    splice(row, count, source.m_bytes, source.m_ends, source.m_kinds);
}

EntryStore EntryStore::mid(qsizetype row, qsizetype count) const
{
    EntryStore part;
    if (count <= 0)
        return part;
    const qint64 from = begin(row);
    part.m_bytes = m_bytes.mid(from, m_ends.at(row + count - 1) - from);
    part.m_ends = m_ends.mid(row, count);
    for (qint64 &end : part.m_ends)
        end -= from;
    part.m_kinds = m_kinds.mid(row, count);
    return part;
}

void EntryStore::splice(qsizetype row, qsizetype count, QByteArrayView bytes,
                        const QList<qint64> &ends, QByteArrayView kinds)
{
    const qint64 from = begin(row);
    const qint64 to = begin(row + count);
    const qint64 grown = bytes.size() - (to - from);
    if (row == this->count()) {
        // Appending, the commonest change, moves nothing.
        growFor(m_bytes, bytes.size());
        m_bytes.append(bytes);
        growFor(m_kinds, kinds.size());
        m_kinds.append(kinds);
        for (const qint64 end : ends)
            m_ends.append(from + end);
        return;
    }
    m_bytes.replace(from, to - from, bytes);
    m_kinds.replace(row, count, kinds);
    if (count > ends.size())
        m_ends.remove(row, count - ends.size());
    else if (count < ends.size())
        m_ends.insert(row, ends.size() - count, 0);
    qint64 *at = m_ends.data() + row;
    for (const qint64 end : ends)
        *at++ = from + end;
    if (grown != 0)
        std::for_each(at, m_ends.data() + m_ends.size(), [grown](qint64 &end) { end += grown; });
}

qint64 EntryStore::memoryUse() const
{
    return sizeof(EntryStore) + m_bytes.capacity() + m_kinds.capacity() +
           m_ends.capacity() * qint64(sizeof(qint64));
}

void EntryStore::squeeze()
{
    m_bytes.squeeze();
    m_ends.squeeze();
    m_kinds.squeeze();
}

bool operator==(const EntryStore &a, const EntryStore &b)
{
    // Each text has one way of being kept: equal entries are equal bytes.
    return a.m_ends == b.m_ends && a.m_kinds == b.m_kinds && a.m_bytes == b.m_bytes;
}
