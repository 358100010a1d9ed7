#include "iconloader.h"

#include "programicons.h"

#include <QPixmap>

#include <atomic>
#include <mutex>

struct IconLoader::Shared {
    explicit Shared(IconSearch search)
        : themes(std::move(search))
    {}

    std::mutex lock;
    IconThemeLookup themes;
    std::atomic_bool cancelled = false;
};

namespace {

// The device pixels of side on a screen of devicePixelRatio, and which screen: a pixmap for a
// ratio of 1.5 is another than one of the same pixels for 1.
QString keyOf(const QString &iconValue, int side, qreal devicePixelRatio)
{
    return QString::number(side) + u' ' + QString::number(devicePixelRatio) + u'\n' + iconValue;
}

} // namespace

IconLoader::IconLoader(QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>(IconSearch::current()))
{
    m_worker.setMaxThreadCount(1);
    // An idle worker thread is no memory worth keeping.
    m_worker.setExpiryTimeout(2000);
}

IconLoader::~IconLoader()
{
    m_shared->cancelled = true;
    m_worker.clear();
    m_worker.waitForDone();
}

QIcon IconLoader::icon(const QString &iconValue, int side, qreal devicePixelRatio)
{
    if (iconValue.isEmpty() || side <= 0 || !(devicePixelRatio > 0))
        return {};
    const QString key = keyOf(iconValue, side, devicePixelRatio);
    if (const auto known = m_icons.constFind(key); known != m_icons.cend())
        return *known;
    if (m_waiting.contains(key))
        return {};
    const Request request{iconValue, side, devicePixelRatio};
    m_waiting.insert(key, request);
    load(key, request);
    return {};
}

void IconLoader::load(const QString &key, const Request &request)
{
    m_worker.start([this, shared = m_shared, key, request] {
        if (shared->cancelled)
            return;
        // Drawn, or scaled, straight to the screen's pixels: never scaled up again on it.
        const int pixels = std::max(1, qRound(request.side * request.devicePixelRatio));
        QImage image;
        {
            const std::lock_guard<std::mutex> locked(shared->lock);
            image = ProgramIcons::picture(request.iconValue, pixels, shared->themes);
        }
        // The destructor waits for this task, so the call is queued before this object goes.
        QMetaObject::invokeMethod(
            this,
            [this, shared, key, image] {
                // Of a theme since left: the same icon is on its way again.
                if (shared == m_shared)
                    arrived(key, image);
            },
            Qt::QueuedConnection);
    });
}

bool IconLoader::isLoading(const QString &iconValue, int side, qreal devicePixelRatio) const
{
    return m_waiting.contains(keyOf(iconValue, side, devicePixelRatio));
}

void IconLoader::clear()
{
    m_icons.clear();
    // Icons asked for before still arrive; the lookups of theme folders start afresh.
    auto fresh = std::make_shared<Shared>(IconSearch::current());
    m_shared->cancelled = true;
    m_worker.clear();
    m_shared = std::move(fresh);
    for (auto waiting = m_waiting.cbegin(); waiting != m_waiting.cend(); ++waiting)
        load(waiting.key(), waiting.value());
}

void IconLoader::arrived(const QString &key, const QImage &image)
{
    const auto waiting = m_waiting.constFind(key);
    if (waiting == m_waiting.cend())
        return;
    const Request request = *waiting;
    m_waiting.erase(waiting);
    // A window resized again and again asks for every size on its way.
    if (m_icons.size() >= MaxKept)
        m_icons.clear();
    QIcon icon;
    if (!image.isNull()) {
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(request.devicePixelRatio);
        icon = QIcon(pixmap);
    }
    m_icons.insert(key, icon);
    emit loaded(request.iconValue);
}
