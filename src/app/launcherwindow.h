#pragma once

#include <QMainWindow>

class BoardKeys;
class CatalogReader;
class CloseGuard;
class DataInputPanel;
class DataMenu;
class HistoryActions;
class LaunchBoard;
class LaunchIcons;
class Launcher;
class ListFollower;
class ListHistory;
class ListStore;
class ListsFrame;
class MessageBar;
class PageKeeper;
class ProgramStarter;
class QAction;
class SlotFinder;
class UnsavedChanges;
class WindowNotices;
class WindowPlacement;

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
    /// Shows the window where placement() kept it, or centred on its screen at its designed
    /// size or, where that does not fit the screen, at the largest size of the same proportions
    /// that does.
    void showCentred();
    /// Reads the rest of the lists at once, without showing the window: one that is not shown
    /// is never painted, which is when the rest is read otherwise.
    void startHidden();
    /// Keeps the window's place in file when it closes; see WindowPlacement::keepIn().
    void keepPlaceIn(const QString &file);

    // The parts.
    LaunchBoard *board() const { return m_board; }
    DataInputPanel *input() const { return m_input; }
    ListsFrame *lists() const { return m_lists; }
    ListStore *store() const { return m_store; }
    ListHistory *history() const { return m_history; }
    ListFollower *follower() const { return m_follower; }
    Launcher *launcher() const { return m_launcher; }
    LaunchIcons *icons() const { return m_icons; }
    SlotFinder *finder() const { return m_finder; }
    /// The bar over the top of the window that tells of changes on disk and offers Undo.
    MessageBar *messageBar() const { return m_bar; }
    WindowNotices *notices() const { return m_notices; }
    CloseGuard *closeGuard() const { return m_guard; }
    WindowPlacement *placement() const { return m_placement; }
    PageKeeper *pages() const { return m_pages; }
    QAction *undoAction() const;
    QAction *redoAction() const;
    /// "Settings…", Ctrl+, in the window and in the launch buttons' context menu; whoever keeps
    /// the settings answers it.
    QAction *settingsAction() const { return m_settingsAction; }
    /// Opens the find field over the grid, as Ctrl+F does.
    void openFind();

signals:
    /// The window has been painted for the first time, and that paint has ended.
    void firstPainted();
    /// The window has closed, not only hidden: the program is to end.
    void closed();

protected:
    bool event(QEvent *event) override;
    /// Closes as the close guard lets it, or hides where the program keeps running, keeping the
    /// window's place and page either way.
    void closeEvent(QCloseEvent *event) override;

private:
    // The steps of building the window, in order.
    QWidget *buildFrames();
    void buildLists(const QString &listFolder, QWidget *client);
    void buildMenus();
    void buildLaunching(ProgramStarter *starter);
    void buildFind();
    void buildClosing();
    void orderTabs();

    void readRest();
    void addLargePictures();
    void showModified(bool modified);

    LaunchBoard *m_board = nullptr;
    DataInputPanel *m_input = nullptr;
    ListsFrame *m_lists = nullptr;
    ListStore *m_store = nullptr;
    UnsavedChanges *m_changes = nullptr;
    ListHistory *m_history = nullptr;
    ListFollower *m_follower = nullptr;
    MessageBar *m_bar = nullptr;
    HistoryActions *m_historyActions = nullptr;
    WindowNotices *m_notices = nullptr;
    DataMenu *m_data = nullptr;
    Launcher *m_launcher = nullptr;
    CatalogReader *m_catalog = nullptr;
    LaunchIcons *m_icons = nullptr;
    SlotFinder *m_finder = nullptr;
    BoardKeys *m_boardKeys = nullptr;
    QAction *m_settingsAction = nullptr;
    CloseGuard *m_guard = nullptr;
    WindowPlacement *m_placement = nullptr;
    PageKeeper *m_pages = nullptr;
    bool m_painted = false;
    bool m_readRestAfterPaint = false;
};
