/*
 * Checks a program starter end to end: real processes are started and then judged by the text file
 * the helper leaves, by their /proc entries and by this process's own open descriptors. Before
 * each test function and each data row, init() makes a new folder, points the helper at a dump
 * file in it and creates a new starter. dumpAfter() starts a command line and waits for that dump,
 * and dumped() reads single values from it afterwards, so a test first starts a program and then
 * asks. Reaping and callbacks need the event loop, so tests wait with QTest's waits, which keep it
 * running.
 */
#include "programstarter.h"

#include "childprocesses.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool isAliveOrZombie(qint64 pid)
{
    return QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

// Listing the folder itself takes a descriptor, which is counted too. Use only the difference of
// two calls, where it cancels out.
int openDescriptors()
{
    return int(QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

} // namespace

// The real program start on POSIX systems, on a helper program that writes down what it got.
class TestProgramStarter : public QObject {
    Q_OBJECT

private slots:
    void init();
    void splitsTheLaunchString_data();
    void splitsTheLaunchString();
    void theProgramInheritsButRunsOnItsOwn();
    void failures_data();
    void failures();
    void doesNotWaitForTheProgram();
    void leavesNoZombie();
    void theProgramGetsOnlyTheStandardDescriptors();
    void manyRunningProgramsDoNotHoldADescriptorEach();
    void startsInTheWorkingFolder();
    void tellsOfAProgramThatFailsAtOnce_data();
    void tellsOfAProgramThatFailsAtOnce();
    void goingAwayLeavesTheProgramsRunning();

private:
    QStringList dumpAfter(const QString &commandLine);
    QString dumped(const QString &key) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ProgramStarter> m_starter;
    QString m_dump;
    // The macro is the helper's path, fixed at build time; the environment variable of the same
    // name, set in init(), is the path of the file the helper writes.
    const QString m_helper = QStringLiteral(PELLUMO_ARGDUMP);
};

void TestProgramStarter::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_dump = m_dir->filePath("dump");
    // Programs inherit this process's environment, so this must be set before any start.
    qputenv("PELLUMO_ARGDUMP", QFile::encodeName(m_dump));
    m_starter = createProgramStarter();
}

// Returns the arguments the helper received, without the program itself. A failed start or a
// missing dump gives a one-element list with a marker, so that a comparison fails showing which of
// the two happened.
QStringList TestProgramStarter::dumpAfter(const QString &commandLine)
{
    // A dump left by an earlier start in the same test would end the wait below at once and be
    // read as the new one.
    QFile::remove(m_dump);
    if (!m_starter->start(commandLine))
        return {"<not started>"};
    if (!QTest::qWaitFor([&] { return QFile::exists(m_dump); }, 10000))
        return {"<nothing written>"};
    QStringList arguments;
    // An empty argument is kept: for "" x the lines arg= and arg=x give an empty string and x.
    for (const QString &line : dumped({}).split(u'\n'))
        if (line.startsWith("arg="))
            arguments.append(line.mid(4));
    return arguments;
}

// An empty key returns the whole text, any other key the value of its first line only. A missing
// file or key gives a marker in angle brackets instead of an empty string, which could be a real
// value.
QString TestProgramStarter::dumped(const QString &key) const
{
    QFile file(m_dump);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    const QString text = QString::fromUtf8(file.readAll());
    if (key.isEmpty())
        return text;
    for (const QString &line : text.split(u'\n'))
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1);
    return "<no " + key + ">";
}

void TestProgramStarter::splitsTheLaunchString_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("words") << "a b" << QStringList{"a", "b"};
    QTest::newRow("runs of blanks and tabs") << "   a \t  b   " << QStringList{"a", "b"};
    QTest::newRow("quotes group") << "\"two words\" x" << QStringList{"two words", "x"};
    QTest::newRow("empty quotes") << "\"\" x" << QStringList{"", "x"};
    // Inside quotes a doubled quote stands for one quote character, and the last of the three
    // closes the group. Quotes in the middle of a word do not end it, so a"b c"d is the single
    // argument ab cd.
    QTest::newRow("doubled quote inside quotes")
        << "\"say \"\"hi\"\"\" a\"b c\"d" << QStringList{"say \"hi\"", "ab cd"};
    // The backslash does not escape the quote after it: that quote opens a group, which runs to
    // the end of the string without a closing one. So a\"b arrives as a\b.
    QTest::newRow("backslashes are plain")
        << "C:\\windows\\notepad.exe a\\\"b" << QStringList{"C:\\windows\\notepad.exe", "a\\b"};
    QTest::newRow("shell characters are plain text")
        << "; | $HOME * ~ `id` && > out"
        << QStringList{";", "|", "$HOME", "*", "~", "`id`", "&&", ">", "out"};
}

void TestProgramStarter::splitsTheLaunchString()
{
    QFETCH(QString, arguments);
    QFETCH(QStringList, expected);
    QCOMPARE(dumpAfter(m_helper + ' ' + arguments), expected);
    QVERIFY(!QFile::exists(m_dir->filePath("out")));
}

void TestProgramStarter::theProgramInheritsButRunsOnItsOwn()
{
    qputenv("PELLUMO_PROBE", "probe value");
    qputenv("DESKTOP_STARTUP_ID", "launcher's own");
    qputenv("XDG_ACTIVATION_TOKEN", "launcher's own");

    // A program in a folder whose name has a blank, quoted; and one found on PATH.
    const QString folder = m_dir->filePath("my apps");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(m_helper, folder + "/helper"));
    QCOMPARE(dumpAfter('"' + folder + "/helper\" x"), QStringList{"x"});
    qputenv("PATH", QFile::encodeName(folder) + ':' + qgetenv("PATH"));
    QCOMPARE(dumpAfter("helper y"), QStringList{"y"});

    // The dump read from here on is that of the last start, the one found through PATH.
    QCOMPARE(dumped("cwd"), QDir::currentPath());
    QCOMPARE(dumped("probe"), QStringLiteral("probe value"));
    QCOMPARE(dumped("token"), QStringLiteral("(none)"));
    // Off X11 no startup id is made, and the launcher's own is never passed on.
    QCOMPARE(dumped("startup id"), QStringLiteral("(none)"));
    QCOMPARE(dumped("own session"), QStringLiteral("1"));
    QCOMPARE(dumped("stdin at end"), QStringLiteral("1"));
    // The environment belongs to the whole test process, so later tests would otherwise start with
    // these set.
    qunsetenv("DESKTOP_STARTUP_ID");
    qunsetenv("XDG_ACTIVATION_TOKEN");
}

void TestProgramStarter::failures_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << ""
                           << "names no program";
    QTest::newRow("blanks") << "   "
                            << "names no program";
    QTest::newRow("empty quotes") << "\"\" x"
                                  << "names no program";
    QTest::newRow("missing file") << "/nonexistent/program"
                                  << "/nonexistent/program: no such file";
    // Started without a shell, "~" is a plain letter: the reason says so and how to write it.
    QTest::newRow("home as ~") << "~/bin/pellumo-tool --x"
                               << "~/bin/pellumo-tool: “~” is not expanded: write the full path, "
                                  "such as " +
                                      QDir::homePath() +
                                      "/bin/pellumo-tool, or start it through a shell, as in sh "
                                      "-c \"~/bin/pellumo-tool\"";
    QTest::newRow("another user's ~") << "~nobody/tool"
                                      << "“~” is not expanded: write the full path, or start it";
    QTest::newRow("not on PATH") << "pellumo-no-such-program --x"
                                 << "pellumo-no-such-program: no such program on PATH";
    // The names in angle brackets are placeholders: rows are built before init() makes the folder
    // for each of them, so failures() puts in the real path.
    QTest::newRow("folder") << "<folder>"
                            << "is a folder";
    QTest::newRow("not executable") << "<text file>"
                                    << "notes.txt: not executable";
}

void TestProgramStarter::failures()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, reason);
    if (commandLine == "<folder>") {
        commandLine = m_dir->path();
    } else if (commandLine == "<text file>") {
        commandLine = m_dir->filePath("notes.txt");
        QFile file(commandLine);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content would do for a script; what the file lacks is the execute permission, so the
        // refusal must come from that.
        file.write("#!/bin/sh\necho hi\n");
    }
    const StartResult result = m_starter->start(commandLine);
    QVERIFY(!result);
    QVERIFY2(result.reason.contains(reason), qPrintable(result.reason));
}

void TestProgramStarter::doesNotWaitForTheProgram()
{
    QVERIFY(m_starter->start(m_helper + " sleep"));
    // Polling before the file exists is harmless: dumped() then returns its marker, which does not
    // contain the word.
    QVERIFY(QTest::qWaitFor([&] { return dumped({}).contains("started"); }, 10000));
    // The helper sleeps two seconds before it writes "done": start() came back long before.
    QVERIFY(!dumped({}).contains("done"));
}

void TestProgramStarter::leavesNoZombie()
{
    QCOMPARE(dumpAfter(m_helper + " quick"), QStringList{"quick"});
    const qint64 pid = dumped("pid").toLongLong();
    // A missing or unreadable number converts to 0, which has no /proc entry, and the check below
    // would then pass without testing anything.
    QVERIFY(pid > 0);
    // Reaped as it ends, while the event loop runs; a zombie would keep its /proc entry.
    QTRY_VERIFY_WITH_TIMEOUT(!isAliveOrZombie(pid), 10000);
}

void TestProgramStarter::theProgramGetsOnlyTheStandardDescriptors()
{
    // Descriptors the launcher holds without close-on-exec, such as ones it inherited.
    const int file = ::open("/dev/null", O_RDONLY);
    int pipeEnds[2];
    QVERIFY(file >= 0);
    QVERIFY(::pipe(pipeEnds) == 0);
    // The descriptors are closed before the results are compared, because a failing comparison
    // returns from the function at once.
    const QStringList arguments = dumpAfter(m_helper + " fds");
    ::close(file);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    QCOMPARE(arguments, QStringList{"fds"});
    QCOMPARE(dumped("descriptors"), QStringLiteral("0 1 2"));
}

void TestProgramStarter::manyRunningProgramsDoNotHoldADescriptorEach()
{
    constexpr int Programs = 600;
    const int before = openDescriptors();
    int started = 0;
    for (int i = 0; i < Programs; ++i)
        started += bool(m_starter->start("sleep 1000"));
    // Taken without waiting, so this relies on each program already running under its own name
    // when start() returns.
    const QList<qint64> children = childrenRunning("sleep", Zombies::Left);
    const int held = openDescriptors() - before;
    // Killed before anything is checked: a failed check returns early and would leave hundreds of
    // programs sleeping.
    for (const qint64 pid : children)
        ::kill(pid_t(pid), SIGKILL);
    QCOMPARE(started, Programs);
    QCOMPARE(children.size(), Programs);
    // Far fewer than one each, so that clicking on cannot use up the descriptors a save needs.
    QVERIFY2(held < Programs / 2, qPrintable(QString::number(held)));
    // Every one is reaped, those without a descriptor of their own too.
    for (const qint64 pid : children)
        QTRY_VERIFY_WITH_TIMEOUT(!isAliveOrZombie(pid), 30000);
    // The margin of two is the same however many programs ran, so even one descriptor leaked per
    // start would go far beyond it.
    QTRY_VERIFY_WITH_TIMEOUT(openDescriptors() <= before + 2, 10000);
}

void TestProgramStarter::startsInTheWorkingFolder()
{
    const QString folder = m_dir->filePath("work place");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(m_helper, folder + "/helper"));
    QFile::remove(m_dump);
    // A relative program path is found from the folder it starts in.
    QVERIFY(m_starter->startWords({"./helper", "a b"}, {folder, true, {}, {}}));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_dump), 10000);
    QCOMPARE(dumped("cwd"), folder);
    QCOMPARE(dumped("arg"), QStringLiteral("a b"));

    // The program itself exists here, so the reason has to name the folder as the cause.
    const StartResult missing =
        m_starter->startWords({m_helper}, {m_dir->filePath("gone"), true, {}, {}});
    QVERIFY(!missing);
    QVERIFY2(missing.reason.contains("working folder"), qPrintable(missing.reason));
}

void TestProgramStarter::tellsOfAProgramThatFailsAtOnce_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("told");
    QTest::newRow("status 2") << "sh -c \"exit 2\""
                              << "with status 2";
    // The shell, not the starter, replaces $$ with its own process number, so it kills itself.
    QTest::newRow("killed") << "sh -c \"kill -9 $$\""
                            << "by signal 9 (Killed)";
    QTest::newRow("status 0") << "sh -c \"exit 0\""
                              << "";
    // Ends failing, but well after its start: it ran, and the user saw it run.
    QTest::newRow("runs on") << "sh -c \"sleep 3; exit 2\""
                             << "";
}

void TestProgramStarter::tellsOfAProgramThatFailsAtOnce()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, told);
    // The callbacks write to these locals by reference, so the function has to stay until the
    // program has ended and been told of.
    QStringList heard;
    bool late = false;
    const ProgramStarter::Options options{{},
                                          true,
                                          [&](const QString &) { late = true; },
                                          [&](const QString &how) { heard.append(how); }};
    const QList<qint64> before = childrenRunning("sh", Zombies::Counted);
    QVERIFY(m_starter->start(commandLine, options));
    // Zombies count because a shell as short as "exit 0" may have ended already. It is still
    // listed as long as the event loop has not run since the start, so no wait may come between
    // the two.
    QList<qint64> ours = childrenRunning("sh", Zombies::Counted);
    for (const qint64 pid : before)
        ours.removeAll(pid);
    QCOMPARE(ours.size(), 1);
    // Until it has ended and been reaped.
    for (const qint64 pid : ours)
        QTRY_VERIFY_WITH_TIMEOUT(!isAliveOrZombie(pid), 10000);
    // Leaves time for a callback that comes after the reaping, and for one that should not come at
    // all.
    QTest::qWait(200);
    // Comparing whole lists also catches a failure told twice: "status 2" must give exactly one
    // entry, and an empty text none.
    QCOMPARE(heard, told.isEmpty() ? QStringList() : QStringList{told});
    QVERIFY(!late);
}

void TestProgramStarter::goingAwayLeavesTheProgramsRunning()
{
    QVERIFY(m_starter->start(m_helper + " sleep"));
    QVERIFY(QTest::qWaitFor([&] { return dumped({}).contains("started"); }, 10000));
    const qint64 pid = dumped("pid").toLongLong();
    m_starter.reset();
    // Neither ended nor waited for: it is still at its sleep.
    QVERIFY(::kill(pid_t(pid), 0) == 0);
    // Had the reset waited for the program to end, "done" would already be written.
    QVERIFY(!dumped({}).contains("done"));
    // Signal 0 also succeeds on a zombie, so only the helper finishing its work proves that it was
    // left running.
    QTRY_VERIFY_WITH_TIMEOUT(dumped({}).contains("done"), 10000);
}

QTEST_MAIN(TestProgramStarter)
#include "tst_programstarter.moc"
