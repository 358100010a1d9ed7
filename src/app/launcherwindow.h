#pragma once

#include "pagememory.h"

#include <QMainWindow>

#include <optional>

class DataInputPanel;
class DataMenu;
class HistoryActions;
class LaunchBoard;
class ListFollower;
class ListHistory;
class MessageBar;
class ProgramStarter;
class ListStore;
class ListsFrame;
class QAction;
class QSessionManager;
class SlotFinder;
class UnsavedChanges;

/// The launcher's one window: the launch buttons, the Data Input panel, the two lists and the
/// menu bar. It composes the parts and wires them together.
class LauncherWindow : public QMainWindow {
    Q_OBJECT

public:
    /// listFolder is where the list files live; starter starts the launch buttons' programs and
    /// must outlive the window.
    LauncherWindow(const QString &listFolder, ProgramStarter *starter, QWidget *parent = nullptr);

    /// Reads the first entries of the names file and the launch file into the lists and
    /// captions the buttons from the names; runs before the window is first shown. The rest of
    /// the files is read once the window has been painted, the list-file commands waiting for it
    /// as during a Load, and the captions are refreshed again at its end.
    void startup();
    /// Shows the window centred on its screen, at its designed size or, where that does not fit
    /// the screen, at the largest size of the same proportions that does.
    void showCentred();
    /// Keeps the window's size, position and maximized state in file when it closes; the next
    /// showCentred() shows it there again, kept on the screens of that time. Without a file, or
    /// before one is written, the window opens centred as designed.
    void keepPlaceIn(const QString &file) { m_placeFile = file; }
    /// Keeps the page shown when the window closes in the file at path, and shows the page kept
    /// there once the lists have been read whole.
    void rememberPageIn(const QString &path);
    /// Shows page of the launch board, in place of the one the window would open on again.
    void showPage(int page);
    /// Tells text in a message beside the window that neither waits nor blocks the window.
    void showNotice(const QString &text);

    /// What a log-out that lets the window ask the user does: asks about unsaved changes as a
    /// close does and saves them when told. False when the session must not end: the user
    /// cancelled, or the lists could not be saved, a save refused while a read runs included.
    bool askBeforeSessionEnds();

    LaunchBoard *board() const { return m_board; }
    DataInputPanel *input() const { return m_input; }
    ListsFrame *lists() const { return m_lists; }
    ListHistory *history() const { return m_history; }
    ListFollower *follower() const { return m_follower; }
    /// The bar over the top of the window that tells of changes on disk and offers Undo.
    MessageBar *messageBar() const { return m_bar; }
    QAction *undoAction() const;
    QAction *redoAction() const;

protected:
    bool event(QEvent *event) override;
    /// Asks before closing on unsaved changes, except after Data, Exit. A close while a list
    /// file is being read waits for the read to stop after its current field.
    void closeEvent(QCloseEvent *event) override;

private:
    void readRest();
    void restorePage();
    enum class Answer { Save, Discard, Cancel };
    Answer askToSave();
    bool saveLists();
    void closeAfterRead(Answer answer);
    void commitData(QSessionManager &manager);
    void keepOnScreen();
    bool showAtKeptPlace();
    void keepPlace();
    QMargins frameMargins() const;
    void showModified(bool modified);
    void showWriteFailures(const QStringList &failures);
    void showEntriesLeftOut(const QStringList &files);
    void showFilesChanged(const QStringList &files);
    // A read can end before the window shows; its warning waits for the window.
    void showReadWarning(const QString &text, const QStringList &details);
    void showWarning(const QString &text, const QStringList &details);

    LaunchBoard *m_board;
    DataInputPanel *m_input;
    ListsFrame *m_lists;
    ListStore *m_store;
    bool m_readRestAfterPaint = false;
    UnsavedChanges *m_changes;
    ListHistory *m_history;
    ListFollower *m_follower;
    MessageBar *m_bar;
    HistoryActions *m_historyActions;
    DataMenu *m_data;
    QAction *m_save;
    std::optional<Answer> m_closeAfterRead;
    bool m_closeWithoutAsking = false;
    bool m_iconComplete = false;
    SlotFinder *m_finder = nullptr;
    QString m_placeFile;
    // Shown where it was last time: kept on the screen, not fitted to the design.
    bool m_placed = false;
    PageMemory m_pageMemory;
    bool m_restorePage = false;
};
