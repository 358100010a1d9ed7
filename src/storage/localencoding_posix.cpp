#include "localencoding.h"

#include <QStringDecoder>
#include <QUtf8StringView>

// Qt takes the 8-bit encoding of Unix systems to be UTF-8; its own UTF-8 functions are many
// times faster than a decoder that goes through the C library's locale.
bool LocalEncoding::isValid(QByteArrayView bytes)
{
    return QUtf8StringView(bytes.data(), bytes.size()).isValidUtf8();
}

QString LocalEncoding::decode(QByteArrayView bytes)
{
    // Every character counts, a byte-order mark in front included.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}
