#include "entrylooks.h"

#include "catalogreader.h"
#include "commandline.h"
#include "desktopentry.h"
#include "desktopprogram.h"
#include "regularfile.h"

#include <QFile>
#include <QTimer>

#include <algorithm>

namespace {

// A desktop entry file is a few kilobytes; anything this big is something else.
constexpr qint64 MaxEntrySize = 1 << 20;
// Entry files watched for changes at most; the others are looked at again when asked for.
constexpr int MaxWatched = 256;

struct FileLook {
    FileIdentity identity;
    EntryLook look;
};

// Runs on the worker. A name may stand for a pipe or a device by now: the open never waits, and
// the read is bounded.
FileLook readLook(const QString &path)
{
    QFile file;
    if (!openRegularFile(file, path))
        return {identityOf(path), {}};
    const FileIdentity identity = identityOf(file);
    if (file.size() > MaxEntrySize)
        return {identity, {}};
    const std::optional<DesktopEntry> entry = parseDesktopEntry(readAtMost(file, MaxEntrySize));
    if (!entry)
        return {identity, {}};
    const std::optional<QStringList> words = execArguments(entry->exec);
    return {identity,
            {entry->nameFor(DesktopLocale::messages()), entry->icon,
             words ? joinCommandLine(*words) : QString()}};
}

} // namespace

EntryLooks::EntryLooks(CatalogReader *catalog, QObject *parent)
    : QObject(parent)
    , m_catalog(catalog)
{
    m_worker.setMaxThreadCount(1);
    if (m_catalog)
        connect(m_catalog, &CatalogReader::changed, this, &EntryLooks::announce);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this](const QString &path) {
        // Read again when next asked for; a file replaced whole is watched again then.
        m_watcher.removePath(path);
        if (const auto kept = m_kept.find(path); kept != m_kept.end())
            kept->identity = {};
        announce();
    });
}

EntryLooks::~EntryLooks()
{
    m_worker.clear();
    m_worker.waitForDone();
}

std::optional<EntryLook> EntryLooks::look(const QString &entryName)
{
    if (!entryName.startsWith(u'/')) {
        const std::shared_ptr<const Catalog> catalog = m_catalog ? m_catalog->catalog() : nullptr;
        if (!catalog)
            return std::nullopt;
        const QList<Application> &applications = catalog->applications;
        const auto found = std::lower_bound(
            applications.cbegin(), applications.cend(), entryName,
            [](const Application &application, const QString &id) { return application.id < id; });
        if (found == applications.cend() || found->id != entryName)
            return EntryLook();
        return EntryLook{found->entry.nameFor(DesktopLocale::messages()), found->entry.icon};
    }
    auto kept = m_kept.find(entryName);
    if (kept == m_kept.end()) {
        if (m_kept.size() >= MaxKept)
            // Those being read stay: their reads are under way.
            m_kept.removeIf([](const auto &item) { return !item.value().reading; });
        kept = m_kept.insert(entryName, {});
    }
    // Only a look at the file's identity here: that never waits, whatever the file is.
    if (!kept->reading && (!kept->known || identityOf(entryName) != kept->identity)) {
        kept->reading = true;
        read(entryName);
    }
    return kept->known ? std::optional<EntryLook>(kept->look) : std::nullopt;
}

bool EntryLooks::isReading() const
{
    return m_reading > 0 || m_announcing || (m_catalog && m_catalog->isReading());
}

void EntryLooks::read(const QString &path)
{
    ++m_reading;
    m_worker.start([this, path] {
        const FileLook read = readLook(path);
        QMetaObject::invokeMethod(
            this, [this, path, read] { readDone(path, read.identity, read.look); },
            Qt::QueuedConnection);
    });
}

void EntryLooks::readDone(const QString &path, const FileIdentity &identity, const EntryLook &look)
{
    --m_reading;
    Kept &kept = m_kept[path];
    kept = {identity, look, true, false};
    if (!m_watcher.files().contains(path) && m_watcher.files().size() < MaxWatched)
        m_watcher.addPath(path);
    announce();
}

void EntryLooks::announce()
{
    // Many reads end at once when the buttons are first shown: they are told of together.
    if (std::exchange(m_announcing, true))
        return;
    QTimer::singleShot(0, this, [this] {
        m_announcing = false;
        emit changed();
    });
}
