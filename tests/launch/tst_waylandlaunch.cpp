#include "launchboard.h"
#include "launcher.h"
#include "launchfeedback.h"
#include "mutterpointer.h"
#include "programstarter.h"
#include "slotlist.h"
#include "waylandclient.h"
#include "windowreport.h"

#include <QAbstractButton>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRectF>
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

// A KWin script that prints KWin's own view of every window whenever it changes: its frame, the
// buffer the program committed and the area a maximized window fills, with the window's id, by
// which KWin tells whether it has it maximized. The last line printed for a window is how it
// stands.
constexpr char KWinWatch[] = R"(
function rect(r) { return r.x + "," + r.y + "," + r.width + "x" + r.height; }
function report(window) {
    print("pellumo-window pid=" + window.pid + " id=" + String(window.internalId)
          + " frame=" + rect(window.frameGeometry) + " buffer=" + rect(window.bufferGeometry)
          + " area=" + rect(workspace.clientArea(KWin.MaximizeArea, window)));
}
function watch(window) {
    window.frameGeometryChanged.connect(function () { report(window); });
    window.bufferGeometryChanged.connect(function () { report(window); });
    report(window);
}
workspace.clientList().forEach(watch);
workspace.clientAdded.connect(watch);
)";

// A call to KWin that keeps this program's event loop, and so its own Wayland connection, going.
QDBusMessage callKWin(const QString &path, const QString &interface, const QString &method,
                      const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall("org.kde.KWin", path, interface, method);
    message.setArguments(arguments);
    QDBusPendingCall call = QDBusConnection::sessionBus().asyncCall(message);
    if (!QTest::qWaitFor([&call] { return call.isFinished(); }, 15000))
        return QDBusMessage::createError(QDBusError::Timeout, "KWin did not answer");
    return call.reply();
}

// "x,y,WxH" as the KWin script prints a rectangle.
QRectF rectangle(const QString &text)
{
    const QStringList parts = QString(text).replace('x', ',').split(',');
    if (parts.size() != 4)
        return {};
    return {parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble()};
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
    // From here on, KWin prints its view of every window to its log (see KWinWatch).
    void watchKWin();
    // KWin's view of the window of process pid, as key and value: the last the script printed
    // and whether KWin has it maximized (horizontally,vertically).
    QMap<QString, QString> kwinView(qint64 pid) const;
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
    // As the compositor gave it with no other window beside it.
    QSize m_hostSize;
    LaunchBoard *m_board = new LaunchBoard(&m_host);
    LaunchFeedback *m_feedback = new LaunchFeedback(&m_host);
    SlotList m_names;
    SlotList m_launches;
    QStringList m_otherLaunches;
    std::unique_ptr<ProgramStarter> m_starter;
    std::unique_ptr<Launcher> m_launcher;
    QString m_debugLog;
    int m_savedError = -1;
    bool m_kwinWatched = false;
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
    m_hostSize = m_host.size();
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

void TestWaylandLaunch::watchKWin()
{
    if (m_kwinWatched)
        return;
    QVERIFY2(!qEnvironmentVariableIsEmpty("PELLUMO_COMPOSITOR_LOG"),
             "the session names no compositor log");
    const QString script = m_dir.filePath("watch.js");
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(KWinWatch);
    file.close();
    const QDBusMessage loaded = callKWin("/Scripting", "org.kde.kwin.Scripting", "loadScript",
                                         {script, QStringLiteral("pellumo-watch")});
    QVERIFY2(loaded.type() == QDBusMessage::ReplyMessage, qPrintable(loaded.errorMessage()));
    const int id = loaded.arguments().value(0).toInt();
    QVERIFY2(id >= 0, "KWin did not load the script");
    // KWin 5 gives a script the path of its number, later versions one under /Scripting.
    QDBusMessage ran;
    for (const QString &path : {QStringLiteral("/Scripting/Script%1"), QStringLiteral("/%1")}) {
        ran = callKWin(path.arg(id), "org.kde.kwin.Script", "run", {});
        if (ran.type() == QDBusMessage::ReplyMessage)
            break;
    }
    QVERIFY2(ran.type() == QDBusMessage::ReplyMessage, qPrintable(ran.errorMessage()));
    // The script has run once it told of this test's own window.
    QTRY_VERIFY_WITH_TIMEOUT(!kwinView(QCoreApplication::applicationPid()).isEmpty(), 15000);
    m_kwinWatched = true;
}

QMap<QString, QString> TestWaylandLaunch::kwinView(qint64 pid) const
{
    QFile log(qEnvironmentVariable("PELLUMO_COMPOSITOR_LOG"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = log.readAll();
    const QByteArray marker = "pellumo-window pid=" + QByteArray::number(pid) + ' ';
    const qsizetype at = text.lastIndexOf(marker);
    if (at < 0)
        return {};
    QMap<QString, QString> values;
    const qsizetype end = text.indexOf('\n', at);
    for (const QByteArray &pair : text.mid(at, end < 0 ? -1 : end - at).split(' ')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals > 0)
            values.insert(QString::fromUtf8(pair.left(equals)),
                          QString::fromUtf8(pair.mid(equals + 1)));
    }
    // The script cannot read it; KWin's window information has it.
    const QDBusMessage info =
        callKWin("/KWin", "org.kde.KWin", "getWindowInfo", {values.value("id")});
    const QVariantMap window = qdbus_cast<QVariantMap>(info.arguments().value(0));
    values.insert("maximized", QStringLiteral("%1,%2").arg(
                                   window.value("maximizeHorizontal").toInt() != 0 ? "1" : "0",
                                   window.value("maximizeVertical").toInt() != 0 ? "1" : "0"));
    return values;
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
    watchKWin();
    if (QTest::currentTestFailed())
        return;
    // Each start races the window's own first configure; several starts show whether the
    // placer waits for the window to be mapped. A window can be marked maximized and yet keep
    // drawing at its first size: what counts is the size KWin has it at and the program drew.
    // A placer that asks too early loses the race only now and then (a few starts in a hundred
    // on a quiet machine, fewer under load): the more starts, the likelier it shows.
    constexpr int Starts = 30;
    QStringList wrong;
    for (int start = 0; start < Starts; ++start) {
        const QString report = m_dir.filePath(QStringLiteral("sized%1").arg(start));
        setFirstLaunch(QStringLiteral("%1 %2").arg(PELLUMO_REPORTWINDOW, report));
        // The placer finds the window by its process: no real click is needed.
        QTest::mouseClick(m_board->button(1), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(report), 20000);
        const qint64 pid = readWindowReport(report).value("pid").toLongLong();
        QVERIFY(pid > 0);
        const auto placed = [&] {
            const QMap<QString, QString> program = readWindowReport(report);
            const QMap<QString, QString> kwin = kwinView(pid);
            const QRectF area = rectangle(kwin.value("area"));
            return program.value("maximized") == "1" &&
                   program.value("width") == program.value("screenwidth") &&
                   program.value("height").toInt() > program.value("screenheight").toInt() / 2 &&
                   kwin.value("maximized") == "1,1" && !area.isEmpty() &&
                   rectangle(kwin.value("frame")).contains(area) &&
                   rectangle(kwin.value("buffer")).contains(area);
        };
        // A window left at its first size stays so: the wait ends long after a right one is.
        if (!QTest::qWaitFor(placed, 10000)) {
            const QMap<QString, QString> program = readWindowReport(report);
            const QMap<QString, QString> kwin = kwinView(pid);
            wrong.append(QStringLiteral("start %1: the program says maximized=%2 %3x%4 of %5x%6; "
                                        "KWin says maximized=%7 frame=%8 buffer=%9 area=%10")
                             .arg(start)
                             .arg(program.value("maximized"), program.value("width"),
                                  program.value("height"), program.value("screenwidth"),
                                  program.value("screenheight"), kwin.value("maximized"),
                                  kwin.value("frame"), kwin.value("buffer"), kwin.value("area")));
        }
        kill(pid_t(pid), SIGTERM);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 of %2 starts not at the full size:\n")
                                             .arg(wrong.size())
                                             .arg(Starts) +
                                         wrong.join('\n')));
}

void TestWaylandLaunch::aFailureAfterTheTokenIsShown()
{
    // Earlier tests' programs, ended by the tests at once, may be told of before or after this
    // one: what counts is that this failure is shown at its own button.
    QStringList shown;
    const QMetaObject::Connection told = connect(
        m_launcher.get(), &Launcher::launchFailed, this, [&](int slot, const QString &problem) {
            if (slot == 6 && m_feedback->isVisible() && m_feedback->text() == problem)
                shown.append(problem);
        });
    QTest::mouseClick(m_board->button(6), Qt::LeftButton);
    QCOMPARE(m_launches.selection(), 5);
    QTRY_VERIFY2_WITH_TIMEOUT(shown.filter("Exec format error").size() == 1,
                              qPrintable(shown.join('\n')), 15000);
    disconnect(told);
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
        pid > 0) {
        kill(pid_t(pid), SIGTERM);
        // The next test waits for a report of its own.
        QFile::remove(m_dir.filePath("report"));
        // sway shares the screen among the windows it shows: once the other program's window is
        // gone, the launcher's takes the whole screen again, and that resize would dismiss a
        // balloon the next test shows meanwhile.
        QTRY_COMPARE_WITH_TIMEOUT(m_host.size(), m_hostSize, 15000);
    }
}

QTEST_MAIN(TestWaylandLaunch)
#include "tst_waylandlaunch.moc"
