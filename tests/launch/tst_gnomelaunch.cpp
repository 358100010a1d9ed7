#include "launchboard.h"
#include "launcher.h"
#include "mutterpointer.h"
#include "placementnoticebox.h"
#include "programs.h"
#include "programstarter.h"
#include "slotlist.h"
#include "windowreport.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <numeric>
#include <sys/prctl.h>

namespace {

const QString Shell = QStringLiteral("org.gnome.Shell");

// One call on the shell's bus name, answered within timeoutMs.
QDBusMessage callShell(const QString &path, const QString &interface, const QString &method,
                       const QVariantList &arguments, int timeoutMs = 15000)
{
    QDBusMessage message = QDBusMessage::createMethodCall(Shell, path, interface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, timeoutMs);
}

QDBusMessage extensions(const QString &method, const QString &uuid)
{
    return callShell(QStringLiteral("/org/gnome/Shell"),
                     QStringLiteral("org.gnome.Shell.Extensions"), method, {uuid});
}

// The shell's state of the extension: 1 enabled, 2 disabled; 0 unknown to the shell.
int extensionState()
{
    const QDBusMessage reply =
        extensions(QStringLiteral("GetExtensionInfo"), QStringLiteral(PELLUMO_SHELL_EXTENSION));
    const QVariant value = reply.arguments().value(0);
    if (!value.canConvert<QDBusArgument>())
        return 0;
    return qdbus_cast<QVariantMap>(value.value<QDBusArgument>()).value("state").toInt();
}

QDBusMessage maximizeAndActivate(const QList<uint> &pids, const QStringList &appIds, uint timeoutMs)
{
    return callShell(
        QStringLiteral("/org/pellumo/WindowPlacer"), QStringLiteral("org.pellumo.WindowPlacer1"),
        QStringLiteral("MaximizeAndActivate"), {QVariant::fromValue(pids), appIds, timeoutMs});
}

QDBusMessage activateOwnWindow(const QString &title)
{
    return callShell(QStringLiteral("/org/pellumo/WindowPlacer"),
                     QStringLiteral("org.pellumo.WindowPlacer1"),
                     QStringLiteral("ActivateOwnWindow"), {title, 2000u});
}

// A process id that no process has.
uint unusedPid()
{
    uint pid = 4000000;
    while (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
        --pid;
    return pid;
}

} // namespace

// Under a headless GNOME Shell with the launcher's extension (see tests/waylandsession.sh): a
// click opens the program maximized and in front; the extension touches no window it was not
// asked for; without it, the launcher starts programs with the token alone and says once what
// it lacks, enabling it only when the user says so.
class TestGnomeLaunch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void clickOpensTheProgramMaximizedInFront();
    void leavesOtherWindowsAlone_data();
    void leavesOtherWindowsAlone();
    void checksItsArguments_data();
    void checksItsArguments();
    void retriesWhileTheExtensionIsBusy();
    void activatesOnlyTheCallersOwnWindow();
    void withoutTheExtensionTellsOnceAndEnablesOnlyWhenAsked();
    void cleanupTestCase();

private:
    // Clicks launch button slot, whose program writes its report to report.
    void launch(int slot, const QString &report);
    // Ends the program started by button slot.
    void end(int slot) const
    {
        if (const qint64 pid = readWindowReport(reportOf(slot)).value("pid").toLongLong(); pid > 0)
            ::kill(pid_t(pid), SIGTERM);
    }
    QString reportOf(int slot) const
    {
        return m_dir.filePath(QStringLiteral("report-%1").arg(slot));
    }
    QList<QMessageBox *> notices() const
    {
        return m_host.findChildren<QMessageBox *>(QStringLiteral("placementNotice"));
    }

    QTemporaryDir m_dir;
    MutterPointer m_pointer;
    QWidget m_host;
    LaunchBoard *m_board = new LaunchBoard(&m_host);
    SlotList m_names;
    SlotList m_launches;
    std::unique_ptr<ProgramStarter> m_starter;
    std::unique_ptr<Launcher> m_launcher;
};

void TestGnomeLaunch::initTestCase()
{
    if (QGuiApplication::platformName() != "wayland" ||
        qgetenv("PELLUMO_COMPOSITOR") != "gnome-shell")
        QFAIL("this test needs GNOME Shell: run it through tests/waylandsession.sh gnome-shell");
    if (!havePrograms({"gdbus"}))
        return;
    QVERIFY(m_dir.isValid());
    // Programs started through a shell are orphaned when it ends; this process reaps them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    m_starter = createProgramStarter();
    // Each button starts a report window of its own; the one named activate asks to come to
    // the front, as most programs do.
    for (int slot = 1; slot <= 4; ++slot)
        m_launches.append(
            QStringLiteral("%1 %2 activate").arg(PELLUMO_REPORTWINDOW, reportOf(slot)));
    m_launcher = std::make_unique<Launcher>(&m_names, &m_launches, m_starter.get());
    connect(m_board, &LaunchBoard::slotClicked, m_launcher.get(), &Launcher::launchSlot);
    // As the launcher's window does.
    auto *noticeBox = new PlacementNoticeBox(&m_host);
    m_starter->setNoticeHandler(
        [noticeBox](const PlacementNotice &notice) { noticeBox->show(notice); });
    // Full screen, so that a button's place in the window is its place on the screen.
    m_host.showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(&m_host, 15000));
    QTRY_VERIFY_WITH_TIMEOUT(m_host.isActiveWindow(), 15000);
    // The shell exports the extension's object a moment after it takes its bus name.
    QTRY_COMPARE_WITH_TIMEOUT(extensionState(), 1, 15000);
    QString why;
    QVERIFY2(m_pointer.start(&why), qPrintable(why));
}

void TestGnomeLaunch::launch(int slot, const QString &report)
{
    QCOMPARE(report, reportOf(slot));
    QVERIFY2(m_pointer.click(m_board->button(slot)), "the pointer never reached the button");
    QTRY_COMPARE_WITH_TIMEOUT(m_launches.selection(), slot - 1, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(report), 20000);
}

void TestGnomeLaunch::clickOpensTheProgramMaximizedInFront()
{
    const QString report = reportOf(1);
    launch(1, report);
    QTRY_COMPARE_WITH_TIMEOUT(readWindowReport(report).value("maximized"), "1", 15000);
    QTRY_COMPARE_WITH_TIMEOUT(readWindowReport(report).value("active"), "1", 15000);
    QVERIFY(readWindowReport(report).value("token") != "(none)");
    QTRY_VERIFY(!m_host.isActiveWindow());
    QVERIFY(notices().isEmpty());
    // Out of the way of the buttons.
    end(1);
}

void TestGnomeLaunch::leavesOtherWindowsAlone_data()
{
    QTest::addColumn<QString>("by");
    QTest::newRow("a process that does not exist") << "unused pid";
    // Its app id matches, but it was there before the call and its process is not given.
    QTest::newRow("a window of another process that was there before") << "app id";
    // Any program of the user may call; one that did not start the window's process cannot
    // have it by naming that process.
    QTest::newRow("its process, named by a program that did not start it") << "its pid";
}

void TestGnomeLaunch::leavesOtherWindowsAlone()
{
    QFETCH(QString, by);
    // Its own process, started before the call, as any other program's.
    const QString report = m_dir.filePath("bystander");
    QFile::remove(report);
    QProcess bystander;
    bystander.start(PELLUMO_REPORTWINDOW, {report});
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(report), 20000);
    // Settled: the shell has given it the focus or not.
    QTest::qWait(500);
    const QMap<QString, QString> before = readWindowReport(report);
    QCOMPARE(before.value("maximized"), "0");
    if (by == "its pid") {
        QProcess caller;
        caller.start(
            QStringLiteral("gdbus"),
            {"call", "--session", "--dest", Shell, "--object-path", "/org/pellumo/WindowPlacer",
             "--method", "org.pellumo.WindowPlacer1.MaximizeAndActivate",
             QStringLiteral("[uint32 %1]").arg(bystander.processId()), "@as []", "uint32 1000"});
        QVERIFY(caller.waitForFinished(20000));
        QCOMPARE(QString::fromUtf8(caller.readAllStandardOutput()).trimmed(), "(false,)");
    } else {
        const QStringList appIds =
            by == "app id" ? QStringList{QStringLiteral("pellumo_reportwindow")} : QStringList();
        const QDBusMessage reply = maximizeAndActivate({unusedPid()}, appIds, 1000);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(reply.arguments().value(0).toBool(), false);
    }
    // Whatever the shell did, it did before it answered; the window tells a moment later.
    QTest::qWait(500);
    QCOMPARE(readWindowReport(report).value("maximized"), "0");
    QCOMPARE(readWindowReport(report).value("active"), before.value("active"));
    bystander.terminate();
    QVERIFY(bystander.waitForFinished(10000));
}

void TestGnomeLaunch::activatesOnlyTheCallersOwnWindow()
{
    // Another program takes the focus, as when the user works in it before the key summons the
    // launcher.
    const QString report = m_dir.filePath("focused");
    QFile::remove(report);
    QProcess other;
    other.start(PELLUMO_REPORTWINDOW, {report, QStringLiteral("activate")});
    QTRY_COMPARE_WITH_TIMEOUT(readWindowReport(report).value("active"), "1", 20000);
    QTRY_VERIFY(!m_host.isActiveWindow());

    // Its window is not the caller's: named by its title, it stays as it is.
    QDBusMessage reply = activateOwnWindow(QStringLiteral("report window"));
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(reply.arguments().value(0).toBool(), false);
    QVERIFY(!m_host.isActiveWindow());
    QCOMPARE(readWindowReport(report).value("active"), "1");

    // The caller's own comes to the front and takes the focus.
    reply = activateOwnWindow(m_host.windowHandle()->title());
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(reply.arguments().value(0).toBool(), true);
    QTRY_VERIFY_WITH_TIMEOUT(m_host.isActiveWindow(), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(readWindowReport(report).value("active"), "0", 15000);

    reply = activateOwnWindow(QString(1025, u'a'));
    QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
    QCOMPARE(reply.errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
    other.terminate();
    QVERIFY(other.waitForFinished(10000));
}

void TestGnomeLaunch::checksItsArguments_data()
{
    QTest::addColumn<QList<uint>>("pids");
    QTest::addColumn<QStringList>("appIds");
    QTest::addColumn<uint>("timeoutMs");
    const QList<uint> somePid{unusedPid()};
    QTest::newRow("a timeout over 10 s") << somePid << QStringList() << 10001u;
    QTest::newRow("nothing to look for") << QList<uint>() << QStringList() << 100u;
    QTest::newRow("process 0") << QList<uint>{0} << QStringList() << 100u;
    QTest::newRow("an empty app id") << somePid << QStringList{QString()} << 100u;
    QTest::newRow("an app id too long") << somePid << QStringList{QString(256, u'a')} << 100u;
    QTest::newRow("too many app ids") << somePid << QStringList(17, QStringLiteral("a")) << 100u;
    QList<uint> manyPids(257, 0);
    std::iota(manyPids.begin(), manyPids.end(), 1u);
    QTest::newRow("too many processes") << manyPids << QStringList() << 100u;
}

void TestGnomeLaunch::checksItsArguments()
{
    QFETCH(QList<uint>, pids);
    QFETCH(QStringList, appIds);
    QFETCH(uint, timeoutMs);
    const QDBusMessage reply = maximizeAndActivate(pids, appIds, timeoutMs);
    QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
    QCOMPARE(reply.errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
}

void TestGnomeLaunch::retriesWhileTheExtensionIsBusy()
{
    // Other calls fill every place the extension has for waiting calls, for three seconds.
    QList<QDBusPendingCall> waiting;
    for (int i = 0; i < 32; ++i) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            Shell, QStringLiteral("/org/pellumo/WindowPlacer"),
            QStringLiteral("org.pellumo.WindowPlacer1"), QStringLiteral("MaximizeAndActivate"));
        message.setArguments({QVariant::fromValue(QList<uint>{unusedPid()}), QStringList(), 3000u});
        waiting.append(QDBusConnection::sessionBus().asyncCall(message, 15000));
    }
    // The launcher's call is turned away at first; it asks again, and gets its window placed.
    // (The first button again: its program has ended.)
    const QString report = reportOf(1);
    QFile::remove(report);
    launch(1, report);
    QTRY_COMPARE_WITH_TIMEOUT(readWindowReport(report).value("maximized"), "1", 20000);
    QTRY_COMPARE_WITH_TIMEOUT(readWindowReport(report).value("active"), "1", 15000);
    for (QDBusPendingCall &call : waiting)
        call.waitForFinished();
    QVERIFY(notices().isEmpty());
    end(1);
}

void TestGnomeLaunch::withoutTheExtensionTellsOnceAndEnablesOnlyWhenAsked()
{
    const QString uuid = QStringLiteral(PELLUMO_SHELL_EXTENSION);
    QVERIFY(extensions("DisableExtension", uuid).arguments().value(0).toBool());
    QTRY_COMPARE_WITH_TIMEOUT(extensionState(), 2, 15000);

    // The token alone: the program comes to the front, but is not maximized.
    const QString first = reportOf(2);
    launch(2, first);
    QTRY_COMPARE_WITH_TIMEOUT(readWindowReport(first).value("active"), "1", 15000);
    QVERIFY(readWindowReport(first).value("token") != "(none)");
    QTRY_COMPARE_WITH_TIMEOUT(notices().size(), 1, 15000);
    QMessageBox *notice = notices().constFirst();
    QVERIFY(notice->isVisible());
    QVERIFY(!notice->isModal());
    QVERIFY(notice->text().contains("extension"));
    QVERIFY(notice->text().contains(uuid));
    QVERIFY(notice->informativeText().contains("gnome-extensions enable " + uuid));
    QCOMPARE(readWindowReport(first).value("maximized"), "0");
    // Nothing is enabled before the user says so.
    QCOMPARE(extensionState(), 2);

    // Said once: a second click brings no second box. (Set aside meanwhile, as it stands in
    // front of the buttons; it stays for its choice below.)
    end(2);
    notice->hide();
    const QString second = reportOf(3);
    launch(3, second);
    QTRY_COMPARE_WITH_TIMEOUT(readWindowReport(second).value("active"), "1", 15000);
    QTest::qWait(500);
    QCOMPARE(notices().size(), 1);
    QVERIFY(notice->isHidden());
    QCOMPARE(extensionState(), 2);

    // The user's say: the shell enables it at once, and the next click opens maximized.
    end(3);
    auto *enable = notice->findChild<QAbstractButton *>("placementNoticeAction");
    QVERIFY(enable);
    enable->click();
    QTRY_COMPARE_WITH_TIMEOUT(extensionState(), 1, 15000);
    QTRY_VERIFY(notices().isEmpty());
    QVERIFY(m_host.findChildren<QMessageBox *>("placementOutcome").isEmpty());
    const QString third = reportOf(4);
    launch(4, third);
    QTRY_COMPARE_WITH_TIMEOUT(readWindowReport(third).value("maximized"), "1", 15000);
    QTRY_COMPARE_WITH_TIMEOUT(readWindowReport(third).value("active"), "1", 15000);
}

void TestGnomeLaunch::cleanupTestCase()
{
    for (int slot = 1; slot <= 4; ++slot)
        end(slot);
}

QTEST_MAIN(TestGnomeLaunch)
#include "tst_gnomelaunch.moc"
