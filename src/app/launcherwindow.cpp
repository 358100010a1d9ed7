#include "launcherwindow.h"

#include "aboutmenu.h"
#include "appconfig.h"
#include "backupsmenu.h"
#include "datainputpanel.h"
#include "datamenu.h"
#include "defaultsmenu.h"
#include "launchboard.h"
#include "layout.h"
#include "listsframe.h"
#include "preloadmenu.h"
#include "slotlist.h"

#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>

LauncherWindow::LauncherWindow(const QString &listFolder, QWidget *parent)
    : QMainWindow(parent)
    , m_files(listFolder)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Pellumo    "));
    setWindowIcon(QIcon(QStringLiteral(":/icons/pellumo-32.xpm")));
    setFont(Layout::defaultFont());

    auto *client = new QWidget(this);
    client->setFixedSize(Layout::twips(11880), Layout::twips(8310));
    setCentralWidget(client);
    m_board = new LaunchBoard(client);
    m_lists = new ListsFrame(client);
    m_input = new DataInputPanel(m_lists->names(), m_lists->launches(), client);

    SlotList *names = m_lists->names();
    SlotList *launches = m_lists->launches();
    menuBar()->addMenu(new DataMenu(this));
    menuBar()->addMenu(new DefaultsMenu(names, launches, m_board, this));
    menuBar()->addMenu(new PreLoadMenu(names, launches, this));
    menuBar()->addMenu(new BackupsMenu(this));
    menuBar()->addMenu(new AboutMenu(QStringLiteral(PELLUMO_SUPPORT_EMAIL), this));

    // Nothing moves when the window changes size, so it keeps the size of its contents.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    m_input->entryBox()->setFocus();
}

void LauncherWindow::startup()
{
    readListFile(m_files.names(), *m_lists->names());
    readListFile(m_files.launches(), *m_lists->launches());
    m_board->refreshCaptions(*m_lists->names());
}

void LauncherWindow::showCentred()
{
    adjustSize();
    const QRect available = screen()->availableGeometry();
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), available));
    show();
}
