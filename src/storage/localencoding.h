#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

/// The 8-bit encodings of list files: UTF-8, and the legacy code page that lists written on older
/// systems use (Windows-1252 on Linux, the ANSI code page on Windows).
namespace LocalEncoding {

/// Text from bytes in the legacy code page; every byte becomes a character, none is replaced.
QString decodeLegacy(QByteArrayView bytes);

/// The bytes that a list file holds for text.
QByteArray encode(QStringView text);

} // namespace LocalEncoding
