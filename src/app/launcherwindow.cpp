#include "launcherwindow.h"

#include "aboutmenu.h"
#include "appconfig.h"
#include "backupsmenu.h"
#include "datainputpanel.h"
#include "datamenu.h"
#include "defaultsmenu.h"
#include "launchboard.h"
#include "launcher.h"
#include "launchfeedback.h"
#include "launchtooltips.h"
#include "layout.h"
#include "listsframe.h"
#include "liststore.h"
#include "placementnoticebox.h"
#include "preloadmenu.h"
#include "programstarter.h"
#include "slotlist.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QImageReader>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace {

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
    setWindowTitle(QStringLiteral("Pellumo    "));
    // The title bar shows the 32 x 32 picture; the larger ones follow the first paint.
    setWindowIcon(QIcon(QPixmap(pellumo_32)));
    setFont(Layout::defaultFont());

    auto *client = new QWidget(this);
    client->setFixedSize(Layout::twips(11880), Layout::twips(8310));
    setCentralWidget(client);
    m_board = new LaunchBoard(client);
    m_lists = new ListsFrame(client);
    SlotList *names = m_lists->names();
    SlotList *launches = m_lists->launches();
    m_input = new DataInputPanel(names, launches, client);

    m_store = new ListStore(ListFiles(listFolder), names, launches, this);

    auto *data = new DataMenu(m_store, m_board, this);
    auto *backups = new BackupsMenu(m_store, this);
    menuBar()->addMenu(data);
    menuBar()->addMenu(new DefaultsMenu(names, launches, m_board, this));
    menuBar()->addMenu(new PreLoadMenu(names, launches, this));
    menuBar()->addMenu(backups);
    menuBar()->addMenu(new AboutMenu(QStringLiteral(PELLUMO_SUPPORT_EMAIL), this));

    auto *launcher = new Launcher(names, launches, starter, this);
    auto *feedback = new LaunchFeedback(this);
    connect(m_board, &LaunchBoard::slotClicked, feedback, &LaunchFeedback::dismiss);
    connect(m_board, &LaunchBoard::slotClicked, launcher, &Launcher::launchSlot);
    connect(launcher, &Launcher::launchFailed, feedback,
            [this, feedback](int slot, const QString &problem) {
                feedback->showAt(m_board->button(slot), problem);
            });
    new LaunchToolTips(m_board, launcher, this);
    auto *notices = new PlacementNoticeBox(this);
    // The starter may outlive the window.
    starter->setNoticeHandler([notices = QPointer(notices)](const PlacementNotice &notice) {
        if (notices)
            notices->show(notice);
    });
    connect(data, &DataMenu::writeFailed, this, &LauncherWindow::showWriteFailures);
    connect(data, &DataMenu::exitRequested, this, &LauncherWindow::close);
    connect(backups, &BackupsMenu::writeFailed, this, &LauncherWindow::showWriteFailures);
    connect(m_store, &ListStore::entriesLeftOut, this, &LauncherWindow::showEntriesLeftOut);
    connect(m_store, &ListStore::readingChanged, this, [this](bool reading) {
        if (!reading && m_closeAfterRead)
            close();
    });

    // Nothing moves when the window changes size, so it keeps the size of its contents.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    m_input->entryBox()->setFocus();
}

void LauncherWindow::startup()
{
    m_store->read(m_store->files().names(), m_store->files().launches());
    m_board->refreshCaptions(*m_store->names());
}

void LauncherWindow::showCentred()
{
    adjustSize();
    const QRect available = screen()->availableGeometry();
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), available));
    show();
}

bool LauncherWindow::event(QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_iconComplete) {
        m_iconComplete = true;
        // Queued, so that the window is on the screen first: only task bars and window switchers
        // show the larger pictures.
        QTimer::singleShot(0, this, [this] {
            QIcon icon = windowIcon();
            for (const int size : {48, 64, 128})
                icon.addPixmap(largePicture(size));
            setWindowIcon(icon);
        });
    }
    return QMainWindow::event(event);
}

void LauncherWindow::closeEvent(QCloseEvent *event)
{
    if (m_store->isReading()) {
        m_closeAfterRead = true;
        m_store->stopReading();
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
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
    // At startup the lists are read before the window shows; the message waits for it.
    if (isVisible())
        showWarning(text, files);
    else
        QTimer::singleShot(0, this, [this, text, files] { showWarning(text, files); });
}

void LauncherWindow::showWarning(const QString &text, const QStringList &details)
{
    QMessageBox box(QMessageBox::Warning, windowTitle().trimmed(), text, QMessageBox::Ok, this);
    box.setInformativeText(details.join(u'\n'));
    box.exec();
}
