#include "launcherwindow.h"

#include "aboutmenu.h"
#include "appconfig.h"
#include "applicationcatalog.h"
#include "backupsmenu.h"
#include "boardkeys.h"
#include "buttonentrysweep.h"
#include "catalogreader.h"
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
#include "placementnoticebox.h"
#include "preloadmenu.h"
#include "programicons.h"
#include "programstarter.h"
#include "sloteditor.h"
#include "slotfinder.h"
#include "slotgestures.h"
#include "slotlist.h"
#include "unsavedchanges.h"
#include "windowstate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSessionManager>
#include <QStyle>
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

    auto *client = new QWidget(this);
    client->resize(DesignSize);
    // Small screens and large scale factors get a smaller window; every control keeps its text.
    client->setMinimumSize(qCeil(DesignSize.width() * Layout::MinimumScale),
                           qCeil(DesignSize.height() * Layout::MinimumScale));
    setCentralWidget(client);
    m_board = new LaunchBoard(client);
    m_lists = new ListsFrame(client);
    SlotList *names = m_lists->names();
    SlotList *launches = m_lists->launches();
    m_board->setLists(names, launches);
    m_input = new DataInputPanel(names, launches, client);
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
        for (const QWidget *frame : client->findChildren<QGroupBox *>(Qt::FindDirectChildrenOnly))
            lowest = std::max(lowest, frame->geometry().bottom() + 1);
        return client->height() - lowest;
    });
    auto *notices = new DiskNotices(m_bar, m_follower, m_history, this, Caption.trimmed());
    m_store->setOverwriteQuestion(
        [notices](const QStringList &fileNames) { return notices->askOverwrite(fileNames); });
    connect(m_follower, &ListFollower::changedOnDisk, notices, &DiskNotices::showChangedOnDisk);
    connect(m_follower, &ListFollower::readAgainFromDisk, notices, &DiskNotices::showReadAgain);
    connect(m_store, &ListStore::restoreFailed, this, [this](const QStringList &files) {
        showWarning(tr("These list files could not be written back:"), files);
    });

    // Undo and redo, by key and from the launch buttons' context menu; the menu bar stays as
    // it is.
    m_historyActions = new HistoryActions(m_history, this);
    addActions(m_historyActions->actions());
    connect(m_store, &ListStore::readingChanged, m_historyActions, &HistoryActions::setReading);
    // What an undo or redo put back, or a read, may differ from the files.
    connect(m_history, &ListHistory::applied, m_changes, &UnsavedChanges::filesTouched);
    m_board->gestures()->setTrailingActions(m_historyActions->actions());
    connect(m_board->gestures()->menu(), &QMenu::aboutToShow, m_historyActions,
            &HistoryActions::update);

    auto *data = m_data = new DataMenu(m_store, m_board, this);
    auto *backups = new BackupsMenu(m_store, this);
    menuBar()->addMenu(data);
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
    // Every Data item may have written or deleted the list files.
    for (QAction *item : data->actions()) {
        connect(item, &QAction::triggered, m_changes, &UnsavedChanges::filesTouched);
        connect(item, &QAction::triggered, m_follower, &ListFollower::watch);
    }
    m_save = data->findChild<QAction *>(QStringLiteral("da3"));
    if (QAction *clear = data->findChild<QAction *>(QStringLiteral("da2")))
        connect(clear, &QAction::triggered, notices, &DiskNotices::offerUndoClear);

    // One letter of each title, no two alike.
    auto *keys = new MenuKeys(menuBar(), this);
    keys->addMenu(data, 0);     // Data
    keys->addMenu(defaults, 2); // Defaults
    keys->addMenu(preload, 0);  // PreLoad
    keys->addMenu(backups, 0);  // Backups
    keys->addMenu(about, 0);    // About
    keys->addShortcut(m_save, QKeySequence::Save);

    auto *launcher = new Launcher(names, launches, starter, this);
    auto *feedback = new LaunchFeedback(this);
    connect(m_board, &LaunchBoard::slotClicked, feedback, &LaunchFeedback::dismiss);
    connect(m_board, &LaunchBoard::slotClicked, launcher, &Launcher::launchSlot);
    connect(launcher, &Launcher::launchFailed, feedback,
            [this, feedback](int slot, const QString &problem) {
                // Told at the button, or at the board when its page is no longer shown.
                QWidget *button = m_board->buttonFor(slot);
                feedback->showAt(button ? button : m_board, problem);
            });
    new LaunchToolTips(m_board, launcher, this);
    auto *placements = new PlacementNoticeBox(this);
    // The starter may outlive the window.
    starter->setNoticeHandler([placements = QPointer(placements)](const PlacementNotice &notice) {
        if (placements)
            placements->show(notice);
    });
    // One read of the applications, on a worker, for the icons, the installed programs and the
    // app ids of the programs started.
    auto *catalog = new CatalogReader(ApplicationCatalog::folders(), this);
    auto *icons = new LaunchIcons(m_board, launches, catalog, this);
    // The tooltips name desktop entries from the entries the icons read, off this thread.
    launcher->setEntryLooks(icons->entryLooks());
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
    connect(data, &DataMenu::writeFailed, this, &LauncherWindow::showWriteFailures);
    // Data, Exit has saved both lists: it closes without a question.
    connect(data, &DataMenu::exitRequested, this, [this] {
        m_closeWithoutAsking = true;
        close();
    });
    connect(backups, &BackupsMenu::writeFailed, this, &LauncherWindow::showWriteFailures);
    connect(m_store, &ListStore::entriesLeftOut, this, &LauncherWindow::showEntriesLeftOut);
    connect(m_store, &ListStore::filesChanged, this, &LauncherWindow::showFilesChanged);
    connect(m_store, &ListStore::readingChanged, this, [this](bool reading) {
        if (!reading && m_closeAfterRead)
            closeAfterRead(*std::exchange(m_closeAfterRead, std::nullopt));
        else if (!reading)
            restorePage();
    });
#ifndef QT_NO_SESSIONMANAGER
    connect(qApp, &QGuiApplication::commitDataRequest, this, &LauncherWindow::commitData);
#endif

    // Tab: the entry box, the panel's buttons and options, the lists with their index boxes,
    // then the grid as one stop.
    auto *boardKeys = new BoardKeys(m_board);
    // Find folds the lists in idle time after the first paint, never before.
    auto *finder = new SlotFinder(names, launches, this);
    m_finder = finder;
    connect(m_store, &ListStore::readingChanged, finder, &SlotFinder::setListsReading);
    // The desktop's words for the programs come from the catalog as read on its worker.
    connect(catalog, &CatalogReader::changed, finder, [finder, catalog] {
        finder->setProgramTerms([read = catalog->catalog()](const QString &launch) {
            return read ? read->searchTermsFor(launch) : QString();
        });
    });
    FindBar::installOn(m_board, boardKeys, finder, names, launches, icons);
    QList<QWidget *> order{m_input->entryBox()};
    for (const char *name : {"Command89", "Command90", "Command91", "Command92", "Command93",
                             "Command94", "Option1", "Option2"})
        order.append(m_input->findChild<QWidget *>(QLatin1String(name)));
    order += {names, m_lists->namesIndex(), launches, m_lists->launchesIndex()};
    for (int slot = 1; slot <= LaunchBoard::SlotCount; ++slot)
        order.append(m_board->button(slot));
    order.removeAll(nullptr);
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    m_input->entryBox()->setFocus();
    // The entry box keeps its own undo of typing; with none left, the keys undo list edits.
    m_historyActions->shareKeysWith(m_input->entryBox());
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

void LauncherWindow::rememberPageIn(const QString &path)
{
    m_pageMemory = PageMemory(path);
    m_restorePage = true;
}

void LauncherWindow::showPage(int page)
{
    m_restorePage = false;
    m_board->showPage(page);
}

void LauncherWindow::restorePage()
{
    // The page needs the whole lists, which are read after the first paint.
    if (!m_restorePage || !m_iconComplete || m_store->isReading())
        return;
    m_restorePage = false;
    // A page chosen while the lists were read stays.
    if (m_board->page() == 1)
        m_board->showPage(m_pageMemory.page());
}

void LauncherWindow::showCentred()
{
    if (showAtKeptPlace())
        return;
    // Before the window is first shown its frame is not known: a title bar of a usual height
    // stands in for it where the window system draws one, and the fit is checked again once the
    // window is up.
    const QString platform = QGuiApplication::platformName();
    const bool framed =
        platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    const QMargins frame = isVisible() || !framed ? frameMargins() : QMargins(6, 38, 6, 6);
    const QMargins menu(0, menuBar()->sizeHint().height(), 0, 0);
    const Layout::Fit fit = Layout::fit(DesignSize, frame + menu, screen()->availableGeometry());
    setGeometry(fit.frame.marginsRemoved(frame));
    show();
}

namespace {

QList<QRect> availableAreas()
{
    QList<QRect> areas;
    // The primary screen first: a window kept without a position goes there.
    areas.append(QGuiApplication::primaryScreen()->availableGeometry());
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    return areas;
}

// Wayland keeps windows' positions to itself: only the size is kept there.
bool positionsKept()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

bool LauncherWindow::showAtKeptPlace()
{
    if (m_placeFile.isEmpty())
        return false;
    const std::optional<WindowState::Place> kept = WindowState(m_placeFile).read();
    if (!kept)
        return false;
    // The frame as assumed before the first show; checked again once the window is up.
    const QMargins frame(6, 38, 6, 6);
    const bool positioned = kept->positioned && positionsKept();
    const QRect geometry = WindowState::placeOn(kept->geometry, positioned, frame, availableAreas(),
                                                minimumSizeHint().expandedTo(minimumSize()));
    m_placed = true;
    setGeometry(geometry);
    if (kept->maximized)
        showMaximized();
    else
        show();
    return true;
}

void LauncherWindow::keepPlace()
{
    if (m_placeFile.isEmpty())
        return;
    // A maximized window keeps where it goes back to as well.
    const QRect normal = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
    WindowState state(m_placeFile);
    // Nothing to tell the user about: the next start opens centred instead.
    state.write({normal.isValid() ? normal : geometry(), isMaximized(), positionsKept()});
}

QMargins LauncherWindow::frameMargins() const
{
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

void LauncherWindow::showNotice(const QString &text)
{
    auto *box =
        new QMessageBox(QMessageBox::Information, Caption.trimmed(), text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("notice"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

bool LauncherWindow::event(QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_iconComplete) {
        m_iconComplete = true;
        // The frame is known now: a window that came out larger than the screen is refitted.
        QTimer::singleShot(0, this, &LauncherWindow::keepOnScreen);
        QTimer::singleShot(0, this, &LauncherWindow::restorePage);
        QTimer::singleShot(0, m_finder, &SlotFinder::prepareWhenIdle);
        // Queued, so that the window is on the screen first: only task bars and window switchers
        // show the larger pictures.
        QTimer::singleShot(0, this, [this] {
            QIcon icon = windowIcon();
            for (const int size : {48, 64, 128})
                icon.addPixmap(largePicture(size));
            setWindowIcon(icon);
        });
    }
    if (event->type() == QEvent::Paint && m_readRestAfterPaint) {
        m_readRestAfterPaint = false;
        QTimer::singleShot(0, this, &LauncherWindow::readRest);
    }
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::Close && event->isAccepted())
        m_pageMemory.store(m_board->page());
    return handled;
}

void LauncherWindow::closeEvent(QCloseEvent *event)
{
    if (m_closeWithoutAsking) {
        keepPlace();
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    const Answer answer = m_changes->isModified() ? askToSave() : Answer::Discard;
    if (answer == Answer::Cancel)
        return;
    if (m_store->isReading()) {
        // Discarding stops the read at once; saving lets it end and saves what it read.
        m_closeAfterRead = answer;
        if (answer == Answer::Discard)
            m_store->stopReading();
        return;
    }
    if (answer == Answer::Save && !saveLists())
        return;
    event->accept();
    keepPlace();
    QMainWindow::closeEvent(event);
}

void LauncherWindow::closeAfterRead(Answer answer)
{
    if (answer == Answer::Save && !saveLists())
        return;
    m_closeWithoutAsking = true;
    close();
}

LauncherWindow::Answer LauncherWindow::askToSave()
{
    QMessageBox box(QMessageBox::Question, Caption.trimmed(),
                    tr("Save the changes to the button lists before closing?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    // Enter must destroy nothing: Save can drop entries a read left out, Discard drops edits.
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return Answer::Save;
    case QMessageBox::Discard:
        return Answer::Discard;
    default:
        return Answer::Cancel;
    }
}

bool LauncherWindow::saveLists()
{
    // Data, Save is refused while a read runs, and a refused save saved nothing.
    if (m_store->isReading()) {
        showWarning(tr("The lists could not be saved."),
                    {tr("They are still being read. Save them once the read has ended.")});
        return false;
    }
    // Exactly what Data, Save does, its failure message included.
    bool failed = false;
    const auto watch = connect(m_data, &DataMenu::writeFailed, this, [&failed] { failed = true; });
    // Not overwriting a file changed on disk leaves the window open, as a failed write does.
    const auto declined =
        connect(m_data, &DataMenu::writeDeclined, this, [&failed] { failed = true; });
    if (m_save)
        m_save->trigger();
    disconnect(watch);
    disconnect(declined);
    return m_save && !failed;
}

bool LauncherWindow::askBeforeSessionEnds()
{
    if (!m_changes->isModified())
        return true;
    const Answer answer = askToSave();
    if (answer == Answer::Cancel || (answer == Answer::Save && !saveLists()))
        return false;
    m_closeWithoutAsking = true;
    return true;
}

void LauncherWindow::commitData(QSessionManager &manager)
{
    // A log-out: ask where the session lets programs ask; else nothing is saved, as on any
    // close but Data, Exit.
    if (!m_changes->isModified() || !manager.allowsInteraction())
        return;
    if (!askBeforeSessionEnds())
        manager.cancel();
    manager.release();
}

void LauncherWindow::keepOnScreen()
{
    if (isMaximized() || isFullScreen() || !isVisible())
        return;
    const QMargins frame = frameMargins();
    if (m_placed) {
        // Kept where the user left it, as far as the real frame lets it stay on the screen.
        const QRect placed = WindowState::placeOn(geometry(), positionsKept(), frame,
                                                  availableAreas(), minimumSize());
        if (placed != geometry())
            setGeometry(placed);
        return;
    }
    // The real frame may be larger than the one assumed, or smaller, leaving room for the
    // designed size after all.
    const QMargins fixed = frame + QMargins(0, height() - centralWidget()->height(), 0, 0);
    const Layout::Fit fit = Layout::fit(DesignSize, fixed, screen()->availableGeometry());
    if (fit.frame.size() != frameGeometry().size() ||
        !screen()->availableGeometry().contains(frameGeometry()))
        setGeometry(fit.frame.marginsRemoved(frame));
}

void LauncherWindow::showModified(bool modified)
{
    // The mark follows the caption; without unsaved changes the caption is as it always was.
    setWindowTitle(modified ? Caption + QStringLiteral("[*]") : Caption);
    setWindowModified(modified);
}

void LauncherWindow::showWriteFailures(const QStringList &failures)
{
    showWarning(tr("The lists could not be saved."), failures);
}

void LauncherWindow::showEntriesLeftOut(const QStringList &files)
{
    const QString text = tr("A list holds at most %1 entries. The entries of these files that "
                            "did not fit were left out, and saving will not keep them:")
                             .arg(SlotList::MaxEntries);
    showReadWarning(text, files);
}

void LauncherWindow::showFilesChanged(const QStringList &files)
{
    showReadWarning(tr("Another program changed these list files while they were read. The "
                       "entries read before the change were kept, none after it:"),
                    files);
}

void LauncherWindow::showReadWarning(const QString &text, const QStringList &details)
{
    // At startup the lists are read before the window shows; the message waits for it.
    if (isVisible())
        showWarning(text, details);
    else
        QTimer::singleShot(0, this, [this, text, details] { showWarning(text, details); });
}

void LauncherWindow::showWarning(const QString &text, const QStringList &details)
{
    QMessageBox box(QMessageBox::Warning, Caption.trimmed(), text, QMessageBox::Ok, this);
    box.setInformativeText(details.join(u'\n'));
    box.exec();
}
