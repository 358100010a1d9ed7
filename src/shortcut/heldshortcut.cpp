/*
 * Keeps the window's own hold on the recorded shortcut in step with the record file. start() sets
 * up the watcher, and each change it reports runs follow(), which compares the record with what
 * was last tried and replaces the binder only when they differ. A press travels from the binder
 * straight on through the pressed signal.
 */
#include "heldshortcut.h"

#include "globalshortcut.h"
#include "shortcutbinder.h"
#include "shortcutrecord.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include <cstdio>

HeldShortcut::HeldShortcut(const QString &recordFile, ShortcutRegistration::BinderFactory create,
                           QObject *parent)
    : QObject(parent)
    , m_recordFile(recordFile)
    , m_create(std::move(create))
{}

// Defined here because destroying m_binder needs the whole ShortcutBinder type, which the header
// only names.
HeldShortcut::~HeldShortcut() = default;

void HeldShortcut::start()
{
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        // The folder too: the record is replaced by a new file, or made for the first time.
        const QString folder = QFileInfo(m_recordFile).absolutePath();
        QDir().mkpath(folder);
        m_watcher->addPath(folder);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &HeldShortcut::follow);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &HeldShortcut::follow);
    }
    follow();
}

void HeldShortcut::follow()
{
    // The watcher drops a file that was removed or replaced, so it is added again when missing.
    if (QFileInfo::exists(m_recordFile) && !m_watcher->files().contains(m_recordFile))
        m_watcher->addPath(m_recordFile);
    const ShortcutRecord record = ShortcutRecord::load(m_recordFile);
    const QString wanted = record.way + u'\n' + record.keys;
    if (wanted == m_held)
        return;
    m_binder.reset();
    // Noted before the attempt, so a key that cannot be taken is not tried again until the
    // record's way or keys change.
    m_held = wanted;
    m_problem.clear();
    std::unique_ptr<ShortcutBinder> binder = record.isEmpty() ? nullptr : m_create(record.way);
    if (!binder || !binder->heldByWindow())
        return;
    const GlobalShortcut shortcut = GlobalShortcut::fromText(record.keys, nullptr);
    if (shortcut.isEmpty() || !binder->hold(shortcut, &m_problem)) {
        std::fprintf(stderr, "pellumo: the shortcut %s cannot be taken: %s\n",
                     qPrintable(record.keys), qPrintable(m_problem));
        return;
    }
    connect(binder.get(), &ShortcutBinder::pressed, this, &HeldShortcut::pressed);
    m_binder = std::move(binder);
}
