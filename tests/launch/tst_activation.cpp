/*
 * Drives the launch helpers with hand-made input: lists of environment entries, a fake token
 * source, vectors of watched starts and made-up answers about sessions. The two tests that go
 * through ProgramStarter hand it the fake source; one then runs a real program that writes what it
 * received to a dump file, the other is turned down before it starts anything. The matching rules
 * are tested as plain function calls whose result is an index into the watched starts, or -1 for
 * no match. The tests share the process environment, so those that change activation variables or
 * the data directory set them again before they end.
 */
#include "activationtoken.h"
#include "childenvironment.h"
#include "programstarter.h"
#include "startwatch.h"
#include "watchdog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A compositor's token service as the test wants it: answers at once, later, or never.
class FakeTokenSource : public ActivationTokenSource {
public:
    FakeTokenSource(QByteArray token, int answerAfterMs)
        : m_token(std::move(token))
        , m_answerAfterMs(answerAfterMs)
    {}
    // With an answer time of 0, done runs inside this call, before request() returns; with a
    // positive one it runs later from the event loop. The timer's lambda holds copies of the token
    // and the callback and nothing of this object, so a late answer still arrives if the source
    // has been destroyed by then.
    void request(Done done) override
    {
        ++*m_requests;
        if (m_answerAfterMs == 0)
            done(m_token);
        else if (m_answerAfterMs > 0)
            QTimer::singleShot(m_answerAfterMs, [token = m_token, done] { done(token); });
    }
    std::shared_ptr<int> requests() const { return m_requests; }

private:
    QByteArray m_token;
    int m_answerAfterMs;
    // Shared rather than a plain int, because the source is moved into the starter: a test that
    // took its copy of the pointer beforehand can still read the count.
    std::shared_ptr<int> m_requests = std::make_shared<int>(0);
};

// Negative, so it passes neither the == 0 nor the > 0 test in request(), and the callback is
// dropped.
constexpr int Never = -1;

std::vector<std::string> strings(const QStringList &list)
{
    std::vector<std::string> result;
    for (const QString &item : list)
        result.push_back(item.toStdString());
    return result;
}

} // namespace

// What a started program is handed for coming to the front, and which new windows are taken for
// a start's: all without a compositor.
class TestActivation : public QObject {
    Q_OBJECT

private slots:
    void environment_data();
    void environment();
    void tokenReachesTheProgram_data();
    void tokenReachesTheProgram();
    void refusedStartAsksForNoToken();
    void windowOfProcess_data();
    void windowOfProcess();
    void windowOfAppId_data();
    void windowOfAppId();
    void watchEnds_data();
    void watchEnds();
    void sessionsOfRealProcesses();
    void appIdsReadNoDesktopFile();
};

// The expected lists are compared in order: inherited entries keep their places, and new ones
// follow, the activation token before the startup id.
void TestActivation::environment_data()
{
    QTest::addColumn<QStringList>("inherited");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QByteArray>("startupId");
    QTest::addColumn<QStringList>("expected");
    const QStringList plain{"HOME=/home/u", "PATH=/usr/bin"};
    QTest::newRow("nothing to hand on") << plain << QByteArray() << QByteArray() << plain;
    QTest::newRow("token: under both names")
        << plain << QByteArray("tok-1") << QByteArray()
        << plain + QStringList{"XDG_ACTIVATION_TOKEN=tok-1", "DESKTOP_STARTUP_ID=tok-1"};
    QTest::newRow("token wins over a startup id")
        << plain << QByteArray("tok-1") << QByteArray("id-1")
        << plain + QStringList{"XDG_ACTIVATION_TOKEN=tok-1", "DESKTOP_STARTUP_ID=tok-1"};
    QTest::newRow("X11 startup id alone") << plain << QByteArray() << QByteArray("id-1")
                                          << plain + QStringList{"DESKTOP_STARTUP_ID=id-1"};
    const QStringList inheritedTokens =
        plain + QStringList{"XDG_ACTIVATION_TOKEN=old", "DESKTOP_STARTUP_ID=old"};
    QTest::newRow("inherited ones never reach it")
        << inheritedTokens << QByteArray() << QByteArray() << plain;
    QTest::newRow("inherited ones give way to the new")
        << inheritedTokens << QByteArray("new") << QByteArray()
        << plain + QStringList{"XDG_ACTIVATION_TOKEN=new", "DESKTOP_STARTUP_ID=new"};
    // The match must be on the whole name up to the equals sign: a bare prefix test would also
    // drop XDG_ACTIVATION_TOKENS=x.
    QTest::newRow("names that merely begin alike stay")
        << QStringList{"XDG_ACTIVATION_TOKENS=x", "DESKTOP_STARTUP_ID_OLD=y"} << QByteArray()
        << QByteArray() << QStringList{"XDG_ACTIVATION_TOKENS=x", "DESKTOP_STARTUP_ID_OLD=y"};
}

void TestActivation::environment()
{
    QFETCH(QStringList, inherited);
    QFETCH(QByteArray, token);
    QFETCH(QByteArray, startupId);
    QFETCH(QStringList, expected);
    // The entries below point into these strings, so storage must stay alive and unchanged until
    // childEnvironment() has returned.
    std::vector<std::string> storage = strings(inherited);
    std::vector<const char *> entries;
    for (const std::string &entry : storage)
        entries.push_back(entry.c_str());
    // The list ends with a null pointer, as environ does; there is no separate count.
    entries.push_back(nullptr);
    QCOMPARE(childEnvironment(entries.data(), token, startupId), strings(expected));
}

void TestActivation::tokenReachesTheProgram_data()
{
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<int>("answerAfterMs");
    QTest::addColumn<QString>("received");
    QTest::newRow("answered at once") << QByteArray("tok-now") << 0 << "tok-now";
    QTest::newRow("answered in time") << QByteArray("tok-soon") << 50 << "tok-soon";
    QTest::newRow("refused: an empty token") << QByteArray() << 0 << "(none)";
    QTest::newRow("never answered: starts without") << QByteArray("x") << Never << "(none)";
    // Four times the wait the starter allows, so the program is already running without a token
    // when the answer comes.
    QTest::newRow("answered too late: starts without")
        << QByteArray("tok-late") << ActivationTokenWaitMs * 4 << "(none)";
}

void TestActivation::tokenReachesTheProgram()
{
    QFETCH(QByteArray, token);
    QFETCH(int, answerAfterMs);
    QFETCH(QString, received);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString dump = dir.filePath("dump");
    qputenv("PELLUMO_ARGDUMP", QFile::encodeName(dump));
    // The launcher's own token must not leak into the program.
    qputenv("XDG_ACTIVATION_TOKEN", "inherited");
    qputenv("DESKTOP_STARTUP_ID", "inherited");
    auto source = std::make_unique<FakeTokenSource>(token, answerAfterMs);
    // Taken before the move below, after which source is null.
    const std::shared_ptr<int> requests = source->requests();
    const std::unique_ptr<ProgramStarter> starter = createProgramStarter(std::move(source));

    QVERIFY(starter->start(QStringLiteral(PELLUMO_ARGDUMP)));
    // Checked without running the event loop in between: the request is made within start()
    // itself, and once.
    QCOMPARE(*requests, 1);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dump), 10000);
    QFile file(dump);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The line breaks on both sides tie the match to a whole line, so a longer value that merely
    // begins with the expected one does not pass.
    QVERIFY2(text.contains("\ntoken=" + received + '\n'), qPrintable(text));
    QVERIFY2(text.contains("\nstartup id=" + received + '\n'), qPrintable(text));
    // A late answer starts nothing more.
    QFile::remove(dump);
    // Runs the event loop past the moment of the delayed answer, with 200 ms to spare for a second
    // program to write its dump. An answer at 50 ms is waited on for 250 ms; for 0 and Never there
    // is no timer to wait for.
    QTest::qWait(answerAfterMs > 0 ? answerAfterMs + 200 : 0);
    QVERIFY(!QFile::exists(dump));
    qunsetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("DESKTOP_STARTUP_ID");
}

void TestActivation::refusedStartAsksForNoToken()
{
    auto source = std::make_unique<FakeTokenSource>("tok", 0);
    const std::shared_ptr<int> requests = source->requests();
    const std::unique_ptr<ProgramStarter> starter = createProgramStarter(std::move(source));
    // The reason comes at once, from the checks before any waiting.
    const StartResult result = starter->start(QStringLiteral("/nonexistent/program"));
    QVERIFY(!result);
    QVERIFY(result.reason.contains("no such file"));
    // The fake would have answered at once, so a count of 0 shows that the path was checked before
    // the source was asked.
    QCOMPARE(*requests, 0);
}

void TestActivation::windowOfProcess_data()
{
    QTest::addColumn<QList<qint64>>("starts");
    QTest::addColumn<qint64>("windowPid");
    QTest::addColumn<int>("expected");
    // In the fake process table below, 500 runs in the session of 100, 600 in its own.
    QTest::newRow("the started process") << QList<qint64>{100, 200} << qint64(200) << 1;
    // Process 500 is not in the list itself, but its session is 100, which stands at index 0.
    QTest::newRow("a process of its session, as under a shell")
        << QList<qint64>{100, 200} << qint64(500) << 0;
    QTest::newRow("a stranger's window") << QList<qint64>{100, 200} << qint64(600) << -1;
    QTest::newRow("a window that names no process") << QList<qint64>{100} << qint64(0) << -1;
    QTest::newRow("nothing awaited") << QList<qint64>{} << qint64(100) << -1;
}

void TestActivation::windowOfProcess()
{
    QFETCH(QList<qint64>, starts);
    QFETCH(qint64, windowPid);
    QFETCH(int, expected);
    std::vector<WatchedStart> watched;
    // Matching by process needs just the pid: the names stay empty and the age timer is not
    // started.
    for (qint64 pid : starts)
        watched.push_back({pid, {}, 0, {}});
    const auto sessionOf = [](qint64 pid) -> qint64 {
        return pid == 500 ? 100 : pid == 600 ? 600 : pid;
    };
    QCOMPARE(startOfProcess(watched, windowPid, sessionOf), expected);
}

void TestActivation::windowOfAppId_data()
{
    // Each inner list holds the names one start may be known by; since and announced are points on
    // one common count, and a start is considered for windows announced after its own since.
    QTest::addColumn<QList<QStringList>>("names");
    QTest::addColumn<QList<quint64>>("since");
    QTest::addColumn<QString>("appId");
    QTest::addColumn<quint64>("announced");
    QTest::addColumn<int>("expected");
    // Past the moment in which a window that names nothing may still be the start's.
    QTest::addColumn<bool>("stale");
    const QList<QStringList> two{{"gedit", "org.gnome.gedit"}, {"kate", "org.kde.kate"}};
    QTest::newRow("by file name") << two << QList<quint64>{0, 0} << "kate" << quint64(1) << 1
                                  << false;
    QTest::newRow("by desktop id, any case")
        << two << QList<quint64>{0, 0} << "org.gnome.Gedit" << quint64(1) << 0 << false;
    QTest::newRow("unknown, two awaited: none")
        << two << QList<quint64>{0, 0} << "xterm" << quint64(1) << -1 << false;
    QTest::newRow("unknown, one awaited: that one")
        << QList<QStringList>{{"sh"}} << QList<quint64>{0} << "xterm" << quint64(1) << 0 << false;
    QTest::newRow("no app id, one awaited: that one")
        << QList<QStringList>{{"sh"}} << QList<quint64>{0} << "" << quint64(1) << 0 << false;
    // Equal counts are not enough: since 5 and announced 5 give no match although the name fits.
    QTest::newRow("announced before the start: none")
        << QList<QStringList>{{"kate"}} << QList<quint64>{5} << "kate" << quint64(5) << -1 << false;
    // The last part, Kate, equals the file name kate when case is ignored, so index 1 is taken
    // even though its desktop id is org.kde.kate.
    QTest::newRow("reversed domain ending in the file name")
        << two << QList<quint64>{0, 0} << "org.example.Kate" << quint64(1) << 1 << false;
    // Here kate is a middle part, which does not count. A second start is awaited so that the rule
    // for a single awaited start cannot supply a match instead.
    QTest::newRow("reversed domain of another name: none")
        << QList<QStringList>{{"kate"}, {"sh"}} << QList<quint64>{0, 0} << "org.kate.editor"
        << quint64(1) << -1 << false;
    QTest::newRow("unknown, one awaited, no longer fresh: none")
        << QList<QStringList>{{"sleep"}} << QList<quint64>{0} << "xterm" << quint64(1) << -1
        << true;
    QTest::newRow("named, no longer fresh: still taken")
        << QList<QStringList>{{"kate"}} << QList<quint64>{0} << "kate" << quint64(1) << 0 << true;
    // The first start has since 3, after the window was announced at 2, so it is ruled out and
    // index 1, with since 1, is left.
    QTest::newRow("the later start of two with the name")
        << QList<QStringList>{{"kate"}, {"kate"}} << QList<quint64>{3, 1} << "kate" << quint64(2)
        << 1 << false;
}

void TestActivation::windowOfAppId()
{
    QFETCH(QList<QStringList>, names);
    QFETCH(QList<quint64>, since);
    QFETCH(QString, appId);
    QFETCH(quint64, announced);
    QFETCH(int, expected);
    QFETCH(bool, stale);
    std::vector<WatchedStart> watched;
    for (qsizetype i = 0; i < names.size(); ++i) {
        watched.push_back({100 + i, names[i], since[i], {}});
        // Started after the push, on the element in the vector, since its age decides whether an
        // unnamed window may still be matched.
        watched.back().age.start();
    }
    // With a limit of 0 ms below, two milliseconds of age put the start clearly past it, so the
    // test need not sit through AnonymousWindowMs.
    if (stale)
        QTest::qWait(2);
    QCOMPARE(startOfAppId(watched, appId, announced, stale ? 0 : AnonymousWindowMs), expected);
}

void TestActivation::watchEnds_data()
{
    QTest::addColumn<bool>("sessionAlive");
    QTest::addColumn<bool>("expired");
    QTest::addColumn<bool>("ended");
    QTest::newRow("running, young") << true << false << false;
    QTest::newRow("session gone") << false << false << true;
    QTest::newRow("given up on") << true << true << true;
}

void TestActivation::watchEnds()
{
    QFETCH(bool, sessionAlive);
    QFETCH(bool, expired);
    QFETCH(bool, ended);
    WatchedStart start{100, {}, 0, {}};
    start.age.start();
    QTest::qWait(2);
    // The start is at least 2 ms old here: over a limit of 1 ms, far under the real one. Expiry is
    // thus tested by shrinking the limit, not by waiting.
    const int limitMs = expired ? 1 : StartWatchLimitMs;
    QCOMPARE(hasEnded(
                 start, [&](qint64) { return sessionAlive; }, limitMs),
             ended);
}

void TestActivation::sessionsOfRealProcesses()
{
    // The test process belongs to this session itself, so the session has at least one living
    // member.
    QVERIFY(sessionIsAlive(getsid(0)));
    // Far above any pid the kernel hands out.
    QVERIFY(!sessionIsAlive(qint64(1) << 40));
}

void TestActivation::appIdsReadNoDesktopFile()
{
    // Called at every start on the window's thread: a desktop file that is a link to a pipe,
    // which no writer ever opens, must not hold it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("applications"))));
    // Opening a pipe for reading blocks until a writer opens it, so code that tried to read the
    // desktop file would hang here instead of returning a wrong answer.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600),
             0);
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("pipe")),
                        dir.filePath(QStringLiteral("applications/viewer.desktop"))));
    const QByteArray home = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    {
        // The inner block limits the watchdog to this one call, so the steps after it are not
        // timed.
        const Watchdog watchdog(10, "the app ids of a program");
        QCOMPARE(appIdsOfProgram(QStringLiteral("/usr/bin/viewer")), QStringList{"viewer"});
    }
    qputenv("XDG_DATA_HOME", home);
    // The ids come from the catalog read on a worker.
    const auto ids = [](const QString &program) {
        return program == u"/usr/bin/viewer" ? QStringList{"org.example.Viewer", "viewer"}
                                             : QStringList{};
    };
    // The file name comes first and the catalog's ids follow; viewer, which the catalog also
    // gives, appears once.
    QCOMPARE(appIdsOfProgram(QStringLiteral("/usr/bin/viewer"), ids),
             (QStringList{"viewer", "org.example.Viewer"}));
}

// Supplies main() with an application object, which the delayed answers and the waits above need
// for their event loop.
QTEST_MAIN(TestActivation)
#include "tst_activation.moc"
