/*
 * Keeps a window's place in a small text file and works out where it goes on the screens of the
 * moment. Reading is strict about the rectangle but lenient about the flags: without a valid
 * geometry there is no place at all, while a missing or odd flag takes its default. Writing
 * replaces the whole file, and placing touches neither the file nor the object.
 */
#include "windowstate.h"

#include "regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStyle>

#include <algorithm>

namespace {

// The file is read before the window shows: a few lines, and anything longer is not ours.
constexpr qint64 LongestFile = 4096;
constexpr QByteArrayView Section = "[window]";
constexpr QByteArrayView GeometryKey = "geometry";
constexpr QByteArrayView MaximizedKey = "maximized";
constexpr QByteArrayView PositionedKey = "positioned";
// How an INI file of settings writes a rectangle, so that files kept by earlier versions read
// as before.
constexpr QByteArrayView RectStart = "@Rect(";

// Only the exact lower-case words count; for anything else read() falls back to the flag's
// default.
std::optional<bool> boolOf(QByteArrayView value)
{
    if (value == "true")
        return true;
    if (value == "false")
        return false;
    return std::nullopt;
}

// "@Rect(10 20 800 600)" gives x 10, y 20, width 800 and height 600. Malformed text gives a null
// rectangle, which read() turns down as invalid. Numbers must be parted by single blanks, as a
// double one yields an empty fifth part.
QRect rectOf(QByteArrayView value)
{
    if (!value.startsWith(RectStart) || !value.endsWith(')'))
        return {};
    const QList<QByteArray> numbers =
        value.sliced(RectStart.size(), value.size() - RectStart.size() - 1)
            .toByteArray()
            .split(' ');
    if (numbers.size() != 4)
        return {};
    int n[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        n[i] = numbers[i].toInt(&ok);
        if (!ok)
            return {};
    }
    return QRect(n[0], n[1], n[2], n[3]);
}

QByteArray rectText(const QRect &rect)
{
    return RectStart.toByteArray() + QByteArray::number(rect.x()) + ' ' +
           QByteArray::number(rect.y()) + ' ' + QByteArray::number(rect.width()) + ' ' +
           QByteArray::number(rect.height()) + ')';
}

QByteArray boolText(bool value)
{
    return value ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
}

// Areas that do not meet intersect in an invalid rectangle, which counts as 0. The product is
// taken in 64 bits, so that large sides cannot overflow an int.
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
    // Opened as the list files are: a FIFO or a device there must not keep the window from
    // showing.
    QFile file;
    if (!openRegularFile(file, m_file))
        return std::nullopt;
    // One byte more than the bound is asked for: a file of exactly 4096 bytes passes, and a longer
    // one shows itself by the extra byte.
    const QByteArray bytes = readAtMost(file, LongestFile + 1);
    if (bytes.size() > LongestFile)
        return std::nullopt;
    QRect geometry;
    std::optional<bool> maximized;
    std::optional<bool> positioned;
    bool inSection = false;
    for (const QByteArray &raw : bytes.split('\n')) {
        const QByteArrayView line = QByteArrayView(raw).trimmed();
        if (line.startsWith('[')) {
            // Any other section header ends ours, so that keys of the same name there are skipped.
            // Where a key is repeated, the last one counts.
            inSection = line == Section;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inSection || equals < 0)
            continue;
        const QByteArrayView key = line.first(equals).trimmed();
        const QByteArrayView value = line.sliced(equals + 1).trimmed();
        if (key == GeometryKey)
            geometry = rectOf(value);
        else if (key == MaximizedKey)
            maximized = boolOf(value);
        else if (key == PositionedKey)
            positioned = boolOf(value);
    }
    // Also turns down a width or height of zero or less.
    if (!geometry.isValid())
        return std::nullopt;
    return Place{geometry, maximized.value_or(false), positioned.value_or(true)};
}

bool WindowState::write(const Place &place)
{
    const auto fail = [this](const QString &reason) {
        m_error = QStringLiteral("%1 could not be written: %2").arg(m_file, reason);
        return false;
    };
    // Whatever else stands at the path is somebody else's; a write would wait on it or replace it.
    const QFileInfo info(m_file);
    if (info.exists() && !info.isFile())
        return fail(QStringLiteral("it is not a regular file"));
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("its folder cannot be made"));
    // The bytes go to a temporary file that takes the place of the old one only at commit(), so a
    // failed write leaves the earlier state whole.
    QSaveFile file(m_file);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    const QByteArray bytes = Section.toByteArray() + '\n' + GeometryKey.toByteArray() + '=' +
                             rectText(place.geometry) + '\n' + MaximizedKey.toByteArray() + '=' +
                             boolText(place.maximized) + '\n' + PositionedKey.toByteArray() + '=' +
                             boolText(place.positioned) + '\n';
    if (file.write(bytes) != bytes.size() || !file.commit())
        return fail(file.errorString());
    m_error.clear();
    return true;
}

QRect WindowState::placeOn(QRect geometry, bool positioned, QMargins frame,
                           const QList<QRect> &available, QSize minimum)
{
    if (available.isEmpty())
        return geometry;
    // From here on the frame is included, as it has to fit the screen too; the margins come off
    // again at the end.
    QRect outer = geometry.marginsAdded(frame);
    QRect screen = available.first();
    if (positioned) {
        qint64 most = 0;
        for (const QRect &candidate : available) {
            const qint64 shared = area(candidate.intersected(outer));
            // Strictly more, so that of equal shares the earlier screen wins, and with no overlap
            // the first one stays.
            if (shared > most) {
                most = shared;
                screen = candidate;
            }
        }
    }
    // Never smaller than the window can be, even where that overhangs a tiny screen.
    const QSize least = minimum.grownBy(frame);
    // The minimum is applied last and so wins over the screen. A frame 2000 wide on a screen 1920
    // wide becomes 1920, or 1950 if that is the least.
    outer.setSize(outer.size().boundedTo(screen.size()).expandedTo(least));
    if (!positioned) {
        outer = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, outer.size(), screen);
    } else {
        // The far edges are pulled in first and the near ones after them, so that a frame larger
        // than the screen overhangs at the right and bottom, not at the top left.
        outer.moveRight(std::min(outer.right(), screen.right()));
        outer.moveBottom(std::min(outer.bottom(), screen.bottom()));
    }
    // The title bar stays reachable.
    outer.moveLeft(std::max(outer.left(), screen.left()));
    outer.moveTop(std::max(outer.top(), screen.top()));
    return outer.marginsRemoved(frame);
}
