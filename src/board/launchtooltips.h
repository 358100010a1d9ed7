#pragma once

#include <QObject>
#include <QTimer>

class LaunchBoard;
class Launcher;

/// Keeps each launch button's tooltip, which screen readers read as its description, saying
/// what a click on it does now. Changes of the lists and of the launch list's selection are
/// gathered and applied once the event loop runs again, so that a long read costs one update
/// per batch rather than one per entry.
class LaunchToolTips : public QObject {
    Q_OBJECT

public:
    /// Sets the tooltips at once and follows the launcher's two lists from then on.
    LaunchToolTips(LaunchBoard *board, const Launcher *launcher, QObject *parent = nullptr);

    /// Applies a gathered change now instead of when the event loop runs.
    void flush();

private:
    void changedFrom(int position);
    void update();

    LaunchBoard *m_board;
    const Launcher *m_launcher;
    QTimer m_pending;
};
