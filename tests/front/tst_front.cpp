// The small front program against a window that this test plays: what each command sends, what
// it prints and how it ends, and what it does when the window program cannot be run.
#include "programs.h"
#include "singleinstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// What one finished run of a program left behind. A status of -1 stands for a program that did not
// start, was killed at the deadline or crashed, so it matches none of the 0, 1 and 2 that the
// tests expect.
struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

} // namespace

// QtTest runs init() before every row of every test, so no socket, list folder or bin folder of
// one row is seen by the next. Slots ending in _data only fill the table for the slot of the same
// name.
class TestFront : public QObject {
    Q_OBJECT

private slots:
    void init();
    void commandsReachTheRunningWindow_data();
    void commandsReachTheRunningWindow();
    void anOlderWindowIsNamedAsSuch_data();
    void anOlderWindowIsNamedAsSuch();
    void windowProgramThatCannotRun_data();
    void windowProgramThatCannotRun();
    void withoutRuntimeFolderTheCacheFolder();

private:
    // Runs program with arguments in this test's environment while this thread's event loop
    // serves the window's socket.
    Run run(const QString &program, const QStringList &arguments,
            const QProcessEnvironment &extra = {});
    QString lists() const { return m_dir->filePath("data/pellumo"); }
    QString runtime() const { return m_dir->filePath("runtime"); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

// Assigning the new folder deletes the one of the row before, with all that was made in it.
void TestFront::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(runtime()));
    QVERIFY(
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// The window's socket lives in this same thread. A single blocking wait for the process would
// leave the front waiting for an answer that nobody here could give, so waiting and event handling
// take turns.
Run TestFront::run(const QString &program, const QStringList &arguments,
                   const QProcessEnvironment &extra)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir->filePath("data"));
    // Tokens of the desktop session that runs the tests would otherwise reach the front and be
    // mistaken for those a test sets.
    environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
    environment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
    // Inserted last, so a caller's values win over those above: an empty XDG_RUNTIME_DIR in extra
    // replaces the test's runtime folder.
    environment.insert(extra);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {};
    QDeadlineTimer watchdog(60000);
    // Each turn gives the window's events up to 5 ms and then waits up to 5 ms for the process to
    // end, so an answer is never held up for long.
    while (process.state() != QProcess::NotRunning && !watchdog.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        process.waitForFinished(5);
    }
    // A front that still hangs after a minute is killed and reaped, and the empty Run with status
    // -1 makes the caller's comparison fail instead of blocking the whole test.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // The exit code means something only after a normal exit, so a crash is turned into -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// The answer column is what the played window replies: an empty text means success, any other text
// is the reason of a failure. The command and argument columns are what the window should receive,
// status and err what the caller of the front sees.
void TestFront::commandsReachTheRunningWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("err");

    const int activate = int(Handover::Command::Activate);
    const int toggle = int(Handover::Command::Toggle);
    const int start = int(Handover::Command::Start);
    const int page = int(Handover::Command::Page);
    const int background = int(Handover::Command::Background);
    const int settings = int(Handover::Command::Settings);
    QTest::newRow("plain") << QStringList() << "" << activate << "" << 0 << QByteArray();
    // Options meant for Qt are no command, so this still counts as a plain start.
    QTest::newRow("Qt's options") << QStringList{"-style", "fusion", "-platform", "xcb"} << ""
                                  << activate << "" << 0 << QByteArray();
    QTest::newRow("toggle") << QStringList{"--toggle"} << "" << toggle << "" << 0 << QByteArray();
    QTest::newRow("start by number")
        << QStringList{"--start", "12"} << "" << start << "12" << 0 << QByteArray();
    // Requests are made of lines, so a break inside a name has to be escaped on the way and
    // restored before the handler sees it.
    QTest::newRow("start by name with a line break")
        << QStringList{"--start", "Mail\nand\tnews"} << "" << start << "Mail\nand\tnews" << 0
        << QByteArray();
    // The window's reason appears on standard error behind the program's name and ends with a line
    // break, and the exit status is 1.
    QTest::newRow("start that fails")
        << QStringList{"--start=Mail"} << "Cannot start \"mutt\": no such program" << start
        << "Mail" << 1 << QByteArray("pellumo: Cannot start \"mutt\": no such program\n");
    QTest::newRow("page") << QStringList{"--page", "2"} << "" << page << "2" << 0 << QByteArray();
    // A window runs already: it stays as it is, and the start is done.
    QTest::newRow("background") << QStringList{"--background"} << "" << background << "" << 0
                                << QByteArray();
    QTest::newRow("settings") << QStringList{"--settings"} << "" << settings << "" << 0
                              << QByteArray();
    // The front drops the zeros itself: the window gets 12, not 0000012.
    QTest::newRow("start with leading zeros")
        << QStringList{"--start", "0000012"} << "" << start << "12" << 0 << QByteArray();
    // Longer than the window reads: refused before anything is sent, with the reason.
    QTest::newRow("start by a name of 9000 bytes")
        << QStringList{"--start", QString(9000, u'n')} << "" << start << "" << 2
        << QByteArray("Usage: pellumo [--toggle | --start BUTTON | --page PAGE | --background | "
                      "--settings | --list | --shortcut KEYS | --help | --version]\npellumo: the "
                      "button name is too "
                      "long: at most 3072 bytes\n");
}

void TestFront::commandsReachTheRunningWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, answer);
    QFETCH(int, command);
    QFETCH(QString, argument);
    QFETCH(int, status);
    QFETCH(QByteArray, err);

    // The same two folders that run() gives the front through XDG_DATA_HOME and XDG_RUNTIME_DIR.
    // The socket's name depends on both, so a difference in either would keep the two from
    // meeting.
    SingleInstance window(lists(), runtime());
    QCOMPARE(window.claim({}), SingleInstance::Outcome::First);
    QSignalSpy activated(&window, &SingleInstance::activationRequested);
    std::vector<std::pair<WindowRequest, StartupTokens>> asked;
    // Called from the event loop inside run(), while the front waits. A plain start does not come
    // this way but through the activationRequested signal watched above.
    window.setRequestHandler([&](const WindowRequest &request, const StartupTokens &tokens) {
        asked.emplace_back(request, tokens);
        return answer;
    });

    // The tokens the front was started with reach the window with every command.
    QProcessEnvironment tokens;
    tokens.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("wayland-7"));
    tokens.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("x11_TIME8"));
    const Run front = run(QStringLiteral(PELLUMO_FRONT), arguments, tokens);
    // Compared before the status, so that a failing row shows the front's own message and not just
    // a wrong number.
    QCOMPARE(front.err, err);
    QCOMPARE(front.out, QByteArray());
    QCOMPARE(front.status, status);

    StartupTokens received;
    // Status 2 is a command line refused by the front itself, so neither the signal nor the
    // handler may have seen anything, and there are no tokens to compare.
    if (status == 2) {
        QCOMPARE(asked.size(), size_t(0));
        QCOMPARE(activated.count(), 0);
        return;
    }
    if (command == int(Handover::Command::Activate)) {
        QCOMPARE(asked.size(), size_t(0));
        QCOMPARE(activated.count(), 1);
        received = activated.first().first().value<StartupTokens>();
    } else {
        // A command must arrive once and by the handler only. An activation as well would bring up
        // the window on a request such as --background.
        QCOMPARE(activated.count(), 0);
        QCOMPARE(asked.size(), size_t(1));
        QCOMPARE(int(asked.front().first.command), command);
        QCOMPARE(asked.front().first.argument, argument);
        received = asked.front().second;
    }
    QCOMPARE(received.activationToken, QByteArray("wayland-7"));
    QCOMPARE(received.startupId, QByteArray("x11_TIME8"));
}

void TestFront::anOlderWindowIsNamedAsSuch_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");

    // A plain start is understood by every version.
    QTest::newRow("plain") << QStringList() << 0;
    QTest::newRow("toggle") << QStringList{"--toggle"} << 1;
    QTest::newRow("start") << QStringList{"--start", "1"} << 1;
    // A window runs, of whatever version: a start in the background leaves it as it is.
    QTest::newRow("background") << QStringList{"--background"} << 0;
}

// Plays the old window with a bare socket, since SingleInstance already knows the commands.
void TestFront::anOlderWindowIsNamedAsSuch()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);

    // A window from before commands: it answers "activate" and hangs up on anything else.
    QString why;
    // The name is worked out from the same folders the front uses, so the front finds this socket
    // as it would a real window's.
    const QString name =
        SingleInstance::serverName(lists(), SingleInstance::privateFolder(runtime(), {}, &why));
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, QFile::encodeName(name).constData());
    QCOMPARE(::bind(server, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    // Listening begins before the front starts, so its connection is queued even if the thread
    // below has not reached accept yet.
    QCOMPARE(::listen(server, 4), 0);
    // accept and read block, and this thread is busy in run(), so the old window needs a thread of
    // its own. It serves one connection and ends.
    std::thread older([server] {
        const int client = ::accept(server, nullptr, nullptr);
        char buffer[4096];
        const ssize_t got = ::read(client, buffer, sizeof buffer);
        if (got > 0 && std::string_view(buffer, size_t(got)).starts_with("activate\n"))
            (void)!::write(client, "ok\n", 3);
        ::close(client);
    });
    const Run front = run(QStringLiteral(PELLUMO_FRONT), arguments);
    older.join();
    ::close(server);
    QCOMPARE(front.status, status);
    // Only the two parts that help the user are checked: that the versions differ and what to do
    // about it.
    if (status != 0)
        QVERIFY2(front.err.contains("another version of Pellumo") && front.err.contains("close it"),
                 front.err.constData());
}

void TestFront::windowProgramThatCannotRun_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QByteArray>("err");

    // The expected texts are the system's own for a missing file and for one that may not be
    // executed. A folder gives the second, as execve refuses it with EACCES.
    QTest::newRow("missing") << "" << QByteArray("is missing: No such file or directory");
    QTest::newRow("not executable") << "text" << QByteArray("Permission denied");
    QTest::newRow("a folder") << "folder" << QByteArray("Permission denied");
}

void TestFront::windowProgramThatCannotRun()
{
    QFETCH(QString, window);
    QFETCH(QByteArray, err);

    // The front alone in a folder, as after a broken installation.
    const QString bin = m_dir->filePath("bin");
    // The front is copied because it looks for the window program beside itself: in the build
    // folder it could find a real one.
    QVERIFY(QDir().mkpath(bin));
    const QString front = bin + QStringLiteral("/pellumo");
    QVERIFY(QFile::copy(QStringLiteral(PELLUMO_FRONT), front));
    const QString beside = bin + QStringLiteral("/pellumo-window");
    // The script would run well if it were executable. QFile creates it without execute rights,
    // and that alone has to stop it, even for root.
    if (window == u"text") {
        QFile file(beside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexit 0\n");
    } else if (window == u"folder") {
        QVERIFY(QDir().mkpath(beside));
    }
    // With no window running, a plain start and --list both need the window program, so both have
    // to report its absence in the same way and print nothing on standard output.
    for (const QStringList &arguments : {QStringList(), QStringList{"--list"}}) {
        // The local variable run hides the method of that name, hence this->.
        const Run run = this->run(front, arguments);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.startsWith("pellumo: ") && run.err.contains("window program") &&
                     run.err.contains(err) && run.err.endsWith('\n'),
                 run.err.constData());
        QCOMPARE(run.out, QByteArray());
    }
}

void TestFront::withoutRuntimeFolderTheCacheFolder()
{
    // The window and the front meet in the user's cache folder, not in the shared temporary
    // folder, where another user may have made this user's folder first.
    const QString cache = m_dir->filePath("home/.cache");
    const QString shared = m_dir->filePath("shared");
    QVERIFY(QDir().mkpath(shared));
    // Open to everyone, as a shared temporary folder is. Each hex digit is one set of rights in
    // Qt: owner, user, group, other.
    QVERIFY(QFile::setPermissions(shared, QFile::Permissions(0x7777)));
    // Made there first by another user, as this user's own, where a second user can be played.
    const QString taken = shared + QStringLiteral("/pellumo-%1").arg(::geteuid());
    // Only root can act as a second user. For anyone else the shared folder simply starts empty.
    if (::geteuid() == 0) {
        if (!havePrograms({"setpriv"}))
            return;
        // QTemporaryDir makes its folder for the owner alone. Without the right to pass through
        // it, user 65534 could not reach the shared folder to make anything there.
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::Permissions(0x7755)));
        QCOMPARE(QProcess::execute(QStringLiteral("setpriv"),
                                   {"--reuid=65534", "--regid=65534", "--clear-groups", "mkdir",
                                    "-m", "700", taken}),
                 0);
    }
    // An empty runtime folder makes the window fall back to the cache folder given as third
    // argument.
    SingleInstance window(lists(), QString(), cache);
    QCOMPARE(window.claim({}), SingleInstance::Outcome::First);
    QVERIFY(QFileInfo(cache + QStringLiteral("/pellumo-%1").arg(::geteuid())).isDir());
    std::vector<WindowRequest> asked;
    window.setRequestHandler([&](const WindowRequest &request, const StartupTokens &) {
        asked.push_back(request);
        return QString();
    });

    // The front has to reach the same fallback from its environment: no runtime folder, an empty
    // XDG_CACHE_HOME, and so .cache below HOME. TMPDIR names the shared folder, so a front that
    // used it would miss the window.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString());
    environment.insert(QStringLiteral("TMPDIR"), shared);
    environment.insert(QStringLiteral("HOME"), m_dir->filePath("home"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), QString());
    const Run front = run(QStringLiteral(PELLUMO_FRONT), {"--page", "2"}, environment);
    QCOMPARE(front.err, QByteArray());
    QCOMPARE(front.status, 0);
    // One request received proves that both sides chose the same folder, each by its own way.
    QCOMPARE(asked.size(), size_t(1));
    QCOMPARE(asked.front().argument, QStringLiteral("2"));
    // Nothing was made or left in the shared folder.
    QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             ::geteuid() == 0 ? QStringList{QFileInfo(taken).fileName()} : QStringList());
}

// No display is needed here, but the QCoreApplication this makes is: the window's socket is served
// by its events.
QTEST_GUILESS_MAIN(TestFront)
#include "tst_front.moc"
