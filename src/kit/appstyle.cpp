#include "appstyle.h"

#include <QApplication>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPixmapCache>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

#include <functional>
#include <optional>

namespace {

// An icon made the first time it is drawn or measured.
class LazyIconEngine : public QIconEngine {
public:
    explicit LazyIconEngine(std::function<QIcon()> make)
        : m_make(std::move(make))
    {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    // The size comes in device pixels.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        return icon().pixmap((QSizeF(size) / scale).toSize(), scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // Asked early, as whether there is an icon at all; there is.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("PellumoLazyIconEngine"); }
    QIconEngine *clone() const override { return new LazyIconEngine(*this); }

private:
    const QIcon &icon()
    {
        if (!m_icon)
            m_icon = m_make();
        return *m_icon;
    }

    std::function<QIcon()> m_make;
    std::optional<QIcon> m_icon;
};

// Where QPixmap(fileName) looks before it reads the file: its cache, under a key made of the
// file's path, time and size and the kind of pixmap, each number written as its bytes in memory
// order, low half first. A key that does not match only leaves the reading to QPixmap.
QString pixmapCacheKey(const QFileInfo &file)
{
    QString key = QStringLiteral("qt_pixmap") + file.absoluteFilePath();
    const auto append = [&key](auto value) {
        const auto *bytes = reinterpret_cast<const unsigned char *>(&value);
        for (size_t i = 0; i < sizeof value; ++i) {
            key += QLatin1Char("0123456789abcdef"[bytes[i] & 0xf]);
            key += QLatin1Char("0123456789abcdef"[bytes[i] >> 4]);
        }
    };
    append(uint(file.lastModified().toSecsSinceEpoch()));
    append(quint64(file.size()));
    append(uint(0)); // a pixmap, not a bitmap
    return key;
}

// Reads a PNG picture of the style's as QPixmap(fileName) would, without the guessing, and
// leaves it where QPixmap looks first.
void preloadPicture(const QString &fileName)
{
    const QFileInfo file(fileName);
    const QString key = pixmapCacheKey(file);
    QPixmap cached;
    if (!file.exists() || QPixmapCache::find(key, &cached))
        return;
    QImageReader reader(fileName, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (!image.isNull())
        QPixmapCache::insert(key, QPixmap::fromImage(image));
}

} // namespace

AppStyle::AppStyle()
    : QProxyStyle(QApplication::style())
{
    if (baseName(this).compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0)
        preloadPicture(QStringLiteral(":/qt-project.org/styles/commonstyle/images/"
                                      "fusion_groupbox.png"));
}

QString AppStyle::baseName(const QStyle *style)
{
    while (const auto *proxy = qobject_cast<const QProxyStyle *>(style))
        style = proxy->baseStyle();
    return style ? style->name() : QString();
}

QIcon AppStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                             const QWidget *widget) const
{
    if (standardIcon != SP_ToolBarHorizontalExtensionButton &&
        standardIcon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // The widget, which only tells the direction, may be gone by the time the arrow is shown;
    // so may the style, or it may have been replaced.
    const Qt::LayoutDirection direction =
        widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
    return QIcon(
        new LazyIconEngine([style = QPointer<QStyle>(baseStyle()), standardIcon, direction] {
            if (!style)
                return QIcon();
            QStyleOption directed;
            directed.direction = direction;
            return style->standardIcon(standardIcon, &directed);
        }));
}
