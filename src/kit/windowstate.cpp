#include "windowstate.h"

#include <QSettings>
#include <QStyle>

#include <algorithm>

namespace {

const QString GeometryKey = QStringLiteral("window/geometry");
const QString MaximizedKey = QStringLiteral("window/maximized");
const QString PositionedKey = QStringLiteral("window/positioned");

qint64 area(const QRect &rect)
{
    return rect.isValid() ? qint64(rect.width()) * rect.height() : 0;
}

} // namespace

WindowState::WindowState(QString file)
    : m_file(std::move(file))
{}

std::optional<WindowState::Place> WindowState::read() const
{
    const QSettings settings(m_file, QSettings::IniFormat);
    const QRect geometry = settings.value(GeometryKey).toRect();
    if (settings.status() != QSettings::NoError || !geometry.isValid())
        return std::nullopt;
    return Place{geometry, settings.value(MaximizedKey, false).toBool(),
                 settings.value(PositionedKey, true).toBool()};
}

bool WindowState::write(const Place &place)
{
    QSettings settings(m_file, QSettings::IniFormat);
    settings.setValue(GeometryKey, place.geometry);
    settings.setValue(MaximizedKey, place.maximized);
    settings.setValue(PositionedKey, place.positioned);
    settings.sync();
    switch (settings.status()) {
    case QSettings::NoError:
        m_error.clear();
        return true;
    case QSettings::AccessError:
        m_error = QStringLiteral("%1 could not be written").arg(m_file);
        return false;
    case QSettings::FormatError:
        m_error = QStringLiteral("%1 is not an INI file").arg(m_file);
        return false;
    }
    return false;
}

QRect WindowState::placeOn(QRect geometry, bool positioned, QMargins frame,
                           const QList<QRect> &available, QSize minimum)
{
    if (available.isEmpty())
        return geometry;
    QRect outer = geometry.marginsAdded(frame);
    QRect screen = available.first();
    if (positioned) {
        qint64 most = 0;
        for (const QRect &candidate : available) {
            const qint64 shared = area(candidate.intersected(outer));
            if (shared > most) {
                most = shared;
                screen = candidate;
            }
        }
    }
    // Never smaller than the window can be, even where that overhangs a tiny screen.
    const QSize least = minimum.grownBy(frame);
    outer.setSize(outer.size().boundedTo(screen.size()).expandedTo(least));
    if (!positioned) {
        outer = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, outer.size(), screen);
    } else {
        outer.moveRight(std::min(outer.right(), screen.right()));
        outer.moveBottom(std::min(outer.bottom(), screen.bottom()));
    }
    // The title bar stays reachable.
    outer.moveLeft(std::max(outer.left(), screen.left()));
    outer.moveTop(std::max(outer.top(), screen.top()));
    return outer.marginsRemoved(frame);
}
