// Each field is read as UTF-8 where it is valid UTF-8 and in Windows-1252 otherwise: every byte
// becomes a character, and none is ever replaced, whatever the other fields hold.

#include "listfileformat.h"

#include <QStringList>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    qsizetype characters = 0;
    qsizetype replacements = 0;
    for (const QString &entry : ListFileFormat::parse(bytes)) {
        replacements += entry.count(QChar::ReplacementCharacter);
        characters += entry.size();
    }
    // A replacement character comes only from one that the bytes spell out in UTF-8.
    if (replacements > QByteArrayView(bytes).count("\xEF\xBF\xBD"))
        std::abort();
    // Fields never hold more characters than the file has bytes.
    if (characters > bytes.size())
        std::abort();
    return 0;
}
