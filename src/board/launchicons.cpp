#include "launchicons.h"

#include "catalogreader.h"
#include "commandline.h"
#include "desktoplaunch.h"
#include "entrylooks.h"
#include "iconloader.h"
#include "launchboard.h"
#include "launchbutton.h"
#include "programicons.h"
#include "rowchanges.h"
#include "slotlist.h"

#include <QAbstractButton>
#include <QEvent>

namespace {

// Only the program and its first arguments tell an icon; a launch string may be megabytes long.
constexpr qsizetype LongestLooked = 4096;
// The icon's side on buttons that do not tell theirs.
constexpr int IconSide = 16;
// Launch strings seen since the last read whose icon value is kept.
constexpr qsizetype MostRemembered = 1024;

} // namespace

static_assert(LaunchBoard::SlotCount == 88);

LaunchIcons::LaunchIcons(LaunchBoard *board, const SlotList *launches, const QStringList &folders,
                         QObject *parent)
    : LaunchIcons(board, launches, static_cast<CatalogReader *>(nullptr), parent)
{
    m_catalog = new CatalogReader(folders, this);
    connect(m_catalog, &CatalogReader::changed, this, &LaunchIcons::catalogChanged);
    m_looks = new EntryLooks(m_catalog, this);
    connect(m_looks, &EntryLooks::changed, this, [this] { changedFrom(0); });
}

LaunchIcons::LaunchIcons(LaunchBoard *board, const SlotList *launches, CatalogReader *catalog,
                         QObject *parent)
    : QObject(parent)
    , m_board(board)
    , m_launches(launches)
    , m_catalog(catalog)
{
    m_pending.setSingleShot(true);
    m_pending.setInterval(0);
    connect(&m_pending, &QTimer::timeout, this, &LaunchIcons::update);
    m_resized.setSingleShot(true);
    m_resized.setInterval(100);
    connect(&m_resized, &QTimer::timeout, this, &LaunchIcons::update);
    if (m_catalog) {
        connect(m_catalog, &CatalogReader::changed, this, &LaunchIcons::catalogChanged);
        m_looks = new EntryLooks(m_catalog, this);
        connect(m_looks, &EntryLooks::changed, this, [this] { changedFrom(0); });
    }
    followRowChanges(launches->model(), this, [this](int first) { changedFrom(first); });
    connect(board, &LaunchBoard::pageChanged, this, [this] {
        m_pending.stop();
        update();
    });
    board->installEventFilter(this);
}

LaunchIcons::~LaunchIcons() = default;

void LaunchIcons::start()
{
    if (std::exchange(m_started, true))
        return;
    m_window = m_board->window();
    if (m_window != m_board)
        m_window->installEventFilter(this);
    ProgramIcons::setUpThemeLookup();
    m_loader = new IconLoader(this);
    connect(m_loader, &IconLoader::loaded, this, [this] {
        if (!m_pending.isActive())
            m_pending.start();
    });
    m_catalog->start();
    if (m_catalog->catalog() && !m_catalog->isReading())
        catalogChanged();
}

bool LaunchIcons::isCurrent() const
{
    return m_read && !m_catalog->isReading() && !m_looks->isReading() && !m_loader->isLoading() &&
           !m_pending.isActive() && !m_resized.isActive();
}

bool LaunchIcons::eventFilter(QObject *watched, QEvent *event)
{
    // Queued behind the first paint, so that the window is on the screen first.
    if (watched == m_board && event->type() == QEvent::Paint && !m_started)
        QTimer::singleShot(0, this, &LaunchIcons::start);
    if (!m_started)
        return QObject::eventFilter(watched, event);
    if (watched == m_board &&
        (event->type() == QEvent::Resize || event->type() == QEvent::ScreenChangeInternal))
        m_resized.start();
    if (watched == m_window && event->type() == QEvent::ThemeChange)
        themeChanged();
    return QObject::eventFilter(watched, event);
}

void LaunchIcons::changedFrom(int position)
{
    if (m_read && position < m_board->slotAt(LaunchBoard::SlotCount) && !m_pending.isActive())
        m_pending.start();
}

void LaunchIcons::catalogChanged()
{
    if (!m_started)
        return;
    m_read = true;
    m_valueByLaunchString.clear();
    // An installed program may have brought new icon files.
    m_loader->clear();
    update();
}

void LaunchIcons::themeChanged()
{
    // The icons shown stay until those of the new theme are there.
    ProgramIcons::setUpThemeLookup();
    m_loader->clear();
    if (!m_pending.isActive())
        m_pending.start();
}

int LaunchIcons::iconSide() const
{
    // One size for all, which the least of the buttons shown has room for: rows that differ by
    // a pixel get the same icons.
    int side = 0;
    for (int place = 1; place <= LaunchBoard::SlotCount; ++place) {
        const auto *button = qobject_cast<const LaunchButton *>(m_board->button(place));
        if (button && button->isVisibleTo(m_board)) {
            const int fits = button->iconSideAt(button->height());
            side = side == 0 ? fits : std::min(side, fits);
        }
    }
    return side > 0 ? side : IconSide;
}

std::optional<QString> LaunchIcons::iconValueOf(const QString &launchString)
{
    const auto known = m_valueByLaunchString.constFind(launchString);
    if (known != m_valueByLaunchString.cend())
        return *known;
    // A desktop entry names its own icon. It is not kept by the launch string: the entry may
    // have been edited since, which the looks follow.
    if (DesktopLaunch::isEntryName(launchString)) {
        const std::optional<EntryLook> look = m_looks->look(launchString);
        return look ? std::optional<QString>(look->icon) : std::nullopt;
    }
    if (m_valueByLaunchString.size() >= MostRemembered)
        m_valueByLaunchString.clear();
    const QStringList words = splitCommandLine(QStringView(launchString).left(LongestLooked));
    return *m_valueByLaunchString.insert(launchString, m_catalog->catalog()->icons.iconFor(words));
}

QIcon LaunchIcons::iconFor(const QString &launchString)
{
    if (!m_read || !m_catalog->catalog() || launchString.trimmed().isEmpty())
        return {};
    const std::optional<QString> value = iconValueOf(launchString);
    return value ? m_loader->icon(*value, IconSide, m_board->devicePixelRatioF()) : QIcon();
}

void LaunchIcons::update()
{
    if (!m_read || !m_catalog->catalog())
        return;
    const int side = iconSide();
    const qreal ratio = m_board->devicePixelRatioF();
    for (int place = 1; place <= LaunchBoard::SlotCount; ++place) {
        const int position = m_board->slotAt(place) - 1;
        // A button without a launch string of its own starts the selected one: it has no
        // program of its own to show.
        const QString launch =
            position < m_launches->count() ? m_launches->entry(position) : QString();
        const std::optional<QString> found =
            launch.trimmed().isEmpty() ? QString() : iconValueOf(launch);
        QAbstractButton *button = m_board->button(place);
        if (button->iconSize() != QSize(side, side))
            button->setIconSize(QSize(side, side));
        // The icon shown stays until the entry it would come from has been read.
        if (!found)
            continue;
        const QString &value = *found;
        const QIcon icon = m_loader->icon(value, side, ratio);
        // The same icon read again, or at another size, keeps showing meanwhile.
        if (icon.isNull() && m_loader->isLoading(value, side, ratio) && m_shown[place - 1] == value)
            continue;
        m_shown[place - 1] = value;
        if (button->icon().cacheKey() != icon.cacheKey())
            button->setIcon(icon);
    }
    if (!m_loader->isLoading() && !m_looks->isReading())
        emit updated();
}
