#include "slotlisting.h"

#include "buttonentry.h"
#include "listfiles.h"
#include "protocol.h"
#include "slotlist.h"

#include <algorithm>

namespace {

// The entries that the window would take from the file: read in pieces, no further than a list
// holds, however long the file.
QStringList entriesOf(const QString &path)
{
    QStringList entries;
    scanListFile(path, [&entries](const QString &entry) { entries.append(entry); });
    return entries;
}

QByteArray shown(const QString &field)
{
    return QByteArray::fromStdString(Handover::escaped(field.toStdString()));
}

} // namespace

QByteArray slotListing(const ListFiles &files, int buttons)
{
    const QStringList names = entriesOf(files.names());
    const QStringList launches = entriesOf(files.launches());
    QByteArray text;
    // Page 1 whole, then every entry of the longer list: each is a button.
    const qsizetype longer =
        std::min<qsizetype>(std::max(names.size(), launches.size()), SlotList::MaxEntries);
    const int last = int(std::max<qsizetype>(buttons, longer));
    for (int slot = 1; slot <= last; ++slot) {
        text += QByteArray::number(slot) + '\t' + shown(names.value(slot - 1)) + '\t' +
                shown(ButtonEntry::commandOf(launches.value(slot - 1))) + '\n';
    }
    return text;
}
