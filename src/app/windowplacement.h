#pragma once

#include <QElapsedTimer>
#include <QMargins>
#include <QObject>
#include <QSize>
#include <QString>

#include <optional>

class QMainWindow;

/// Where the window shows: centred at its designed size, or where it was when it last closed, on
/// the screen that holds the pointer, and kept on the screen once its frame is known. Shown again
/// after it was hidden or minimized, it moves to the pointer's screen, keeping its size.
class WindowPlacement : public QObject {
    Q_OBJECT

public:
    /// designSize is the client area as designed, below the menu bar.
    WindowPlacement(QMainWindow *window, QSize designSize);

    /// Keeps the window's size, position and maximized state in file when it closes; the next
    /// show() shows it there again, kept on the screens of that time. Without a file, or before
    /// one is written, the window opens centred as designed.
    void keepIn(const QString &file) { m_file = file; }
    /// Shows the window where it was kept, or else centred on the pointer's screen, at its
    /// designed size or, where that does not fit the screen, at the largest size of the same
    /// proportions that does. A window kept on another screen than the pointer's comes centred
    /// onto the pointer's at its kept size.
    void show();
    /// Keeps where the window is now in the file, if there is one.
    void keep();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    /// Fits the window shown to its screen now that its frame is known.
    void keepOnScreen();

private:
    // Sets the geometry the window is to show at, and returns whether it is to show maximized.
    bool place();
    std::optional<bool> placeAsKept();
    QMargins frameMargins() const;
    // Moves the window, about to be shown again, onto the screen the pointer is on.
    void moveToPointerScreen();

    QMainWindow *m_window;
    QSize m_design;
    QString m_file;
    // Shown where it was last time: kept on the screen, not fitted to the design.
    bool m_placed = false;
    // Being shown by show(), which places the window itself.
    bool m_showing = false;
    // Placed for its first show.
    bool m_shown = false;
    // The size asked for at the first show, and whether the window system gave another, as a
    // tiling compositor does: then the size it has is the layout's, not the user's.
    QSize m_asked;
    bool m_sizeImposed = false;
    QElapsedTimer m_shownAt;
};
