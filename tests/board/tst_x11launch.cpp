#include "launchboard.h"
#include "launcher.h"
#include "programstarter.h"
#include "slotlist.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <sys/prctl.h>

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

} // namespace

// Under a real X server with a window manager: a launch ends with the new window maximized and
// in front.
class TestX11Launch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void launchedWindowIsMaximizedAndActive_data();
    void launchedWindowIsMaximizedAndActive();
    void cleanup();

private:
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

void TestX11Launch::cleanup()
{
    // The maximized window would cover the launcher for the next click.
    run("pkill", {"-f", "pellumo_testwindow"});
    QTRY_VERIFY(windowTitled("alpha window").isEmpty() && windowTitled("beta window").isEmpty());
    m_host.activateWindow();
}

QTEST_MAIN(TestX11Launch)
#include "tst_x11launch.moc"
