#pragma once

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class IconThemeLookup;

/// Loads the icons that Icon values name on a worker thread, one at a time, each decoded at the
/// size it is shown at and kept as that one small pixmap. Nothing the GUI thread does with them
/// reads a file, so a painted icon can never wait for one.
class IconLoader : public QObject {
    Q_OBJECT

public:
    /// What makes the picture of an Icon value at a number of pixels; ProgramIcons::picture.
    /// Called on a worker thread.
    using Decoder =
        std::function<QImage(const QString &iconValue, int pixels, IconThemeLookup &themes)>;

    /// Looks icons up in the themes as QIcon is set up now.
    explicit IconLoader(QObject *parent = nullptr);
    /// The same, with decode making the pictures.
    explicit IconLoader(Decoder decode, QObject *parent = nullptr);
    /// Drops the icons not yet loaded and returns at once: a picture being decoded is finished
    /// on its worker, which then ends, and the picture is dropped.
    ~IconLoader() override;

    /// The icon iconValue names, side pixels on a side on a screen of devicePixelRatio: drawn
    /// at side × devicePixelRatio device pixels, so that it is sharp there. Null while it is
    /// loaded (loaded() tells when it is there) or when there is none.
    QIcon icon(const QString &iconValue, int side, qreal devicePixelRatio = 1);
    /// Whether an icon asked for is still being loaded.
    bool isLoading() const { return !m_waiting.isEmpty(); }
    /// Whether the icon of iconValue at side pixels on devicePixelRatio is being loaded.
    bool isLoading(const QString &iconValue, int side, qreal devicePixelRatio = 1) const;
    /// Forgets the icons loaded, as when the files or the theme may have changed.
    void clear();

    /// The most icons kept; those shown are kept by whoever shows them.
    static constexpr qsizetype MaxKept = 1024;

signals:
    /// The icon of iconValue has been loaded, or found missing.
    void loaded(const QString &iconValue);

private:
    struct Shared;
    struct Request {
        QString iconValue;
        int side = 0;
        qreal devicePixelRatio = 1;
    };
    void load(const QString &key, const Request &request);
    void arrived(const QString &key, const QImage &image);
    static void work(const std::shared_ptr<Shared> &shared);

    Decoder m_decode;
    std::shared_ptr<Shared> m_shared;
    QHash<QString, QIcon> m_icons;
    QHash<QString, Request> m_waiting;
};
