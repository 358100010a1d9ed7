#pragma once

#include <QObject>
#include <QStringList>

class QWidget;

/// What the window tells in message boxes: a notice that neither waits nor blocks, and the
/// warnings about list files that could not be read whole, written or written back.
class WindowNotices : public QObject {
    Q_OBJECT

public:
    /// The boxes stand over window, titled title.
    WindowNotices(QWidget *window, const QString &title);

    /// Tells text in a message beside the window that neither waits nor blocks the window.
    void showNotice(const QString &text);
    /// Tells text with details, one a line, and waits for the user's OK.
    void showWarning(const QString &text, const QStringList &details);

public slots:
    /// The lists could not be saved: one line for each file, naming it and the reason.
    void showWriteFailures(const QStringList &failures);
    /// A save was refused because the lists are still being read.
    void showStillReading();
    /// A read left out the entries of files that did not fit.
    void showEntriesLeftOut(const QStringList &files);
    /// Another program changed files while they were read.
    void showFilesChanged(const QStringList &files);
    /// An undone Clear could not write files back.
    void showRestoreFailed(const QStringList &files);

private:
    // A read can end before the window shows; its warning waits for the window.
    void showReadWarning(const QString &text, const QStringList &details);

    QWidget *m_window;
    QString m_title;
};
