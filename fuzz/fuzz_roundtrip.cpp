// The writer and the reader together: any list of one-line entries that the writer writes, the
// reader gives back identical and in order. The input becomes the entries: its text split at
// line ends, without NUL characters, at most a few hundred entries.

#include "listfileformat.h"

#include <QString>
#include <QStringList>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    text.remove(QChar(0));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList entries = text.split(QLatin1Char('\n'));
    if (entries.size() > 300)
        entries.resize(300);

    const QStringList back = ListFileFormat::parse(ListFileFormat::encode(entries));
    if (back != entries)
        std::abort();
    return 0;
}
