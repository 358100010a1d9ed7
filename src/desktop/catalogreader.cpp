/*
 * Builds the catalog of installed applications with its lookup tables, and keeps it current.
 * CatalogReader starts Catalog::read() on a single worker thread; the result comes back to the
 * reader's own thread through a queued call to finished(), which puts the new catalog in place and
 * adjusts the watched folders. A change in one of those folders leads, after a short pause, to
 * another read. A finished catalog is shared as const and replaced as a whole, so holders of an
 * older one keep a consistent view.
 */
#include "catalogreader.h"

#include "commandline.h"
#include "desktopentry.h"
#include "desktoplaunch.h"
#include "desktopprogram.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QStringList Catalog::desktopIdsOf(const QString &program) const
{
    return m_idsByProgram.value(QFileInfo(program).fileName());
}

// The pointer leads into applications, so it is good for as long as the catalog is held.
const Application *Catalog::application(const QString &entryName) const
{
    if (entryName.startsWith(u'/')) {
        const qsizetype at = m_byFile.value(QDir::cleanPath(entryName), -1);
        return at < 0 ? nullptr : &applications.at(at);
    }
    // Ordered by desktop id.
    const auto found = std::lower_bound(
        applications.cbegin(), applications.cend(), entryName,
        [](const Application &application, const QString &id) { return application.id < id; });
    return found != applications.cend() && found->id == entryName ? &*found : nullptr;
}

QString Catalog::searchTermsFor(const QString &launchString) const
{
    if (DesktopLaunch::isEntryName(launchString)) {
        const Application *named = application(launchString);
        return named ? ProgramIconIndex::searchTermsOf(named->entry, DesktopLocale::messages())
                     : QString();
    }
    // The program and its first arguments tell it; a launch string may be megabytes long.
    return icons.searchTermsFor(splitCommandLine(QStringView(launchString).left(4096)));
}

std::shared_ptr<const Catalog> Catalog::read(const QStringList &folders,
                                             const std::atomic_bool *cancelled)
{
    auto catalog = std::make_shared<Catalog>();
    catalog->applications = ApplicationCatalog::read(folders, cancelled, &catalog->watched);
    // A cancelled read has no lookup tables yet; CatalogReader drops such a result.
    if (cancelled && *cancelled)
        return catalog;
    catalog->icons = ProgramIconIndex(catalog->applications);
    // Of the names in every language only the user's is ever shown: the others are dropped,
    // since a desktop's entries carry dozens each.
    const QString locale = DesktopLocale::messages();
    // Encoding goes, modifier stays: de_DE.UTF-8@euro gives the key de_DE@euro.
    QString ownKey = locale.section(u'@', 0, 0).section(u'.', 0, 0);
    if (locale.contains(u'@'))
        ownKey += u'@' + locale.section(u'@', 1);
    for (Application &application : catalog->applications) {
        DesktopEntry &entry = application.entry;
        // Looked up before the map is cleared; a name equal to the plain one needs no entry of its
        // own.
        const QString own = entry.nameFor(locale);
        entry.localizedNames.clear();
        if (own != entry.name)
            entry.localizedNames.insert(ownKey, own);
        const QString ownGeneric = entry.genericNameFor(locale);
        entry.localizedGenericNames.clear();
        if (ownGeneric != entry.genericName)
            entry.localizedGenericNames.insert(ownKey, ownGeneric);
        const QString ownKeywords = entry.keywordsFor(locale);
        entry.localizedKeywords.clear();
        if (ownKeywords != entry.keywords)
            entry.localizedKeywords.insert(ownKey, ownKeywords);
    }
    // Positions are stored, so applications must not be sorted or cut from here on.
    for (qsizetype at = 0; at < catalog->applications.size(); ++at)
        catalog->m_byFile.insert(QDir::cleanPath(catalog->applications.at(at).filePath), at);
    for (const Application &application : std::as_const(catalog->applications)) {
        const DesktopEntry &entry = application.entry;
        if (entry.hidden || entry.type != u"Application" || !entry.execIsText)
            continue;
        const std::optional<QStringList> words = execArguments(entry.exec);
        if (!words)
            continue;
        QString id = application.id;
        id.chop(qsizetype(sizeof(".desktop") - 1));
        // Both may have the same file name, so the check below keeps the id from appearing twice.
        for (const QString &program : {words->first(), programOf(*words)}) {
            QStringList &ids = catalog->m_idsByProgram[QFileInfo(program).fileName()];
            if (!ids.contains(id))
                ids.append(id);
        }
    }
    return catalog;
}

CatalogReader::CatalogReader(const QStringList &folders, QObject *parent)
    : QObject(parent)
    , m_folders(folders)
{
    m_worker.setMaxThreadCount(1);
    m_worker.setExpiryTimeout(2000);
    // Installing a program writes several files; one read after the last of them.
    m_settle.setSingleShot(true);
    m_settle.setInterval(500);
    connect(&m_settle, &QTimer::timeout, this, &CatalogReader::read);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &CatalogReader::folderChanged);
}

CatalogReader::~CatalogReader()
{
    if (m_cancelled)
        *m_cancelled = true;
    // The worker's task uses this object, so it has to end before the members go.
    m_worker.waitForDone();
}

void CatalogReader::start()
{
    if (std::exchange(m_started, true))
        return;
    read();
}

void CatalogReader::folderChanged(const QString &folder)
{
    // Above a missing folder only its coming, or a folder on the way to it, matters, not every
    // file of the user's data.
    if (m_above.contains(folder) && aboveMissing() == m_above)
        return;
    // Restarts the 500 ms when they are already running: ten changes 100 ms apart lead to one
    // read, 500 ms after the tenth.
    m_settle.start();
}

QSet<QString> CatalogReader::aboveMissing() const
{
    QSet<QString> above;
    for (const QString &folder : std::as_const(m_folders)) {
        if (QFileInfo(folder).isDir())
            continue;
        QString up = folder;
        // Climbs to the nearest folder that exists; the root is its own parent, which ends the
        // climb. With /home/u there but no .local in it, /home/u/.local/share/applications gives
        // /home/u.
        do {
            up = QFileInfo(up).path();
        } while (!QFileInfo(up).isDir() && up != QFileInfo(up).path());
        if (QFileInfo(up).isDir())
            above.insert(up);
    }
    return above;
}

void CatalogReader::read()
{
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    m_readAgain = false;
    m_reading = true;
    m_cancelled = std::make_shared<std::atomic_bool>(false);
    // The task gets its own copy of the folders and a share in the flag; m_reading and m_readAgain
    // are touched on the reader's thread alone.
    m_worker.start([this, folders = m_folders, cancelled = m_cancelled] {
        std::shared_ptr<const Catalog> catalog = Catalog::read(folders, cancelled.get());
        // Set by the destructor alone, so nobody is left to take the result.
        if (*cancelled)
            return;
        // The destructor waits for this task, so the call is queued before this object goes.
        QMetaObject::invokeMethod(
            this, [this, catalog = std::move(catalog)] { finished(catalog); },
            Qt::QueuedConnection);
    });
}

void CatalogReader::finished(std::shared_ptr<const Catalog> catalog)
{
    // Cleared before the read() below, which would otherwise only set m_readAgain.
    m_reading = false;
    m_catalog = std::move(catalog);

    // What to watch now: every folder read, and above each missing folder the nearest one
    // there is.
    QStringList watched = m_catalog->watched.mid(0, MaxWatched);
    // Added past MaxWatched if need be, so that the coming of a missing folder is noticed.
    m_above = aboveMissing();
    for (const QString &folder : std::as_const(m_above)) {
        if (!watched.contains(folder))
            watched.append(folder);
    }
    const QStringList before = m_watcher.directories();
    QStringList gone;
    for (const QString &folder : before) {
        if (!watched.contains(folder))
            gone.append(folder);
    }
    if (!gone.isEmpty())
        m_watcher.removePaths(gone);
    QStringList added;
    for (const QString &folder : std::as_const(watched)) {
        if (!before.contains(folder))
            added.append(folder);
    }
    if (!added.isEmpty())
        m_watcher.addPaths(added);

    // Another read was asked for during this one, so its catalog may be out of date; changed()
    // waits for the next.
    if (m_readAgain) {
        read();
        return;
    }
    emit changed();
}
