#include "launchboard.h"
#include "launcher.h"
#include "programstarter.h"
#include "slotlist.h"

#include "childprocesses.h"
#include "programs.h"

#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The id of the client window titled title, or empty while there is none.
QString windowTitled(const QString &title)
{
    const QRegularExpression line("^\\s*(0x[0-9a-f]+) \"" + QRegularExpression::escape(title) +
                                      "\":",
                                  QRegularExpression::MultilineOption);
    return line.match(run("xwininfo", {"-root", "-tree"})).captured(1);
}

bool isMaximizedAndActive(const QString &title)
{
    const QString window = windowTitled(title);
    if (window.isEmpty())
        return false;
    const QString state = run("xprop", {"-id", window, "_NET_WM_STATE"});
    const QString active = run("xprop", {"-root", "_NET_ACTIVE_WINDOW"});
    return state.contains("_NET_WM_STATE_MAXIMIZED_VERT") &&
           state.contains("_NET_WM_STATE_MAXIMIZED_HORZ") &&
           active.trimmed().endsWith(QString::number(window.toULong(nullptr, 16), 16));
}

bool isMaximized(const QString &title)
{
    const QString window = windowTitled(title);
    const QString state = run("xprop", {"-id", window, "_NET_WM_STATE"});
    return !window.isEmpty() && (state.contains("_NET_WM_STATE_MAXIMIZED_VERT") ||
                                 state.contains("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

bool isActive(const QString &title)
{
    const QString window = windowTitled(title);
    const QString active = run("xprop", {"-root", "_NET_ACTIVE_WINDOW"});
    return !window.isEmpty() &&
           active.trimmed().endsWith(QString::number(window.toULong(nullptr, 16), 16));
}

// Whether the window manager took the window titled title on: from then on the launcher has
// been told of it.
bool isManaged(const QString &title)
{
    const QString window = windowTitled(title);
    const QString list = run("xprop", {"-root", "_NET_CLIENT_LIST"});
    return !window.isEmpty() &&
           list.contains(QRegularExpression("[ ,]0x0*" + window.mid(2) + "(,|\\s|$)"));
}

} // namespace

// Under a real X server with a window manager: a launch ends with the new window maximized and
// in front.
class TestX11Launch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void launchedWindowIsMaximizedAndActive_data();
    void launchedWindowIsMaximizedAndActive();
    void onlyAWindowOfTheStartIsPlaced_data();
    void onlyAWindowOfTheStartIsPlaced();
    void aWindowAfterAProgramHasEndedIsLeftAlone();
    void cleanup();

private:
    void setLaunches(const QStringList &launches);
    // Waits until the launcher has surely seen the window titled title appear, and then checks
    // that the launcher left it as it was while still placing a window of its own start.
    void checkLeftAlone(const QString &title);

    // A real click through the X server, as the user gives it. (xdotool's --sync would wait
    // for ever when the pointer is already there.)
    void click(QAbstractButton *button);

    QWidget m_host;
    LaunchBoard *m_board = new LaunchBoard(&m_host);
    // Kept off the screen, where they would cover buttons.
    SlotList m_namesList;
    SlotList m_launchesList;
    SlotList *m_names = &m_namesList;
    SlotList *m_launches = &m_launchesList;
    std::unique_ptr<ProgramStarter> m_starter;
    std::unique_ptr<Launcher> m_launcher;
};

void TestX11Launch::initTestCase()
{
    if (QGuiApplication::platformName() != "xcb")
        QFAIL("this test needs an X server: run it through tests/xsession.sh");
    if (!havePrograms({"xwininfo", "xprop", "xdotool"}))
        return;
    // Programs started through a shell are orphaned when it ends; this process reaps them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    m_starter = createProgramStarter();
    m_launcher = std::make_unique<Launcher>(m_names, m_launches, m_starter.get());
    connect(m_board, &LaunchBoard::slotClicked, m_launcher.get(), &Launcher::launchSlot);
    m_host.resize(m_board->size());
    m_host.show();
    QVERIFY(QTest::qWaitForWindowActive(&m_host));
}

void TestX11Launch::click(QAbstractButton *button)
{
    const QPoint centre = button->mapToGlobal(button->rect().center());
    run("xdotool",
        {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
}

void TestX11Launch::launchedWindowIsMaximizedAndActive_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("launch");
    const QString window = QStringLiteral(PELLUMO_TESTWINDOW);
    QTest::newRow("started directly") << "alpha window" << window + " \"alpha window\"";
    // The window then belongs to another process than the one started.
    QTest::newRow("started through sh -c") << "beta window"
                                           << "sh -c \"" + window + " 'beta window'; true\"";
}

void TestX11Launch::launchedWindowIsMaximizedAndActive()
{
    QFETCH(QString, title);
    QFETCH(QString, launch);
    m_names->removeAll();
    m_launches->removeAll();
    m_launches->append(launch);

    QVERIFY(QTest::qWaitForWindowActive(&m_host));
    click(m_board->button(1));
    QTRY_VERIFY_WITH_TIMEOUT(!windowTitled(title).isEmpty(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(isMaximizedAndActive(title), 15000);
    // The launcher lost the focus to it.
    QTRY_VERIFY(!m_host.isActiveWindow());
}

void TestX11Launch::setLaunches(const QStringList &launches)
{
    m_names->removeAll();
    m_launches->removeAll();
    m_launches->append(launches);
}

void TestX11Launch::checkLeftAlone(const QString &title)
{
    QTRY_VERIFY_WITH_TIMEOUT(isManaged(title), 15000);
    // The launcher hears of the new window over its own connection to the server: give it time.
    QTest::qWait(1000);
    QVERIFY(!isMaximized(title));
    QVERIFY(!isActive(title));

    // A start that follows is placed as ever, and by then the window above has long been seen.
    QVERIFY(QTest::qWaitForWindowActive(&m_host));
    click(m_board->button(2));
    QTRY_VERIFY_WITH_TIMEOUT(isMaximizedAndActive("alpha window"), 15000);
    QVERIFY(!isMaximized(title));
}

void TestX11Launch::onlyAWindowOfTheStartIsPlaced_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<bool>("belongs");
    // Whose window it is, when it names no process, cannot be told: the first new one is taken
    // while what was started still runs.
    QTest::newRow("names no process, the program runs") << "gamma window"
                                                        << "" << true;
    // As a program does that hands the start to one already running.
    QTest::newRow("another session's, with the startup id")
        << "delta window"
        << "--detach --pid --startup-id" << true;
    QTest::newRow("another session's, names no process, the program ended")
        << "epsilon window"
        << "--detach --background" << false;
}

void TestX11Launch::onlyAWindowOfTheStartIsPlaced()
{
    QFETCH(QString, title);
    QFETCH(QString, arguments);
    QFETCH(bool, belongs);
    const QString rawWindow = QStringLiteral(PELLUMO_RAWWINDOW);
    setLaunches({rawWindow + " \"" + title + "\" " + arguments,
                 QStringLiteral(PELLUMO_TESTWINDOW) + " \"alpha window\""});

    QVERIFY(QTest::qWaitForWindowActive(&m_host));
    click(m_board->button(1));
    QTRY_VERIFY_WITH_TIMEOUT(!windowTitled(title).isEmpty(), 15000);
    if (belongs)
        QTRY_VERIFY_WITH_TIMEOUT(isMaximizedAndActive(title), 15000);
    else
        checkLeftAlone(title);
}

void TestX11Launch::aWindowAfterAProgramHasEndedIsLeftAlone()
{
    setLaunches({"/bin/true", QStringLiteral(PELLUMO_TESTWINDOW) + " \"alpha window\""});
    QCOMPARE(m_launches->selection(), -1);
    QVERIFY(QTest::qWaitForWindowActive(&m_host));
    click(m_board->button(1));
    QTRY_COMPARE_WITH_TIMEOUT(m_launches->selection(), 0, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(childrenRunning("true", Zombies::Counted).size(), 0, 15000);

    // Another program, not started by the launcher, opens a window that names no process.
    QProcess other;
    other.start(QStringLiteral(PELLUMO_RAWWINDOW), {"unrelated window", "--background"});
    QVERIFY(other.waitForStarted());
    checkLeftAlone("unrelated window");
    other.kill();
    other.waitForFinished();
}

void TestX11Launch::cleanup()
{
    // Bare windows end with their connection.
    for (const char *title : {"gamma window", "delta window", "epsilon window"})
        if (const QString window = windowTitled(title); !window.isEmpty())
            run("xkill", {"-id", window});
    // The maximized window would cover the launcher for the next click.
    run("pkill", {"-f", "pellumo_testwindow"});
    QTRY_VERIFY(windowTitled("alpha window").isEmpty() && windowTitled("beta window").isEmpty());
    for (const char *title : {"gamma window", "delta window", "epsilon window"})
        QTRY_VERIFY(windowTitled(title).isEmpty());
    m_host.activateWindow();
}

QTEST_MAIN(TestX11Launch)
#include "tst_x11launch.moc"
