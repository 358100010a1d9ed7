#pragma once

#include <QByteArrayView>
#include <QString>

/// Text in the system's 8-bit encoding: UTF-8 on Linux, the ANSI code page on Windows.
namespace LocalEncoding {

/// Whether bytes are valid text in that encoding.
bool isValid(QByteArrayView bytes);

QString decode(QByteArrayView bytes);

} // namespace LocalEncoding
