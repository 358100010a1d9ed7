#include "launchicons.h"

#include "applicationcatalog.h"
#include "commandline.h"
#include "desktoplaunch.h"
#include "launchboard.h"
#include "programicons.h"
#include "rowchanges.h"
#include "slotlist.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFileInfo>
#include <QPromise>

namespace {

// Only the program and its first arguments tell an icon; a launch string may be megabytes long.
constexpr qsizetype LongestLooked = 4096;

std::shared_ptr<const ProgramIconIndex> readIndex(const QStringList &folders)
{
    return std::make_shared<const ProgramIconIndex>(ApplicationCatalog::read(folders));
}

} // namespace

LaunchIcons::LaunchIcons(LaunchBoard *board, const SlotList *launches, const QStringList &folders,
                         QObject *parent)
    : QObject(parent)
    , m_board(board)
    , m_launches(launches)
    , m_folders(folders)
{
    m_worker.setMaxThreadCount(1);
    m_pending.setSingleShot(true);
    m_pending.setInterval(0);
    connect(&m_pending, &QTimer::timeout, this, &LaunchIcons::update);
    // Installing a program writes several files; one read after the last of them.
    m_folderSettle.setSingleShot(true);
    m_folderSettle.setInterval(500);
    connect(&m_folderSettle, &QTimer::timeout, this, &LaunchIcons::read);
    connect(&m_folderWatcher, &QFileSystemWatcher::directoryChanged, &m_folderSettle,
            qOverload<>(&QTimer::start));
    connect(&m_reading, &QFutureWatcherBase::finished, this, &LaunchIcons::indexRead);

    followRowChanges(launches->model(), this, [this](int first) { changedFrom(first); });
    board->installEventFilter(this);
}

LaunchIcons::~LaunchIcons()
{
    m_reading.disconnect(this);
    m_worker.waitForDone();
}

void LaunchIcons::start()
{
    if (std::exchange(m_started, true))
        return;
    m_board->removeEventFilter(this);
    ProgramIcons::setUpThemeLookup();
    for (const QString &folder : std::as_const(m_folders)) {
        if (QFileInfo(folder).isDir())
            m_folderWatcher.addPath(folder);
    }
    read();
}

bool LaunchIcons::isCurrent() const
{
    return m_index && !m_reading.isRunning() && !m_pending.isActive() && !m_readAgain;
}

bool LaunchIcons::eventFilter(QObject *watched, QEvent *event)
{
    // Queued behind the first paint, so that the window is on the screen first.
    if (watched == m_board && event->type() == QEvent::Paint && !m_started)
        QTimer::singleShot(0, this, &LaunchIcons::start);
    return QObject::eventFilter(watched, event);
}

void LaunchIcons::changedFrom(int position)
{
    if (m_index && position < LaunchBoard::SlotCount && !m_pending.isActive())
        m_pending.start();
}

void LaunchIcons::read()
{
    if (m_reading.isRunning()) {
        m_readAgain = true;
        return;
    }
    m_readAgain = false;
    // Folders made since the last read are watched from now on.
    for (const QString &folder : std::as_const(m_folders)) {
        if (!m_folderWatcher.directories().contains(folder) && QFileInfo(folder).isDir())
            m_folderWatcher.addPath(folder);
    }
    auto promise = std::make_shared<QPromise<std::shared_ptr<const ProgramIconIndex>>>();
    m_reading.setFuture(promise->future());
    promise->start();
    m_worker.start([promise, folders = m_folders] {
        promise->addResult(readIndex(folders));
        promise->finish();
    });
}

void LaunchIcons::indexRead()
{
    if (m_reading.future().resultCount() > 0)
        m_index = m_reading.result();
    m_byLaunchString.clear();
    m_byIconValue.clear();
    if (m_readAgain) {
        read();
        return;
    }
    update();
}

QIcon LaunchIcons::iconFor(const QString &launchString)
{
    const auto known = m_byLaunchString.constFind(launchString);
    if (known != m_byLaunchString.cend())
        return *known;
    // A desktop entry names its own icon. It is read again at each look, not kept by the launch
    // string: the entry may have been edited since.
    const bool fromEntry = DesktopLaunch::isEntryName(launchString);
    const QString value =
        fromEntry
            ? DesktopLaunch::read(launchString, m_folders).icon
            : m_index->iconFor(splitCommandLine(QStringView(launchString).left(LongestLooked)));
    QIcon icon;
    if (!value.isEmpty()) {
        const auto loaded = m_byIconValue.constFind(value);
        icon = loaded != m_byIconValue.cend()
                   ? *loaded
                   : *m_byIconValue.insert(value, ProgramIcons::load(value));
    }
    if (!fromEntry)
        m_byLaunchString.insert(launchString, icon);
    return icon;
}

void LaunchIcons::update()
{
    if (!m_index)
        return;
    for (int slot = 1; slot <= LaunchBoard::SlotCount; ++slot) {
        const int position = slot - 1;
        // A button without a launch string of its own starts the selected one: it has no
        // program of its own to show.
        const QString launch =
            position < m_launches->count() ? m_launches->entry(position) : QString();
        const QIcon icon = launch.trimmed().isEmpty() ? QIcon() : iconFor(launch);
        QAbstractButton *button = m_board->button(slot);
        if (button->icon().cacheKey() != icon.cacheKey())
            button->setIcon(icon);
    }
    emit updated();
}
