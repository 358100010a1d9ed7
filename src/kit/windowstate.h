#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QString>

#include <optional>

/// A window's size, position and maximized state, kept from one run to the next in a small INI
/// file of the user's configuration folder.
class WindowState {
public:
    struct Place {
        /// The window's normal geometry, without its frame: where it goes when not maximized.
        QRect geometry;
        bool maximized = false;
        /// False where the window system keeps positions to itself: only the size counts.
        bool positioned = true;
    };

    explicit WindowState(QString file);

    /// The place written last, if any was and it is whole.
    std::optional<Place> read() const;
    /// Keeps place; false with errorString() when the file could not be written.
    bool write(const Place &place);
    QString errorString() const { return m_error; }

    /// Where a window kept at geometry, inside frame margins, goes among screens given by their
    /// available areas: onto the area that holds the largest part of its frame (the first
    /// area when none does), shrunk to fit it but not below minimum, and moved inside it. Without
    /// a position the frame is centred on the first area.
    static QRect placeOn(QRect geometry, bool positioned, QMargins frame,
                         const QList<QRect> &available, QSize minimum);

private:
    QString m_file;
    QString m_error;
};
