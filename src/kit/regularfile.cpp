/*
 * Reads a device piecewise into memory, up to a cap.
 */
#include "regularfile.h"

#include <QByteArray>
#include <QIODevice>

QByteArray readAtMost(QIODevice &file, qint64 max)
{
    QByteArray bytes;
    char piece[16384];
    while (bytes.size() < max) {
        const qint64 got = file.read(piece, qMin<qint64>(qint64(sizeof piece), max - bytes.size()));
        // No data or an error: both return the bytes so far.
        if (got <= 0)
            break;
        bytes.append(piece, qsizetype(got));
    }
    return bytes;
}
