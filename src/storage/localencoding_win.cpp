#include "localencoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

QString LocalEncoding::decodeLegacy(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

QByteArray LocalEncoding::encode(QStringView text)
{
    // Lists stay in the ANSI code page that older copies read; an entry that the code page
    // cannot hold is written as UTF-8 instead of losing characters to '?', and the reader,
    // deciding field by field, brings it back.
    QStringEncoder encoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError() && QStringDecoder(QStringConverter::System).decode(bytes) == text)
        return bytes;
    return text.toUtf8();
}
