#include "listfileformat.h"

#include <QByteArray>
#include <QStringDecoder>

namespace ListFileFormat {
namespace {

constexpr QChar Quote = u'"';

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

bool isLineEnd(QChar c) {
    return c == u'\r' || c == u'\n';
}

bool isDelimiter(QChar c) {
    return c == u',' || isLineEnd(c);
}

// Windows-1252 differs from Latin-1 only in 0x80..0x9F. Its five unassigned bytes map to the C1
// controls of the same value, as Windows itself decodes them, so no byte is ever lost.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString fromWindows1252(const QByteArray &bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        *out++ = (code >= 0x80 && code < 0xA0) ? QChar(Cp1252High[code - 0x80]) : QChar(code);
    }
    return text;
}

constexpr QChar ByteOrderMark = u'\uFEFF';

bool needsQuotes(const QString &entry) {
    // A leading byte-order mark would be taken for the file's own and dropped on reading.
    return entry.isEmpty() || isBlank(entry.front()) || isBlank(entry.back()) ||
           entry.front() == Quote || entry.front() == ByteOrderMark || entry.contains(u',');
}

} // namespace

Field FieldReader::next() {
    const qsizetype size = m_text.size();
    while (m_position < size && isBlank(m_text[m_position]))
        ++m_position;

    Field field;
    if (m_position < size && m_text[m_position] == Quote) {
        field.quoted = true;
        ++m_position;
        // A doubled quote stands for one; a lone one closes the field. A quote left open ends at
        // the line end, so one damaged line cannot swallow the rest of the file.
        while (m_position < size) {
            qsizetype end = m_position;
            while (end < size && m_text[end] != Quote && !isLineEnd(m_text[end]))
                ++end;
            field.text += m_text.sliced(m_position, end - m_position);
            m_position = end;
            if (end == size || isLineEnd(m_text[end]))
                break;
            if (end + 1 < size && m_text[end + 1] == Quote) {
                field.text += Quote;
                m_position = end + 2;
                continue;
            }
            m_position = end + 1;
            break;
        }
        skipToDelimiter();
    } else {
        const qsizetype start = m_position;
        skipToDelimiter();
        qsizetype end = m_position;
        while (end > start && isBlank(m_text[end - 1]))
            --end;
        field.text = m_text.sliced(start, end - start).toString();
    }
    consumeDelimiter();
    return field;
}

void FieldReader::skipToDelimiter() {
    while (m_position < m_text.size() && !isDelimiter(m_text[m_position]))
        ++m_position;
}

void FieldReader::consumeDelimiter() {
    if (atEnd())
        return;
    const QChar delimiter = m_text[m_position++];
    if (delimiter == u'\r' && !atEnd() && m_text[m_position] == u'\n')
        ++m_position;
}

QString decode(const QByteArray &bytes) {
    // A byte-order mark that an editor put in front of the first line is no part of it.
    QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? fromWindows1252(bytes) : text;
}

QString field(const QString &entry) {
    if (!needsQuotes(entry))
        return entry;
    QString quoted = entry;
    quoted.replace(Quote, QLatin1String("\"\""));
    return Quote + quoted + Quote;
}

QByteArray encode(const QStringList &entries) {
    QByteArray bytes;
    for (const QString &entry : entries) {
        bytes += field(entry).toLocal8Bit();
        bytes += "\r\n";
    }
    return bytes;
}

QStringList parse(QStringView text) {
    QStringList entries;
    FieldReader reader(text);
    while (!reader.atEnd()) {
        Field f = reader.next();
        if (f.accepted())
            entries.append(std::move(f.text));
    }
    return entries;
}

} // namespace ListFileFormat
