#include "launcherwindow.h"

#include "aboutmenu.h"
#include "appconfig.h"
#include "applicationcatalog.h"
#include "backupsmenu.h"
#include "boardkeys.h"
#include "buttonentrysweep.h"
#include "catalogreader.h"
#include "closeguard.h"
#include "datainputpanel.h"
#include "datamenu.h"
#include "defaultsmenu.h"
#include "disknotices.h"
#include "findbar.h"
#include "historyactions.h"
#include "launchboard.h"
#include "launcher.h"
#include "launchfeedback.h"
#include "launchicons.h"
#include "launchtooltips.h"
#include "layout.h"
#include "listfollower.h"
#include "listhistory.h"
#include "listsframe.h"
#include "liststore.h"
#include "menubarfont.h"
#include "menukeys.h"
#include "messagebar.h"
#include "pagekeeper.h"
#include "placementnoticebox.h"
#include "preloadmenu.h"
#include "programicons.h"
#include "programstarter.h"
#include "sloteditor.h"
#include "slotfinder.h"
#include "slotgestures.h"
#include "slotlist.h"
#include "unsavedchanges.h"
#include "windownotices.h"
#include "windowplacement.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGroupBox>
#include <QImageReader>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

namespace {

// The caption as the window bears it; the modified mark goes at its end.
const QString Caption = QStringLiteral("Pellumo    ");
// The client area as designed: 11880 x 8310 twips.
const QSize DesignSize(Layout::twips(11880), Layout::twips(8310));

// The 32 x 32 picture, built in: decoding it needs neither the resources nor an image reader.
#include "pellumo-32.xpm"

// One of the larger pictures. The format is named rather than guessed: guessing loads every image
// plugin installed to ask it, which costs more than the picture.
QPixmap largePicture(int size)
{
    QImageReader reader(QStringLiteral(":/icons/pellumo-%1.png").arg(size), "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

} // namespace

LauncherWindow::LauncherWindow(const QString &listFolder, ProgramStarter *starter, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Caption);
    // The title bar shows the 32 x 32 picture; the larger ones follow the first paint.
    setWindowIcon(QIcon(QPixmap(pellumo_32)));
    setFont(Layout::defaultFont());
    m_notices = new WindowNotices(this, Caption.trimmed());

    QWidget *client = buildFrames();
    buildLists(listFolder, client);
    buildMenus();
    buildLaunching(starter);
    buildClosing();
    buildFind();
    connect(this, &LauncherWindow::firstPainted, this, &LauncherWindow::addLargePictures);
    orderTabs();

    m_input->entryBox()->setFocus();
    // The entry box keeps its own undo of typing; with none left, the keys undo list edits.
    m_historyActions->shareKeysWith(m_input->entryBox());
}

QWidget *LauncherWindow::buildFrames()
{
    auto *client = new QWidget(this);
    client->resize(DesignSize);
    // Small screens and large scale factors get a smaller window; every control keeps its text.
    client->setMinimumSize(qCeil(DesignSize.width() * Layout::MinimumScale),
                           qCeil(DesignSize.height() * Layout::MinimumScale));
    setCentralWidget(client);
    m_board = new LaunchBoard(client);
    m_lists = new ListsFrame(client);
    m_board->setLists(m_lists->names(), m_lists->launches());
    m_input = new DataInputPanel(m_lists->names(), m_lists->launches(), client);
    // The window grows and shrinks; the frames and their controls keep their arrangement.
    for (QWidget *container : {client, static_cast<QWidget *>(m_board),
                               static_cast<QWidget *>(m_lists), static_cast<QWidget *>(m_input)})
        Layout::Proportional::install(container);
    // The frames' lines run through their captions, clear of the controls below them.
    for (QGroupBox *frame : {static_cast<QGroupBox *>(m_board), static_cast<QGroupBox *>(m_lists),
                             static_cast<QGroupBox *>(m_input)})
        Layout::drawAsDesigned(frame);
    // The menu bar's titles follow the window's size, as the controls' texts do.
    new MenuBarFont(menuBar(), client, DesignSize.width(), this);
    return client;
}

void LauncherWindow::buildLists(const QString &listFolder, QWidget *client)
{
    SlotList *names = m_lists->names();
    SlotList *launches = m_lists->launches();
    m_history = new ListHistory(names, launches, m_board, this);
    m_store = new ListStore(ListFiles(listFolder), names, launches, this);
    new ButtonEntrySweep(m_store, this);
    m_changes = new UnsavedChanges(m_store, this);
    connect(m_changes, &UnsavedChanges::modifiedChanged, this, &LauncherWindow::showModified);
    m_follower = new ListFollower(m_store, m_changes, m_board, this);
    m_bar = new MessageBar(this);
    // Below the frames the client holds no control: the bar lies there first.
    m_bar->setSpare([this, client] {
        int lowest = 0;
        for (const QWidget *frame :
             {static_cast<QWidget *>(m_board), static_cast<QWidget *>(m_lists),
              static_cast<QWidget *>(m_input)})
            lowest = std::max(lowest, frame->geometry().bottom() + 1);
        return client->height() - lowest;
    });
    auto *disk = new DiskNotices(m_bar, m_follower, m_history, this, Caption.trimmed());
    m_store->setOverwriteQuestion(
        [disk](const QStringList &fileNames) { return disk->askOverwrite(fileNames); });
    connect(m_follower, &ListFollower::changedOnDisk, disk, &DiskNotices::showChangedOnDisk);
    connect(m_follower, &ListFollower::readAgainFromDisk, disk, &DiskNotices::showReadAgain);
    connect(m_store, &ListStore::restoreFailed, m_notices, &WindowNotices::showRestoreFailed);

    // Undo and redo, by key and from the launch buttons' context menu; the menu bar stays as
    // it is.
    m_historyActions = new HistoryActions(m_history, this);
    addActions(m_historyActions->actions());
    connect(m_store, &ListStore::readingChanged, m_historyActions, &HistoryActions::setReading);
    // What an undo or redo put back, or a read, may differ from the files.
    connect(m_history, &ListHistory::applied, m_changes, &UnsavedChanges::filesTouched);
    // The settings are the window's own too, by key and from the same menu.
    m_settingsAction = new QAction(tr("Settings\u2026"), this);
    m_settingsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_settingsAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_settingsAction);
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    m_board->gestures()->setTrailingActions(m_historyActions->actions()
                                            << separator << m_settingsAction);
    connect(m_board->gestures()->menu(), &QMenu::aboutToShow, m_historyActions,
            &HistoryActions::update);

    m_data = new DataMenu(m_store, m_board, this);
    // Every Data item may have written or deleted the list files.
    connect(m_data, &DataMenu::filesTouched, m_changes, &UnsavedChanges::filesTouched);
    connect(m_data, &DataMenu::filesTouched, m_follower, &ListFollower::watch);
    connect(m_data, &DataMenu::cleared, disk, &DiskNotices::offerUndoClear);
}

void LauncherWindow::buildMenus()
{
    SlotList *names = m_lists->names();
    SlotList *launches = m_lists->launches();
    auto *backups = new BackupsMenu(m_store, this);
    menuBar()->addMenu(m_data);
    auto *defaults = new DefaultsMenu(names, launches, m_board, this);
    menuBar()->addMenu(defaults);
    auto *preload = new PreLoadMenu(names, launches, this);
    menuBar()->addMenu(preload);
    // What adds or removes entries waits for a read's end: the read appends the rest of each file
    // after whatever the lists hold then, so that names and launch strings would part.
    connect(m_store, &ListStore::readingChanged, m_input, &DataInputPanel::setListsReading);
    connect(m_store, &ListStore::readingChanged, defaults, &DefaultsMenu::setListsReading);
    connect(m_store, &ListStore::readingChanged, preload, &PreLoadMenu::setListsReading);
    menuBar()->addMenu(backups);
    auto *about = new AboutMenu(QStringLiteral(PELLUMO_SUPPORT_EMAIL), this);
    menuBar()->addMenu(about);
    connect(m_data, &DataMenu::writeFailed, m_notices, &WindowNotices::showWriteFailures);
    connect(backups, &BackupsMenu::writeFailed, m_notices, &WindowNotices::showWriteFailures);

    // One letter of each title, no two alike.
    auto *keys = new MenuKeys(menuBar(), this);
    keys->addMenu(m_data, 0);   // Data
    keys->addMenu(defaults, 2); // Defaults
    keys->addMenu(preload, 0);  // PreLoad
    keys->addMenu(backups, 0);  // Backups
    keys->addMenu(about, 0);    // About
    keys->addShortcut(m_data->saveAction(), QKeySequence::Save);
}

void LauncherWindow::buildLaunching(ProgramStarter *starter)
{
    SlotList *names = m_lists->names();
    SlotList *launches = m_lists->launches();
    m_launcher = new Launcher(names, launches, starter, this);
    auto *feedback = new LaunchFeedback(this);
    connect(m_board, &LaunchBoard::slotClicked, feedback, &LaunchFeedback::dismiss);
    connect(m_board, &LaunchBoard::slotClicked, m_launcher, &Launcher::launchSlot);
    connect(m_launcher, &Launcher::launchFailed, feedback,
            [this, feedback](int slot, const QString &problem) {
                // Told at the button, or at the board when its page is no longer shown.
                QWidget *button = m_board->buttonFor(slot);
                feedback->showAt(button ? button : m_board, problem);
            });
    new LaunchToolTips(m_board, m_launcher, this);
    auto *placements = new PlacementNoticeBox(this);
    // The starter may outlive the window.
    starter->setNoticeHandler([placements = QPointer(placements)](const PlacementNotice &notice) {
        if (placements)
            placements->show(notice);
    });
    // One read of the applications, on a worker, for the icons, the installed programs and the
    // app ids of the programs started.
    auto *catalog = m_catalog = new CatalogReader(ApplicationCatalog::folders(), this);
    m_icons = new LaunchIcons(m_board, launches, catalog, this);
    // The tooltips name desktop entries from the entries the icons read, off this thread.
    m_launcher->setEntryLooks(m_icons->entryLooks());
    starter->setDesktopIds([catalog = QPointer(catalog)](const QString &program) {
        return catalog && catalog->catalog() ? catalog->catalog()->desktopIdsOf(program)
                                             : QStringList();
    });
    auto *slotEditor = new SlotEditor(m_board, names, launches, this);
    slotEditor->setCatalog(catalog);
    connect(m_board, &LaunchBoard::editRequested, slotEditor, &SlotEditor::edit);
    connect(m_board, &LaunchBoard::emptyRequested, slotEditor, &SlotEditor::empty);
    connect(m_board, &LaunchBoard::swapRequested, slotEditor, &SlotEditor::swap);
    connect(m_store, &ListStore::readingChanged, slotEditor, &SlotEditor::setListsReading);
    m_board->gestures()->setEmptyCheck(
        [slotEditor](int slot) { return slotEditor->isEmpty(slot); });
}

void LauncherWindow::buildClosing()
{
    m_guard = new CloseGuard(this, m_store, m_changes, m_data, m_notices, Caption.trimmed());
    m_placement = new WindowPlacement(this, DesignSize);
    m_pages = new PageKeeper(m_board, m_store, this);
    connect(m_store, &ListStore::entriesLeftOut, m_notices, &WindowNotices::showEntriesLeftOut);
    connect(m_store, &ListStore::filesChanged, m_notices, &WindowNotices::showFilesChanged);
    connect(m_store, &ListStore::readingChanged, this, [this](bool reading) {
        // A close that waited for the read closes the window; else the page may be due.
        if (!reading && !m_guard->readEnded())
            m_pages->restore();
    });
    // The frame is known now: a window that came out larger than the screen is refitted.
    connect(this, &LauncherWindow::firstPainted, m_placement, &WindowPlacement::keepOnScreen);
    connect(this, &LauncherWindow::firstPainted, m_pages, &PageKeeper::painted);
}

void LauncherWindow::buildFind()
{
    SlotList *names = m_lists->names();
    SlotList *launches = m_lists->launches();
    auto *boardKeys = m_boardKeys = new BoardKeys(m_board);
    // Find folds the lists in idle time after the first paint, never before.
    auto *finder = m_finder = new SlotFinder(names->entryModel(), launches->entryModel(), this);
    connect(m_store, &ListStore::readingChanged, finder, &SlotFinder::setListsReading);
    connect(this, &LauncherWindow::firstPainted, finder, &SlotFinder::prepareWhenIdle);
    // The desktop's words for the programs come from the catalog as read on its worker.
    connect(m_catalog, &CatalogReader::changed, finder, [finder, catalog = m_catalog] {
        finder->setProgramTerms([read = catalog->catalog()](const QString &launch) {
            return read ? read->searchTermsFor(launch) : QString();
        });
    });
    FindBar::installOn(m_board, boardKeys, finder, names, launches, m_icons);
}

void LauncherWindow::orderTabs()
{
    // Tab: the entry box, the panel's buttons and options, the lists with their index boxes,
    // then the grid as one stop.
    QList<QWidget *> order = m_input->tabOrder();
    order +=
        {m_lists->names(), m_lists->namesIndex(), m_lists->launches(), m_lists->launchesIndex()};
    for (int slot = 1; slot <= LaunchBoard::SlotCount; ++slot)
        order.append(m_board->button(slot));
    order.removeAll(nullptr);
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

QAction *LauncherWindow::undoAction() const
{
    return m_historyActions->undo();
}

QAction *LauncherWindow::redoAction() const
{
    return m_historyActions->redo();
}

void LauncherWindow::startup()
{
    // The buttons' names are read before the window shows, so that it never shows the initial
    // captions; the rest of the lists follows its first paint, read as a Load reads.
    m_store->beginRead(m_store->files().names(), m_store->files().launches(),
                       LaunchBoard::SlotCount);
    m_board->refreshCaptions(*m_store->names());
    m_readRestAfterPaint = m_store->isReading();
    // The read of start-up and what came before it are nothing to undo.
    m_history->clear();
}

void LauncherWindow::readRest()
{
    m_store->finishRead();
    m_board->refreshCaptions(*m_store->names());
}

void LauncherWindow::showCentred()
{
    m_placement->show();
}

void LauncherWindow::startHidden()
{
    if (m_readRestAfterPaint) {
        m_readRestAfterPaint = false;
        QTimer::singleShot(0, this, &LauncherWindow::readRest);
    }
}

void LauncherWindow::openFind()
{
    emit m_boardKeys->findRequested(QString());
}

void LauncherWindow::keepPlaceIn(const QString &file)
{
    m_placement->keepIn(file);
}

bool LauncherWindow::event(QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        // Queued, so that the window is on the screen first.
        QMetaObject::invokeMethod(
            this, [this] { emit firstPainted(); }, Qt::QueuedConnection);
    }
    if (event->type() == QEvent::Paint && m_readRestAfterPaint) {
        m_readRestAfterPaint = false;
        QTimer::singleShot(0, this, &LauncherWindow::readRest);
    }
    return QMainWindow::event(event);
}

void LauncherWindow::closeEvent(QCloseEvent *event)
{
    const bool hide = m_guard->hidesOnClose();
    if (!hide && !m_guard->mayClose()) {
        event->ignore();
        return;
    }
    m_placement->keep();
    m_pages->keep();
    if (hide) {
        // Out of sight with everything as it is; the next start shows it again.
        event->ignore();
        QMainWindow::hide();
        return;
    }
    event->accept();
    QMainWindow::closeEvent(event);
    emit closed();
}

void LauncherWindow::addLargePictures()
{
    // Only task bars and window switchers show the larger pictures.
    QIcon icon = windowIcon();
    for (const int size : {48, 64, 128})
        icon.addPixmap(largePicture(size));
    setWindowIcon(icon);
}

void LauncherWindow::showModified(bool modified)
{
    // The mark follows the caption; without unsaved changes the caption is as it always was.
    setWindowTitle(modified ? Caption + QStringLiteral("[*]") : Caption);
    setWindowModified(modified);
}
