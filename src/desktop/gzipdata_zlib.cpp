/*
 * Inflates in steps of 64 KiB into a growing buffer, and hands the data out only when zlib has
 * reported the stream's end and the whole stays within the limit.
 */
#include "gzipdata.h"

#include <zlib.h>

std::optional<QByteArray> inflateGzip(QByteArrayView compressed, qint64 limit)
{
    z_stream stream{};
    // 16 + the largest window: gzip's header and trailer, not zlib's.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return std::nullopt;
    QByteArray out;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.data()));
    stream.avail_in = uInt(compressed.size());
    int result = Z_OK;
    constexpr qsizetype Chunk = 64 * 1024;
    while (result == Z_OK) {
        // Checked before each step, so the buffer passes the limit by one step at most: with a
        // limit of 100, a stream of 200 bytes is inflated in one step and then refused below.
        if (out.size() > limit)
            break;
        const qsizetype had = out.size();
        out.resize(had + Chunk);
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + had);
        stream.avail_out = uInt(Chunk);
        result = inflate(&stream, Z_NO_FLUSH);
        out.resize(had + Chunk - qsizetype(stream.avail_out));
        if (result == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END || out.size() > limit)
        return std::nullopt;
    return out;
}
