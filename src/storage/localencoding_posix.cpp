#include "localencoding.h"

namespace {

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

} // namespace

QString LocalEncoding::decodeLegacy(QByteArrayView bytes)
{
    return fromWindows1252(bytes);
}

QByteArray LocalEncoding::encode(QStringView text)
{
    // The system's own encoding here is UTF-8, which holds every character.
    return text.toUtf8();
}
