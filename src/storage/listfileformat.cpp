#include "listfileformat.h"

#include "entrystore.h"
#include "localencoding.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QUtf8StringView>

#include <algorithm>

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
    // All three delimiters lie at or below the comma, and most text above it: one comparison
    // settles most bytes of long entries.
    return static_cast<unsigned char>(c) <= ',' && (c == ',' || isLineEnd(c));
}

const char *nextDelimiter(const char *p, const char *end)
{
    while (p < end && !isDelimiter(*p))
        ++p;
    return p;
}

// Past the delimiter at p: a comma, or a line end of CR LF, LF or a lone CR.
const char *pastDelimiter(const char *p, const char *end)
{
    p = nextDelimiter(p, end);
    if (p < end) {
        const bool cr = *p == '\r';
        ++p;
        if (cr && p < end && *p == '\n')
            ++p;
    }
    return p;
}

bool needsQuotes(QStringView entry)
{
    // A leading byte-order mark would be taken for the file's own and dropped on reading.
    return entry.isEmpty() || isBlank(entry.front()) || isBlank(entry.back()) ||
           entry.front() == Quote || entry.front() == ByteOrderMark || entry.contains(u',');
}

bool isLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Entries come from one-line fields and from files whose lines end at every line break, so none
// should hold one; should one slip through, it must not split the entry in two on disk.
QString withoutLineBreaks(const QString &entry)
{
    if (std::none_of(entry.begin(), entry.end(), [](QChar c) { return isLineEnd(c); }))
        return entry;
    QString text;
    text.reserve(entry.size());
    for (qsizetype i = 0; i < entry.size(); ++i) {
        if (!isLineEnd(entry[i])) {
            text += entry[i];
            continue;
        }
        if (entry[i] == u'\r' && i + 1 < entry.size() && entry[i + 1] == u'\n')
            ++i;
        text += u' ';
    }
    return text;
}

} // namespace

QString decode(QByteArrayView bytes)
{
    // Fields are decoded one by one: a file kept for years can hold old entries in the legacy
    // code page next to new ones in UTF-8, and each must come back as it was meant.
    if (QUtf8StringView(bytes.data(), bytes.size()).isValidUtf8()) {
        // Every character counts, a byte-order mark at the start of an entry included, which
        // the plain conversion would drop.
        if (!bytes.startsWith(Utf8ByteOrderMark))
            return QString::fromUtf8(bytes);
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                        QStringConverter::Flag::ConvertInitialBom);
        return utf8.decode(bytes);
    }
    return LocalEncoding::decodeLegacy(bytes);
}

FieldReader::FieldReader(QByteArrayView bytes)
    : m_bytes(bytes)
{}

QByteArrayView withoutByteOrderMark(QByteArrayView bytes)
{
    // A byte-order mark that an editor put in front of the first line is no part of it.
    return bytes.startsWith(Utf8ByteOrderMark) ? bytes.sliced(Utf8ByteOrderMark.size()) : bytes;
}

Field FieldReader::next()
{
    Field field;
    scan([&field](QByteArrayView text, bool quoted) {
        field.text = decode(text);
        field.quoted = quoted;
    });
    return field;
}

qsizetype FieldReader::countRest()
{
    // The same grammar as scan(), without gathering any text: a quoted field is an entry, an
    // unquoted one when anything but blanks stands before its delimiter.
    const char *const begin = m_bytes.data();
    const char *const end = begin + m_bytes.size();
    const char *p = begin + m_position;
    qsizetype entries = 0;
    while (p < end) {
        while (p < end && isBlank(*p))
            ++p;
        if (p < end && *p == QuoteByte) {
            ++entries;
            ++p;
            while (p < end && !isLineEnd(*p)) {
                if (*p++ != QuoteByte)
                    continue;
                if (p < end && *p == QuoteByte) {
                    ++p;
                    continue;
                }
                break;
            }
        } else if (p < end && !isDelimiter(*p)) {
            ++entries;
        }
        p = pastDelimiter(p, end);
    }
    m_position = p - begin;
    return entries;
}

template <typename Take> void FieldReader::scan(Take take)
{
    // Plain pointers: this loop runs over every byte of files of up to 32767 lines.
    const char *const begin = m_bytes.data();
    const char *const end = begin + m_bytes.size();
    const char *p = begin + m_position;
    while (p < end && isBlank(*p))
        ++p;

    if (p < end && *p == QuoteByte) {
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
        take(QByteArrayView(text), true);
        p = nextDelimiter(p, end);
    } else {
        const char *start = p;
        p = nextDelimiter(p, end);
        const char *last = p;
        while (last > start && isBlank(last[-1]))
            --last;
        take(QByteArrayView(start, last - start), false);
    }

    m_position = pastDelimiter(p, end) - begin;
}

QString field(const QString &entry)
{
    QString text = withoutLineBreaks(entry);
    if (!needsQuotes(text))
        return text;
    QString quoted = std::move(text);
    quoted.replace(Quote, QLatin1String("\"\""));
    return Quote + quoted + Quote;
}

QByteArray encode(const QStringList &entries)
{
    QByteArray bytes;
    for (const QString &entry : entries) {
        bytes += LocalEncoding::encode(field(entry));
        bytes += "\r\n";
    }
    return bytes;
}

QByteArray encodeStore(const EntryStore &entries)
{
    QByteArray bytes;
    for (qsizetype row = 0; row < entries.count(); ++row) {
        bytes += LocalEncoding::encode(field(entries.text(row)));
        bytes += "\r\n";
    }
    return bytes;
}

QStringList parse(QByteArrayView bytes)
{
    QStringList entries;
    FieldReader reader(withoutByteOrderMark(bytes));
    while (!reader.atEnd()) {
        Field f = reader.next();
        if (f.accepted())
            entries.append(std::move(f.text));
    }
    return entries;
}

} // namespace ListFileFormat
