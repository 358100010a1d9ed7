// Files that are not valid UTF-8 are read as Windows-1252: every byte becomes a character, and
// none is ever replaced.

#include "listfileformat.h"

#include <QStringList>
#include <QUtf8StringView>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (QUtf8StringView(bytes.data(), bytes.size()).isValidUtf8())
        return 0;
    qsizetype characters = 0;
    for (const QString &entry : ListFileFormat::parse(bytes)) {
        if (entry.contains(QChar::ReplacementCharacter))
            std::abort();
        characters += entry.size();
    }
    // Fields never hold more characters than the file has bytes.
    if (characters > bytes.size())
        std::abort();
    return 0;
}
