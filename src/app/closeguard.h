#pragma once

#include <QObject>

#include <functional>
#include <optional>

class DataMenu;
class ListStore;
class QSessionManager;
class QWidget;
class UnsavedChanges;
class WindowNotices;

/// Stands between the window and its closing: asks about unsaved changes, saves them on the way
/// out when told, lets a close wait for a read, and answers a log-out.
class CloseGuard : public QObject {
    Q_OBJECT

public:
    /// Saves as data's Save does, its warnings told by notices; the question is a box over
    /// window, titled title.
    CloseGuard(QWidget *window, ListStore *store, UnsavedChanges *changes, DataMenu *data,
               WindowNotices *notices, const QString &title);

    /// Whether a close of the window goes ahead now: asks on unsaved changes, except after
    /// closeWithoutAsking(). A close while a list file is being read waits for the read to stop
    /// after its current field, then closes the window again.
    bool mayClose();
    /// Closes the window without a question: its lists were saved.
    void closeWithoutAsking();
    /// What a log-out that lets the window ask the user does: asks about unsaved changes as a
    /// close does and saves them when told. False when the session must not end: the user
    /// cancelled, or the lists could not be saved, a save refused while a read runs included.
    bool askBeforeSessionEnds();
    /// A read has ended: a close that waited for it goes on. Whether one waited.
    bool readEnded();

    /// keepRunning tells whether a close of the window only hides it, the program running on
    /// with the lists as they are, unsaved edits and all. Data, Exit, quit() and the end of the
    /// session still end the program.
    void setKeepRunning(std::function<bool()> keepRunning)
    {
        m_keepRunning = std::move(keepRunning);
    }
    /// Whether a close of the window now hides it instead of ending the program.
    bool hidesOnClose() const;
    /// Closes the window to end the program, asking about unsaved changes as a close does.
    /// Returns whether the window closed.
    bool quit();

private:
    enum class Answer { Save, Discard, Cancel };
    Answer askToSave();
    bool saveLists();
    void commitData(QSessionManager &manager);

    QWidget *m_window;
    ListStore *m_store;
    UnsavedChanges *m_changes;
    DataMenu *m_data;
    WindowNotices *m_notices;
    QString m_title;
    std::optional<Answer> m_closeAfterRead;
    bool m_withoutAsking = false;
    std::function<bool()> m_keepRunning;
    // The program is to end: a close goes ahead even where it would only hide the window.
    bool m_ending = false;
};
