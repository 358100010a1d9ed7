#include "iconloader.h"

#include "programicons.h"

#include <QPixmap>
#include <QThreadPool>

#include <deque>
#include <mutex>
#include <tuple>

// What one loader and the task that decodes its icons share. The task holds it as long as it
// runs, so the loader can go without waiting for a decode: the task then drops the picture
// and ends by itself.
struct IconLoader::Shared {
    Shared(IconSearch search, IconLoader *loader, Decoder decoder)
        : themes(std::move(search))
        , decode(std::move(decoder))
        , owner(loader)
    {}

    // Only the one task that runs at a time uses these.
    IconThemeLookup themes;
    const Decoder decode;

    std::mutex lock;
    // Under lock: the loader, until it is gone or has started afresh; what it waits for, in
    // the order asked; whether a task is on its way through them.
    IconLoader *owner;
    std::deque<std::pair<QString, Request>> queue;
    bool running = false;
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
    : IconLoader(&ProgramIcons::picture, parent)
{}

IconLoader::IconLoader(Decoder decode, QObject *parent)
    : QObject(parent)
    , m_decode(std::move(decode))
    , m_shared(std::make_shared<Shared>(IconSearch::current(), this, m_decode))
{}

IconLoader::~IconLoader()
{
    const std::lock_guard<std::mutex> locked(m_shared->lock);
    m_shared->owner = nullptr;
    m_shared->queue.clear();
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
    const std::lock_guard<std::mutex> locked(m_shared->lock);
    m_shared->queue.emplace_back(key, request);
    if (m_shared->running)
        return;
    m_shared->running = true;
    // Qt's own pool: the application waits for it as it ends, never a window that closes.
    QThreadPool::globalInstance()->start([shared = m_shared] { work(shared); });
}

void IconLoader::work(const std::shared_ptr<Shared> &shared)
{
    for (;;) {
        QString key;
        Request request;
        {
            const std::lock_guard<std::mutex> locked(shared->lock);
            if (!shared->owner || shared->queue.empty()) {
                shared->running = false;
                return;
            }
            std::tie(key, request) = std::move(shared->queue.front());
            shared->queue.pop_front();
        }
        // Drawn, or scaled, straight to the screen's pixels: never scaled up again on it.
        const int pixels = std::max(1, qRound(request.side * request.devicePixelRatio));
        const QImage image = shared->decode(request.iconValue, pixels, shared->themes);
        const std::lock_guard<std::mutex> locked(shared->lock);
        // Posted while the loader cannot be going: its destructor takes the lock first, and a
        // call posted to it is dropped when it goes.
        if (IconLoader *owner = shared->owner) {
            QMetaObject::invokeMethod(
                owner,
                [owner, shared, key, image] {
                    // Of a theme since left: the same icon is on its way again.
                    if (shared == owner->m_shared)
                        owner->arrived(key, image);
                },
                Qt::QueuedConnection);
        }
    }
}

bool IconLoader::isLoading(const QString &iconValue, int side, qreal devicePixelRatio) const
{
    return m_waiting.contains(keyOf(iconValue, side, devicePixelRatio));
}

void IconLoader::clear()
{
    m_icons.clear();
    // Icons asked for before still arrive; the lookups of theme folders start afresh.
    auto fresh = std::make_shared<Shared>(IconSearch::current(), this, m_decode);
    {
        const std::lock_guard<std::mutex> locked(m_shared->lock);
        m_shared->owner = nullptr;
        m_shared->queue.clear();
    }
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
