#include "gzipdata.h"

// Without zlib a compressed picture cannot be read within a bound: none is read.
std::optional<QByteArray> inflateGzip(QByteArrayView, qint64)
{
    return std::nullopt;
}
