#include "launchboard.h"
#include "launcher.h"
#include "launchfeedback.h"
#include "mutterpointer.h"
#include "programstarter.h"
#include "slotlist.h"
#include "waylandclient.h"
#include "windowreport.h"

#include <QAbstractButton>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fake-input-client.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <wayland-client.h>

namespace {

// Whether sway's tree holds a focused window of the process pid.
bool swayFocuses(qint64 pid)
{
    QProcess swaymsg;
    swaymsg.start("swaymsg", {"-t", "get_tree", "-r"});
    swaymsg.waitForFinished(10000);
    const std::function<bool(const QJsonObject &)> search = [&](const QJsonObject &node) {
        if (node["pid"].toInteger() == pid && node["focused"].toBool())
            return true;
        for (const char *children : {"nodes", "floating_nodes"})
            for (const QJsonValue child : node[children].toArray())
                if (search(child.toObject()))
                    return true;
        return false;
    };
    return search(QJsonDocument::fromJson(swaymsg.readAllStandardOutput()).object());
}

} // namespace

// On a headless Wayland compositor, named by PELLUMO_COMPOSITOR (see tests/waylandsession.sh):
// a click on a launch button starts a program that is handed an activation token and, where the
// compositor lets another program do so, is maximized and activated.
class TestWaylandLaunch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void clickStartsTheProgramInFront();
    void aWindowOfAnotherProgramIsLeftAlone();
    void maximizedAtTheFullSize();
    void aFailureAfterTheTokenIsShown();
    void clicksRightBeforeClosingAllStart();
    void cleanup();

private:
    // From here on, the placer's protocol log goes to m_debugLog.
    void captureProtocolLog();
    bool logged(const QByteArray &text) const;
    void makeStarter();
    // Button 1 starts commandLine, the others what initTestCase set.
    void setFirstLaunch(const QString &commandLine);

    // A real click through the compositor where it takes input from a test, else one through Qt.
    void click(QAbstractButton *button);
    void clickThroughMutter(QAbstractButton *button);

    QByteArray m_compositor = qgetenv("PELLUMO_COMPOSITOR");
    QTemporaryDir m_dir;
    QWidget m_host;
    LaunchBoard *m_board = new LaunchBoard(&m_host);
    LaunchFeedback *m_feedback = new LaunchFeedback(&m_host);
    SlotList m_names;
    SlotList m_launches;
    QStringList m_otherLaunches;
    std::unique_ptr<ProgramStarter> m_starter;
    std::unique_ptr<Launcher> m_launcher;
    QString m_debugLog;
    int m_savedError = -1;
};

void TestWaylandLaunch::initTestCase()
{
    if (QGuiApplication::platformName() != "wayland")
        QFAIL("this test needs a Wayland compositor: run it through tests/waylandsession.sh");
    QVERIFY(m_dir.isValid());
    // Programs started through a shell are orphaned when it ends; this process reaps them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // sway takes no maximize request from another program, so the test can only see that it
    // was sent: in the protocol log of the placer's connection, which is made here.
    if (m_compositor == "sway")
        qputenv("WAYLAND_DEBUG", "client");
    makeStarter();
    qunsetenv("WAYLAND_DEBUG");
    // Buttons 2 to 4: programs that open no window but leave a trace; 5: one that opens none
    // for a while; 6: a file the system cannot run.
    for (const char *ran : {"ran2", "ran3", "ran4"})
        m_otherLaunches.append(QStringLiteral("touch %1").arg(m_dir.filePath(ran)));
    m_otherLaunches.append(QStringLiteral("sleep 30"));
    const QString noInterpreter = m_dir.filePath("no-interpreter");
    QFile script(noInterpreter);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("echo a script without its #! line\n");
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    m_otherLaunches.append(noInterpreter);
    setFirstLaunch(QStringLiteral("true"));
    // Full screen where the click is a real one, so that a button's place in the window is its
    // place on the screen.
    if (m_compositor != "sway")
        m_host.showFullScreen();
    else
        m_host.show();
    QVERIFY(QTest::qWaitForWindowActive(&m_host, 15000));
    QTest::qWait(200);
}

void TestWaylandLaunch::makeStarter()
{
    m_launcher.reset();
    m_starter = createProgramStarter();
    m_launcher = std::make_unique<Launcher>(&m_names, &m_launches, m_starter.get());
    connect(m_board, &LaunchBoard::slotClicked, m_launcher.get(), &Launcher::launchSlot);
    // As the window shows them.
    connect(m_launcher.get(), &Launcher::launchFailed, m_feedback,
            [this](int slot, const QString &problem) {
                m_feedback->showAt(m_board->button(slot), problem);
            });
}

void TestWaylandLaunch::setFirstLaunch(const QString &commandLine)
{
    m_launches.removeAll();
    m_launches.append(commandLine);
    m_launches.append(m_otherLaunches);
}

void TestWaylandLaunch::captureProtocolLog()
{
    m_debugLog = m_dir.filePath("wayland-debug.log");
    if (m_savedError < 0)
        m_savedError = dup(STDERR_FILENO);
    const int log =
        open(QFile::encodeName(m_debugLog).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(log, STDERR_FILENO);
    ::close(log);
}

bool TestWaylandLaunch::logged(const QByteArray &text) const
{
    QFile log(m_debugLog);
    return log.open(QIODevice::ReadOnly) && log.readAll().contains(text);
}

void TestWaylandLaunch::click(QAbstractButton *button)
{
    if (m_compositor == "mutter") {
        clickThroughMutter(button);
        return;
    }
    if (m_compositor != "kwin") {
        QTest::mouseClick(button, Qt::LeftButton);
        return;
    }
    std::unique_ptr<WaylandClient> client = WaylandClient::connectToCompositor();
    QVERIFY(client);
    const WaylandClient::Global *global = client->global("org_kde_kwin_fake_input");
    QVERIFY2(global, "KWin offers no fake input to this test");
    auto *input = static_cast<org_kde_kwin_fake_input *>(
        client->bind(*global, &org_kde_kwin_fake_input_interface, 4));
    org_kde_kwin_fake_input_authenticate(input, "pellumo test", "clicks a launch button");
    // The seat gains its pointer with the first fake motion; the press must wait until the
    // launcher has taken it up and sees the pointer on the button.
    const QPoint centre = button->mapTo(&m_host, button->rect().center());
    org_kde_kwin_fake_input_pointer_motion_absolute(input, wl_fixed_from_int(centre.x()),
                                                    wl_fixed_from_int(centre.y()));
    client->roundtrip();
    QTRY_VERIFY_WITH_TIMEOUT(button->underMouse(), 15000);
    constexpr quint32 LeftButton = 0x110;
    org_kde_kwin_fake_input_button(input, LeftButton, WL_POINTER_BUTTON_STATE_PRESSED);
    client->roundtrip();
    // As a hand would: the press arrives on its own, the release a moment later.
    QTest::qWait(100);
    org_kde_kwin_fake_input_button(input, LeftButton, WL_POINTER_BUTTON_STATE_RELEASED);
    client->roundtrip();
    org_kde_kwin_fake_input_destroy(input);
    client->flush();
}

void TestWaylandLaunch::clickThroughMutter(QAbstractButton *button)
{
    MutterPointer pointer;
    QString why;
    QVERIFY2(pointer.start(&why), qPrintable(why));
    QVERIFY(pointer.click(button));
}

void TestWaylandLaunch::clickStartsTheProgramInFront()
{
    const QString report = m_dir.filePath("report");
    setFirstLaunch(QStringLiteral("%1 %2%3").arg(PELLUMO_REPORTWINDOW, report,
                                                 m_compositor == "mutter" ? " activate" : ""));

    // The protocol log goes to the standard error; keep it for the checks below.
    if (m_compositor == "sway")
        captureProtocolLog();
    click(m_board->button(1));
    // The click reached the launcher.
    QTRY_COMPARE_WITH_TIMEOUT(m_launches.selection(), 0, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(report), 20000);

    if (m_compositor == "kwin") {
        QTRY_COMPARE_WITH_TIMEOUT(readWindowReport(report).value("maximized"), "1", 15000);
        QTRY_COMPARE_WITH_TIMEOUT(readWindowReport(report).value("active"), "1", 15000);
        QVERIFY(readWindowReport(report).value("token") != "(none)");
    } else if (m_compositor == "sway") {
        const qint64 pid = readWindowReport(report).value("pid").toLongLong();
        QTRY_VERIFY_WITH_TIMEOUT(swayFocuses(pid), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(readWindowReport(report).value("active"), "1", 15000);
        // sway focuses a new window by itself, so the placer's requests may still be on their
        // way when the focus is seen.
        QTRY_VERIFY2_WITH_TIMEOUT(logged(".set_maximized()"), "no maximize request was sent",
                                  15000);
        QTRY_VERIFY2_WITH_TIMEOUT(logged(".activate("), "no activate request was sent", 15000);
    } else {
        // The program asks to come to the front with its token, and Mutter grants it.
        QVERIFY(readWindowReport(report).value("token") != "(none)");
        QTRY_COMPARE_WITH_TIMEOUT(readWindowReport(report).value("active"), "1", 15000);
    }
    // The launcher lost the focus to it.
    QTRY_VERIFY(!m_host.isActiveWindow());
}

void TestWaylandLaunch::aWindowOfAnotherProgramIsLeftAlone()
{
    if (m_compositor != "sway")
        QSKIP("only wlroots compositors tell a window by its name alone");
    captureProtocolLog();
    // A program that opens no window is awaited...
    QTest::mouseClick(m_board->button(5), Qt::LeftButton);
    QCOMPARE(m_launches.selection(), 4);
    // ...when, well after its start, another program opens one.
    QTest::qWait(2000);
    const QString report = m_dir.filePath("report");
    QProcess other;
    other.setProgram(PELLUMO_REPORTWINDOW);
    other.setArguments({report});
    other.startDetached();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(report), 20000);
    // Its announcement is complete with the first "done" after its app id.
    QTRY_VERIFY_WITH_TIMEOUT(logged("app_id(\"pellumo_reportwindow\")"), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(
        [this] {
            QFile log(m_debugLog);
            if (!log.open(QIODevice::ReadOnly))
                return false;
            const QByteArray text = log.readAll();
            return text.indexOf(".done()", text.indexOf("app_id(\"pellumo_reportwindow\")")) > 0;
        }(),
        15000);
    QTest::qWait(100);
    QVERIFY2(!logged(".set_maximized()"), "another program's window was maximized");
    QVERIFY2(!logged(".activate("), "another program's window was activated");
}

void TestWaylandLaunch::maximizedAtTheFullSize()
{
    if (m_compositor != "kwin")
        QSKIP("only KWin lets another program maximize a window and reports it");
    // Each start races the window's own first configure; several starts show whether the
    // placer waits for the window to be mapped.
    for (int start = 0; start < 5; ++start) {
        const QString report = m_dir.filePath(QStringLiteral("sized%1").arg(start));
        setFirstLaunch(QStringLiteral("%1 %2").arg(PELLUMO_REPORTWINDOW, report));
        // The placer finds the window by its process: no real click is needed.
        QTest::mouseClick(m_board->button(1), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(report), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(readWindowReport(report).value("maximized"), "1", 15000);
        // Drawn at the full size, not merely marked maximized.
        QTRY_COMPARE_WITH_TIMEOUT(readWindowReport(report).value("width"),
                                  readWindowReport(report).value("screenwidth"), 15000);
        const QMap<QString, QString> values = readWindowReport(report);
        QVERIFY2(values.value("height").toInt() > values.value("screenheight").toInt() / 2,
                 qPrintable(values.value("height")));
        kill(pid_t(values.value("pid").toLongLong()), SIGTERM);
    }
}

void TestWaylandLaunch::aFailureAfterTheTokenIsShown()
{
    QTest::mouseClick(m_board->button(6), Qt::LeftButton);
    QCOMPARE(m_launches.selection(), 5);
    QTRY_VERIFY_WITH_TIMEOUT(m_feedback->isVisible(), 15000);
    QVERIFY2(m_feedback->text().contains("Exec format error"), qPrintable(m_feedback->text()));
    m_feedback->dismiss();
}

void TestWaylandLaunch::clicksRightBeforeClosingAllStart()
{
    // Three clicks, and the launcher goes before any token can have come.
    for (int slot = 2; slot <= 4; ++slot)
        QTest::mouseClick(m_board->button(slot), Qt::LeftButton);
    m_launcher.reset();
    m_starter.reset();
    for (int slot = 2; slot <= 4; ++slot)
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_dir.filePath(QStringLiteral("ran%1").arg(slot))),
                                 15000);
    makeStarter();
}

void TestWaylandLaunch::cleanup()
{
    if (m_savedError >= 0) {
        dup2(m_savedError, STDERR_FILENO);
        ::close(m_savedError);
        m_savedError = -1;
    }
    if (const qint64 pid = readWindowReport(m_dir.filePath("report")).value("pid").toLongLong();
        pid > 0)
        kill(pid_t(pid), SIGTERM);
}

QTEST_MAIN(TestWaylandLaunch)
#include "tst_waylandlaunch.moc"
