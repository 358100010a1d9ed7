#include "buttonentrysweep.h"

#include "buttonentry.h"
#include "listhistory.h"
#include "liststore.h"
#include "localencoding.h"
#include "regularfile.h"
#include "slotlist.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// A list file is searched in pieces of this size, so that a large one is never held whole.
constexpr qint64 PieceBytes = 1 << 20;

// Takes from candidates each path whose bytes, as a list file holds them, occur in the file at
// path. A match inside a longer entry keeps the file too: a file kept a save longer does no harm.
void dropNamedIn(const QString &path, QSet<QString> &candidates)
{
    QFile file;
    if (candidates.isEmpty() || !openRegularFile(file, path))
        return;
    QHash<QString, QByteArray> needles;
    qsizetype longest = 0;
    for (const QString &candidate : std::as_const(candidates)) {
        needles.insert(candidate, LocalEncoding::encode(candidate));
        longest = std::max(longest, needles[candidate].size());
    }
    // Each piece begins with the end of the one before, so that no match is cut in two.
    QByteArray window;
    while (!needles.isEmpty()) {
        const QByteArray piece = file.read(PieceBytes);
        if (piece.isEmpty())
            break;
        window = window.right(longest - 1) + piece;
        for (auto needle = needles.begin(); needle != needles.end();) {
            if (window.contains(needle.value())) {
                candidates.remove(needle.key());
                needle = needles.erase(needle);
            } else {
                ++needle;
            }
        }
    }
}

} // namespace

ButtonEntrySweep::ButtonEntrySweep(ListStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    connect(store, &ListStore::written, this,
            [this](const QString &namesPath, const QString &launchesPath) {
                sweep({namesPath, launchesPath});
            });
}

int ButtonEntrySweep::sweep(const QStringList &skipped)
{
    // The entries' folder lies beside the list files it serves. Lists kept in another folder
    // tell nothing of what the files there name, and leave them alone.
    const ListFiles &files = m_store->files();
    if (QDir::cleanPath(files.folder() + QStringLiteral("/buttons")) !=
        QDir::cleanPath(ButtonEntry::folder()))
        return 0;
    // The folder's files first, which are few: the lists and files are searched only for them.
    QSet<QString> candidates;
    const QDir folder(ButtonEntry::folder());
    for (const QString &fileName :
         folder.entryList({QStringLiteral("*.desktop")}, QDir::Files | QDir::System))
        candidates.insert(QDir::cleanPath(folder.filePath(fileName)));
    // The history may hold a million entries: only those that end as an entry file's name are
    // looked up.
    const auto named = [&candidates](const QString &entry) {
        if (!candidates.isEmpty() && entry.endsWith(QLatin1String(".desktop")))
            candidates.remove(QDir::cleanPath(entry));
    };
    for (const SlotList *list : {m_store->names(), m_store->launches()}) {
        for (int position = 0; position < list->count() && !candidates.isEmpty(); ++position)
            named(list->entry(position));
    }
    if (const ListHistory *history = m_store->names()->history())
        history->forEachEntry(named);
    for (const QString &path :
         {files.names(), files.launches(), files.backupNames(), files.backupLaunches()}) {
        if (!skipped.contains(path))
            dropNamedIn(path, candidates);
    }
    return ButtonEntry::removeUnused(
        [&candidates](const QString &path) { return !candidates.contains(QDir::cleanPath(path)); });
}
