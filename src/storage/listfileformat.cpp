#include "listfileformat.h"

#include "localencoding.h"

#include <QByteArray>

namespace ListFileFormat {
namespace {

// The format's delimiters and quotes are ASCII, and neither UTF-8 nor the single-byte Windows
// code pages use ASCII bytes inside a multi-byte character, so fields are found in the bytes and
// only their text is decoded.
constexpr char QuoteByte = '"';
constexpr QChar Quote = u'"';
constexpr QChar ByteOrderMark = u'\uFEFF';
constexpr QByteArrayView Utf8ByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

bool isDelimiter(char c)
{
    return c == ',' || isLineEnd(c);
}

// Windows-1252 differs from Latin-1 only in 0x80..0x9F. Its five unassigned bytes map to the C1
// controls of the same value, as Windows itself decodes them, so no byte is ever lost.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        *out++ = (code >= 0x80 && code < 0xA0) ? QChar(Cp1252High[code - 0x80]) : QChar(code);
    }
    return text;
}

bool needsQuotes(const QString &entry)
{
    // A leading byte-order mark would be taken for the file's own and dropped on reading.
    return entry.isEmpty() || isBlank(entry.front()) || isBlank(entry.back()) ||
           entry.front() == Quote || entry.front() == ByteOrderMark || entry.contains(u',');
}

} // namespace

FieldReader::FieldReader(QByteArrayView bytes)
    : m_bytes(bytes)
    , m_local(LocalEncoding::isValid(bytes))
{
    // A byte-order mark that an editor put in front of the first line is no part of it.
    if (m_local && m_bytes.startsWith(Utf8ByteOrderMark))
        m_position = Utf8ByteOrderMark.size();
}

QString FieldReader::decode(QByteArrayView bytes) const
{
    return m_local ? LocalEncoding::decode(bytes) : fromWindows1252(bytes);
}

Field FieldReader::next()
{
    // Plain pointers: this loop runs over every byte of files of up to 32767 lines.
    const char *const begin = m_bytes.data();
    const char *const end = begin + m_bytes.size();
    const char *p = begin + m_position;
    while (p < end && isBlank(*p))
        ++p;

    Field field;
    if (p < end && *p == QuoteByte) {
        field.quoted = true;
        ++p;
        // A doubled quote stands for one; a lone one closes the field. A quote left open ends at
        // the line end, so one damaged line cannot swallow the rest of the file.
        QByteArray text;
        while (p < end) {
            const char *run = p;
            while (p < end && *p != QuoteByte && !isLineEnd(*p))
                ++p;
            text.append(run, p - run);
            if (p == end || isLineEnd(*p))
                break;
            if (p + 1 < end && p[1] == QuoteByte) {
                text += QuoteByte;
                p += 2;
                continue;
            }
            ++p;
            break;
        }
        field.text = decode(text);
        while (p < end && !isDelimiter(*p))
            ++p;
    } else {
        const char *start = p;
        while (p < end && !isDelimiter(*p))
            ++p;
        const char *last = p;
        while (last > start && isBlank(last[-1]))
            --last;
        field.text = decode(QByteArrayView(start, last - start));
    }

    // The delimiter: a comma, or a line end of CR LF, LF or a lone CR.
    if (p < end) {
        const bool cr = *p == '\r';
        ++p;
        if (cr && p < end && *p == '\n')
            ++p;
    }
    m_position = p - begin;
    return field;
}

QString field(const QString &entry)
{
    if (!needsQuotes(entry))
        return entry;
    QString quoted = entry;
    quoted.replace(Quote, QLatin1String("\"\""));
    return Quote + quoted + Quote;
}

QByteArray encode(const QStringList &entries)
{
    QByteArray bytes;
    for (const QString &entry : entries) {
        bytes += field(entry).toLocal8Bit();
        bytes += "\r\n";
    }
    return bytes;
}

QStringList parse(QByteArrayView bytes)
{
    QStringList entries;
    FieldReader reader(bytes);
    while (!reader.atEnd()) {
        Field f = reader.next();
        if (f.accepted())
            entries.append(std::move(f.text));
    }
    return entries;
}

} // namespace ListFileFormat
