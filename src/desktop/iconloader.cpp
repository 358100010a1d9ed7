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

QString keyOf(const QString &iconValue, int side)
{
    return QString::number(side) + u'\n' + iconValue;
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

QIcon IconLoader::icon(const QString &iconValue, int side)
{
    if (iconValue.isEmpty() || side <= 0)
        return {};
    const QString key = keyOf(iconValue, side);
    if (const auto known = m_icons.constFind(key); known != m_icons.cend())
        return *known;
    if (m_waiting.contains(key))
        return {};
    m_waiting.insert(key);
    m_worker.start([this, shared = m_shared, key, iconValue, side] {
        if (shared->cancelled)
            return;
        QImage image;
        {
            const std::lock_guard<std::mutex> locked(shared->lock);
            image = ProgramIcons::picture(iconValue, side, shared->themes);
        }
        // The destructor waits for this task, so the call is queued before this object goes.
        QMetaObject::invokeMethod(
            this, [this, key, iconValue, image] { arrived(key, iconValue, image); },
            Qt::QueuedConnection);
    });
    return {};
}

bool IconLoader::isLoading(const QString &iconValue, int side) const
{
    return m_waiting.contains(keyOf(iconValue, side));
}

void IconLoader::clear()
{
    m_icons.clear();
    // Icons asked for before still arrive; the lookups of theme folders start afresh.
    auto fresh = std::make_shared<Shared>(IconSearch::current());
    fresh->cancelled = false;
    m_shared->cancelled = true;
    m_worker.clear();
    m_shared = std::move(fresh);
    const QSet<QString> waiting = std::exchange(m_waiting, {});
    for (const QString &key : waiting) {
        const qsizetype newline = key.indexOf(u'\n');
        icon(key.mid(newline + 1), key.left(newline).toInt());
    }
}

void IconLoader::arrived(const QString &key, const QString &iconValue, const QImage &image)
{
    if (!m_waiting.remove(key))
        return;
    m_icons.insert(key, image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    emit loaded(iconValue);
}
