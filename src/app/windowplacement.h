#pragma once

#include <QMargins>
#include <QObject>
#include <QSize>
#include <QString>

class QMainWindow;

/// Where the window shows: centred on its screen at its designed size, or where it was when it
/// last closed, and kept on the screen once its frame is known.
class WindowPlacement : public QObject {
    Q_OBJECT

public:
    /// designSize is the client area as designed, below the menu bar.
    WindowPlacement(QMainWindow *window, QSize designSize);

    /// Keeps the window's size, position and maximized state in file when it closes; the next
    /// show() shows it there again, kept on the screens of that time. Without a file, or before
    /// one is written, the window opens centred as designed.
    void keepIn(const QString &file) { m_file = file; }
    /// Shows the window where it was kept or else centred on its screen, at its designed size
    /// or, where that does not fit the screen, at the largest size of the same proportions that
    /// does.
    void show();
    /// Keeps where the window is now in the file, if there is one.
    void keep();

public slots:
    /// Fits the window shown to its screen now that its frame is known.
    void keepOnScreen();

private:
    bool showAtKeptPlace();
    QMargins frameMargins() const;

    QMainWindow *m_window;
    QSize m_design;
    QString m_file;
    // Shown where it was last time: kept on the screen, not fitted to the design.
    bool m_placed = false;
};
