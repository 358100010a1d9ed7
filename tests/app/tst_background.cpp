/*
 * Puts a whole launcher window on a temporary folder and checks when closing it hides it, what
 * still ends the program, and how the settings dialog and the tray menu are reached. init() makes
 * the folder, the settings and the autostart entry; build() then makes the window, its commands
 * and its background mode, so a test can set choices before the mode sees them. Hiding and ending
 * both leave the window invisible; the tests tell them apart by whether closed was emitted.
 */
#include "autostartentry.h"
#include "backgroundmode.h"
#include "buttoncommands.h"
#include "datainputpanel.h"
#include "launchboard.h"
#include "launcherwindow.h"
#include "settings.h"
#include "settingsdialog.h"
#include "singleinstance.h"
#include "slotgestures.h"
#include "trayicon.h"
#include "windowactivator.h"

#include "testsupport.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The window kept ready in the background, with its close guard, its settings and its tray
// icon's menu, driven as a user drives them.
class TestBackground : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void closeHidesOnlyWithTheChoice_data();
    void closeHidesOnlyWithTheChoice();
    void dataExitAndQuitStillEnd_data();
    void dataExitAndQuitStillEnd();
    void hiddenWithUnsavedEditsKeepsThem();
    void settingsFromTheKeyTheGridAndAStart();
    void trayIconShowsWhileInTheBackground();
    void trayClickHidesAndShows();

private:
    void build(bool startedInBackground);

    std::unique_ptr<QTemporaryDir> m_dir;
    RecordingStarter m_starter;
    std::unique_ptr<WindowActivator> m_activator = createQtWindowActivator();
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<AutostartEntry> m_autostart;
    std::unique_ptr<LauncherWindow> m_window;
    BackgroundMode *m_mode = nullptr;
    ButtonCommands *m_commands = nullptr;
};

// Runs before each row of each test, so no row sees the settings or lists of another.
void TestBackground::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(m_dir->filePath("lists")));
    m_settings = std::make_unique<Settings>(m_dir->filePath("config/settings.ini"));
    m_autostart = std::make_unique<AutostartEntry>(m_dir->filePath("autostart"), "p.desktop",
                                                   "pellumo --background", m_dir->path());
}

// The settings were handed to the background mode as a plain pointer next to the window, so the
// window goes first. The folder and the autostart entry stay until the next init() replaces them.
void TestBackground::cleanup()
{
    m_window.reset();
    m_settings.reset();
}

void TestBackground::build(bool startedInBackground)
{
    // Each object takes pointers to ones made before it, so the order is fixed: window, commands,
    // mode. The mode is in place before the window is first shown or started hidden.
    m_window = std::make_unique<LauncherWindow>(m_dir->filePath("lists"), &m_starter);
    m_window->keepPlaceIn(m_dir->filePath("config/window.ini"));
    m_window->startup();
    m_commands = new ButtonCommands(m_window.get(), m_activator.get());
    m_mode = new BackgroundMode(m_window.get(), m_commands, m_settings.get(), m_autostart.get(),
                                startedInBackground, [] { return true; });
    if (startedInBackground)
        m_window->startHidden();
    else
        m_window->showCentred();
}

void TestBackground::closeHidesOnlyWithTheChoice_data()
{
    QTest::addColumn<bool>("choice");
    QTest::addColumn<bool>("background");
    QTest::addColumn<bool>("hides");

    QTest::newRow("choice off: the program ends") << false << false << false;
    QTest::newRow("choice on: hidden") << true << false << true;
    QTest::newRow("started in the background: hidden") << false << true << true;
}

void TestBackground::closeHidesOnlyWithTheChoice()
{
    QFETCH(bool, choice);
    QFETCH(bool, background);
    QFETCH(bool, hides);
    m_settings->setKeepRunning(choice);
    build(background);
    // A background start leaves the window hidden, so Toggle brings it up first; otherwise the
    // wait below would time out.
    if (background) {
        QVERIFY(!m_window->isVisible());
        m_commands->answer({Handover::Command::Toggle, {}}, {});
    }
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QSignalSpy closed(m_window.get(), &LauncherWindow::closed);
    m_window->close();
    QVERIFY(!m_window->isVisible());
    // The window is off the screen in each row; closed is emitted, once, just where the program is
    // to end.
    QCOMPARE(closed.count(), hides ? 0 : 1);
    if (hides) {
        // A later start brings it back.
        m_commands->answer({Handover::Command::Activate, {}}, {});
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
}

void TestBackground::dataExitAndQuitStillEnd_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Data, Exit") << "exit";
    QTest::newRow("the tray's Quit") << "quit";
    QTest::newRow("the tray's Quit while hidden") << "quit hidden";
}

void TestBackground::dataExitAndQuitStillEnd()
{
    QFETCH(QString, how);
    // With this on, a plain close would hide the window, so an emitted closed shows that Exit and
    // Quit get past the choice.
    m_settings->setKeepRunning(true);
    build(false);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Hidden first, and the spy made after it, so the count belongs to Quit alone.
    if (how == "quit hidden") {
        m_window->close();
        QVERIFY(!m_window->isVisible());
    }
    QSignalSpy closed(m_window.get(), &LauncherWindow::closed);
    if (how == "exit") {
        QAction *exit = m_window->findChild<QAction *>("da5");
        QVERIFY(exit);
        QCOMPARE(exit->text(), QString("Exit"));
        exit->trigger();
    } else {
        const QList<QAction *> items = m_mode->tray()->menu()->actions();
        const auto quit = std::find_if(items.begin(), items.end(),
                                       [](QAction *item) { return item->text() == "Quit"; });
        QVERIFY(quit != items.end());
        (*quit)->trigger();
    }
    QTRY_COMPARE(closed.count(), 1);
    QVERIFY(!m_window->isVisible());
}

void TestBackground::hiddenWithUnsavedEditsKeepsThem()
{
    m_settings->setKeepRunning(true);
    build(false);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Add, as the Data Input panel does it.
    m_window->findChild<QLineEdit *>("Text13")->setText("Kept");
    QTest::mouseClick(m_window->findChild<QPushButton *>("Command89"), Qt::LeftButton);
    // The modified state is worked out once the event loop is idle, not in the click itself, so it
    // is waited for.
    QTRY_VERIFY(m_window->isWindowModified());
    QSignalSpy closed(m_window.get(), &LauncherWindow::closed);
    // No question: nothing is lost by hiding.
    m_window->close();
    QVERIFY(!m_window->isVisible());
    QCOMPARE(closed.count(), 0);
    QVERIFY(m_window->isWindowModified());
    // Qt shows [*] in a title as the modified mark, while windowTitle() gives back the raw text,
    // so the placeholder itself has to end the title.
    QVERIFY(m_window->windowTitle().endsWith("[*]"));
}

void TestBackground::settingsFromTheKeyTheGridAndAStart()
{
    build(false);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QAction *settings = m_window->settingsAction();
    QCOMPARE(settings->text(), QString("Settings\u2026"));
    QCOMPARE(settings->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));

    QTest::keyClick(m_window.get(), Qt::Key_Comma, Qt::ControlModifier);
    QTRY_VERIFY(m_mode->settingsDialog() && m_mode->settingsDialog()->isVisible());
    QCOMPARE(m_mode->settingsDialog()->windowTitle(), QString("Pellumo Settings"));
    m_mode->settingsDialog()->close();
    // settingsDialog() gives null again once the dialog is gone, which may take a turn of the
    // event loop. The next way of opening it then starts from no dialog.
    QTRY_VERIFY(!m_mode->settingsDialog());

    QMenu *menu = m_window->board()->gestures()->showMenu(1, {});
    // The slot's menu carries the window's own action, not a copy, so triggering settings below is
    // what picking the menu item does.
    QVERIFY(menu->actions().contains(settings));
    menu->close();
    settings->trigger();
    QTRY_VERIFY(m_mode->settingsDialog() && m_mode->settingsDialog()->isVisible());
    m_mode->settingsDialog()->close();
    QTRY_VERIFY(!m_mode->settingsDialog());

    // pellumo --settings, handed to the running window.
    QCOMPARE(m_commands->answer({Handover::Command::Settings, {}}, {}), QString());
    QTRY_VERIFY(m_mode->settingsDialog() && m_mode->settingsDialog()->isVisible());
    // pellumo --background leaves it as it is.
    QCOMPARE(m_commands->answer({Handover::Command::Background, {}}, {}), QString());
}

void TestBackground::trayIconShowsWhileInTheBackground()
{
    build(false);
    TrayIcon *tray = m_mode->tray();
    QVERIFY(!tray->isWanted());
    // The choice to keep running brings the icon; unticking the icon's own choice takes it away.
    m_settings->setKeepRunning(true);
    QVERIFY(tray->isWanted());
    m_settings->setTrayIcon(false);
    QVERIFY(!tray->isWanted());
    m_settings->setTrayIcon(true);
    QVERIFY(tray->isWanted());
    QStringList texts;
    for (const QAction *item : tray->menu()->actions())
        if (!item->isSeparator())
            texts << item->text();
    QCOMPARE(texts, (QStringList{"Show Pellumo", "Find\u2026", "Settings\u2026", "Quit"}));
}

void TestBackground::trayClickHidesAndShows()
{
    // The clicks are emitted by hand as signals. The first finds the window hidden and shows it,
    // the second finds it active and hides it.
    build(true);
    QVERIFY(m_mode->tray()->isWanted());
    emit m_mode->tray()->clicked();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    emit m_mode->tray()->clicked();
    QTRY_VERIFY(!m_window->isVisible());
    // actions() counts separators as well, so index 1 is Find as long as Show Pellumo alone stands
    // above it.
    const QList<QAction *> items = m_mode->tray()->menu()->actions();
    items.at(1)->trigger(); // Find…
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Find has to move the focus to a line edit of its own; the Data Input entry box is one too,
    // so it is ruled out.
    QTRY_VERIFY(m_window->focusWidget() && qobject_cast<QLineEdit *>(m_window->focusWidget()) &&
                m_window->focusWidget() != m_window->input()->entryBox());
}

QTEST_MAIN(TestBackground)
#include "tst_background.moc"
