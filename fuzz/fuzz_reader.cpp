// The list-file reader on arbitrary bytes: it must neither crash nor hang, never put more than
// 32767 entries into a list, and count the entries it leaves out as it would read them. The first
// byte decides whether the list starts empty or nearly full, so that short inputs reach the limit
// too.

#include "listfileformat.h"
#include "listfiles.h"
#include "slotlist.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

constexpr int NearlyFull = SlotList::MaxEntries - 50;

QApplication *application = nullptr;
QTemporaryDir *folder = nullptr;
SlotList *emptyList = nullptr;
// Filled once; each run appends at most 50 entries, which are taken off again afterwards.
SlotList *nearlyFullList = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application = new QApplication(*argc, *argv);
    folder = new QTemporaryDir;
    emptyList = new SlotList;
    nearlyFullList = new SlotList;
    nearlyFullList->append(QStringList(NearlyFull, QStringLiteral("x")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // The field reader alone: every field consumes input, so this ends.
    ListFileFormat::FieldReader reader(bytes);
    qsizetype fields = 0;
    qsizetype entries = 0;
    while (!reader.atEnd()) {
        entries += reader.next().accepted() ? 1 : 0;
        if (++fields > bytes.size())
            std::abort();
    }
    // Counting, as done once a list is full, finds exactly the entries that reading finds.
    if (ListFileFormat::FieldReader(bytes).countRest() != entries)
        std::abort();

    // The whole read from a file into a list.
    const QString path = folder->filePath(QStringLiteral("list.dat"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), bytes.size()) != bytes.size())
        std::abort();
    file.close();
    SlotList *list = size > 0 && data[0] % 2 == 1 ? nearlyFullList : emptyList;
    readListFile(path, *list);
    if (list->count() > SlotList::MaxEntries)
        std::abort();
    if (list == emptyList) {
        list->removeAll();
    } else {
        while (list->count() > NearlyFull)
            list->remove(list->count() - 1);
    }
    return 0;
}
