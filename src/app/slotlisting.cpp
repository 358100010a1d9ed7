#include "slotlisting.h"

#include "buttonentry.h"
#include "listfileformat.h"
#include "listfiles.h"
#include "protocol.h"
#include "regularfile.h"
#include "slotlist.h"

#include <QFile>

#include <algorithm>

namespace {

QStringList entriesOf(const QString &path)
{
    QFile file;
    if (!openRegularFile(file, path))
        return {};
    return ListFileFormat::parse(file.readAll());
}

QByteArray shown(const QString &field)
{
    const QByteArray bytes = field.toUtf8();
    if (!field.contains(u'\t') && !field.contains(u'\n') && !field.contains(u'\r'))
        return bytes;
    return QByteArray::fromStdString(Handover::escaped(bytes.toStdString()));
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
