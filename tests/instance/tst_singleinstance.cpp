/*
 * Plays both sides of the launcher's start-up handshake: one SingleInstance claims a list folder
 * in the test's own thread, and later starts, raw sockets or other processes then try to reach it.
 * The first instance answers from this thread's event loop, so a test that expects an answer from
 * it has to keep that loop running, and the helpers at the top do so while they wait. Test
 * functions share nothing but the temporary folder, which holds a runtime folder, a list folder
 * path and a cache folder path, and which is made anew for each run. The socket's path follows
 * from the list folder and the private folder, so a test can ask serverName() for it and connect
 * without a claim. Cases that need a second user are skipped unless the tests run as root.
 */
#include "localsocket.h"
#include "programs.h"
#include "singleinstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <future>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A later start runs its claim in a thread of its own, as it would in a process of its own, so
// that this thread's event loop can answer it.
SingleInstance::Outcome claimElsewhere(const QString &listFolder, const QString &runtime,
                                       const StartupTokens &tokens, const QString &cache = {})
{
    // The async policy forces a real thread. A deferred task would never become ready in
    // wait_for(), and the loop below would not end. Capturing by reference is fine, as this
    // function does not return before the thread is done.
    auto later = std::async(std::launch::async, [&] {
        SingleInstance instance(listFolder, runtime, cache);
        return instance.claim(tokens);
    });
    // Blocking in get() straight away would keep the first instance from answering, and the claim
    // would run into its timeout. So the wait is cut into slices of 10 ms with a turn of the event
    // loop after each.
    while (later.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return later.get();
}

// Whether the other end has closed the connection.
bool closedByPeer(LocalSocket::Handle socket)
{
    // Does not block and takes nothing from the stream, so it can be asked again and again. End of
    // stream gives 0 from recv() and a reset gives -1; both count as closed. A byte that waits
    // unread gives 1, so a connection that was answered and then closed still counts as open until
    // the answer is read.
    pollfd entry{int(socket), POLLIN, 0};
    char byte;
    return ::poll(&entry, 1, 0) > 0 && ::recv(int(socket), &byte, 1, MSG_PEEK) <= 0;
}

// Also used on folders that exist already, to change their mode or owner in the middle of a test.
// Only the last folder of the path gets the mode and owner; parents made on the way keep the
// defaults.
bool makeFolder(const QString &path, mode_t mode, uid_t owner = ::geteuid())
{
    // chmod() sets the mode exactly, whatever the umask was when the folder was made. It comes
    // before chown(), since a folder given away can be changed no more without privileges. A group
    // of -1 leaves the group as it is.
    return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), mode) == 0 &&
           ::chown(QFile::encodeName(path).constData(), owner, gid_t(-1)) == 0;
}

// The same id as in the setpriv arguments below; the two have to change together.
constexpr uid_t Nobody = 65534;

// The socket peer as the user nobody.
void startAsNobody(QProcess &peer, const QStringList &arguments)
{
    // Needs root, and returns before the peer runs, so the caller has to wait for its start or its
    // first output. Supplementary groups are cleared too, or the peer would keep root's groups and
    // might pass a group permission that nobody would not.
    peer.start(QStringLiteral("setpriv"),
               QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", PELLUMO_SOCKETPEER} +
                   arguments);
}

// A raw connection that does not wait; Invalid when the listener's queue is full.
LocalSocket::Handle connectNow(const QString &path)
{
    // Zeroed first, so the bytes after the copied name end it; memcpy() brings no terminator of
    // its own.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    // For a Unix socket, a connect that does not wait fails at once when the queue is full, where
    // an ordinary one would block until the listener accepts. The descriptor stays non-blocking
    // for its later use as well.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return LocalSocket::Invalid;
    }
    return fd;
}

// Meant for comparing two counts: reading the folder may itself hold a descriptor for a moment,
// but that happens in both counts and cancels out.
int openDescriptors()
{
    // Without the System filter, descriptors of sockets and pipes would be missing, as they are
    // not regular files, and accepted connections are just what the tests look for.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// Lets the window's event loop take what is waiting.
void serve()
{
    // One turn may not be enough, since handling one event, such as a new connection, can make the
    // next one ready. The turns do not sleep, so a timer that is not due yet does not fire here.
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
}

// The answer on a connection, read while this thread's event loop serves it.
QByteArray answerTo(LocalSocket::Handle socket)
{
    // Ends at the first line break, or after 2000 rounds with whatever has come so far. A missing
    // answer thus shows up as a failed comparison in the caller, not as a test that hangs.
    QByteArray reply;
    for (int i = 0; i < 2000 && !reply.contains('\n'); ++i) {
        // The listener may live in this very thread, so its events have to be handled before each
        // read; reading alone would wait for an answer that nobody writes.
        QCoreApplication::processEvents();
        reply += LocalSocket::receive(socket, 5);
    }
    return reply;
}

} // namespace

// The handshake between the first start and later ones, in one process.
class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, and again before each row of a function that
    // has a _data partner, so rows cannot see each other's sockets or folders.
    void init();
    void laterStartHandsOverItsTokens_data();
    void laterStartHandsOverItsTokens();
    void receivedTokensAreChecked_data();
    void receivedTokensAreChecked();
    void strayClientsDoNotStopLaterStarts();
    void oneSocketPerListFolder();
    void onlyAPrivateFolder_data();
    void onlyAPrivateFolder();
    void anotherUserIsNotTrusted_data();
    void anotherUserIsNotTrusted();
    void anotherUserIsNotAnswered();
    void reachingTheWindowHasADeadline_data();
    void reachingTheWindowHasADeadline();
    void fewClientsAtOnce();
    void acceptFailurePausesListening();
    void laterStartOnEveryPlatform_data();
    void laterStartOnEveryPlatform();
    void closingWindowLetsLaterStartsOpenTheirOwn();
    void overlongRequestIsAnsweredSo();
    void buttonRequestsWaitWhileHeld();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString runtime() const { return m_dir->filePath("runtime"); }
    // Just a path: init() does not make this folder, so most tests start as on a fresh account,
    // before any list was saved.
    QString lists() const { return m_dir->filePath("data/pellumo"); }
    QString cache() const { return m_dir->filePath("home/.cache"); }
    // The folder the launcher makes for itself inside the cache folder, with the user's id in its
    // name. For user 1000 it ends in /pellumo-1000.
    QString ownCache() const { return cache() + QStringLiteral("/pellumo-%1").arg(::geteuid()); }
    // A hundred more characters on top of the temporary folder's path leave no room for a socket's
    // name in sun_path, which holds 108 bytes on Linux. The folder itself can still be made, as
    // file names may be longer than that.
    QString tooLong(const QString &name) const
    {
        return m_dir->filePath(name + QString(100, u'x'));
    }
};

void TestSingleInstance::init()
{
    // Assigning the new folder deletes the one before it, with everything a previous run left
    // there.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Others may pass through, as through the real temporary folder; the peers run as nobody.
    QVERIFY(makeFolder(m_dir->path(), 0755));
    // Without mode 0700 the runtime folder would not count as private, and the claims in most
    // tests would look to the cache folder instead.
    QVERIFY(makeFolder(runtime(), 0700));
    // The cache folder in it is left out on purpose, so that a test can find out whether the
    // launcher makes it.
    QVERIFY(makeFolder(m_dir->filePath("home"), 0700));
}

void TestSingleInstance::laterStartHandsOverItsTokens_data()
{
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QByteArray>("startupId");

    QTest::newRow("none") << QByteArray() << QByteArray();
    QTest::newRow("wayland") << QByteArray("kwin-42-abc") << QByteArray();
    QTest::newRow("x11") << QByteArray() << QByteArray("launcher-1-host-pellumo-0_TIME1234");
    QTest::newRow("both") << QByteArray("t") << QByteArray("s_TIME5");
    // A value that would break the request's lines is left out, not passed on cut.
    QTest::newRow("line break") << QByteArray("a\nb") << QByteArray("s");
    // One too long for the window system's messages is left out too.
    QTest::newRow("too long") << QByteArray(5000, 'a') << QByteArray(5000, 'b');
}

// Expected values come from StartupTokens::acceptable(), the rule by which a later start leaves a
// value out. Token and startup id are judged apart: the row "line break" expects an empty token
// and the startup id "s".
void TestSingleInstance::laterStartHandsOverItsTokens()
{
    QFETCH(QByteArray, token);
    QFETCH(QByteArray, startupId);

    SingleInstance first(lists(), runtime());
    // The first start's own tokens differ from those of the rows, so they would be noticed if they
    // turned up in the signal instead of the later start's.
    QCOMPARE(first.claim({"own", "own"}), SingleInstance::Outcome::First);
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    QCOMPARE(claimElsewhere(lists(), runtime(), {token, startupId}),
             SingleInstance::Outcome::HandedOver);
    // No event loop runs between the claim's return and this line, so the signal has to have been
    // emitted while the later start was being served.
    QCOMPARE(asked.count(), 1);
    const auto tokens = asked.first().first().value<StartupTokens>();
    QCOMPARE(tokens.activationToken, StartupTokens::acceptable(token) ? token : QByteArray());
    QCOMPARE(tokens.startupId, StartupTokens::acceptable(startupId) ? startupId : QByteArray());
}

// Here each row says outright what is kept, so the check does not lean on the same acceptable()
// that the sending side uses.
void TestSingleInstance::receivedTokensAreChecked_data()
{
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QByteArray>("startupId");
    QTest::addColumn<bool>("tokenKept");
    QTest::addColumn<bool>("startupIdKept");

    // The bound is inclusive: a value of exactly MaxTokenSize bytes is kept, and one of
    // MaxTokenSize + 1 is dropped whole, not cut to fit.
    const QByteArray most(StartupTokens::MaxTokenSize, 'a');
    QTest::newRow("ordinary") << QByteArray("kwin-1_2.3~x") << QByteArray("host-7_TIME9") << true
                              << true;
    QTest::newRow("longest") << most << most << true << true;
    QTest::newRow("one byte more") << most + 'a' << QByteArray("s") << false << true;
    // What broke the window's Wayland connection.
    QTest::newRow("token of 5000 bytes")
        << QByteArray(5000, 'a') << QByteArray("s") << false << true;
    QTest::newRow("startup id of 5000 bytes")
        << QByteArray("t") << QByteArray(5000, 'b') << true << false;
    QTest::newRow("control characters")
        << QByteArray("a\tb") << QByteArray("\x1b[2J") << false << false;
    QTest::newRow("not ASCII") << QByteArray("caf\xc3\xa9") << QByteArray("\xff") << false << false;
}

void TestSingleInstance::receivedTokensAreChecked()
{
    QFETCH(QByteArray, token);
    QFETCH(QByteArray, startupId);
    QFETCH(bool, tokenKept);
    QFETCH(bool, startupIdKept);

    SingleInstance first(lists(), runtime());
    QCOMPARE(first.claim({}), SingleInstance::Outcome::First);
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    // Sent as another program might, past the checks of a later start of the launcher.
    bool busy = false;
    const LocalSocket::Handle socket = LocalSocket::connectTo(
        SingleInstance::serverName(lists(), runtime()), QDeadlineTimer(10000), &busy);
    QVERIFY(socket != LocalSocket::Invalid);
    // The request as it looks on the wire: a command line, then one name=value line for each
    // token, and an empty line that ends it. A token with a line break could not be sent this way
    // without changing the request, so the rows use other control characters.
    QVERIFY(LocalSocket::send(socket,
                              "activate\nXDG_ACTIVATION_TOKEN=" + token +
                                  "\nDESKTOP_STARTUP_ID=" + startupId + "\n\n",
                              10000));
    // The answer is "ok" even in the rows where a token is dropped. A bad token costs the start
    // its token, not its request, and the window is still asked to come up.
    QCOMPARE(answerTo(socket), QByteArray("ok\n"));
    LocalSocket::close(socket);
    QCOMPARE(asked.count(), 1);
    const auto tokens = asked.first().first().value<StartupTokens>();
    QCOMPARE(tokens.activationToken, tokenKept ? token : QByteArray());
    QCOMPARE(tokens.startupId, startupIdKept ? startupId : QByteArray());
}

void TestSingleInstance::strayClientsDoNotStopLaterStarts()
{
    SingleInstance first(lists(), runtime());
    QCOMPARE(first.claim({}), SingleInstance::Outcome::First);
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    // One that says something else, one that never finishes, one that sends too much.
    const QString name = SingleInstance::serverName(lists(), runtime());
    bool busy = false;
    // All three connect before any of them sends, so the instance has them open side by side while
    // it decides on each.
    const LocalSocket::Handle wrong = LocalSocket::connectTo(name, QDeadlineTimer(10000), &busy);
    const LocalSocket::Handle silent = LocalSocket::connectTo(name, QDeadlineTimer(10000), &busy);
    const LocalSocket::Handle flood = LocalSocket::connectTo(name, QDeadlineTimer(10000), &busy);
    QVERIFY(wrong != LocalSocket::Invalid && silent != LocalSocket::Invalid &&
            flood != LocalSocket::Invalid);
    QVERIFY(LocalSocket::send(wrong, "hello\n\n", 10000));
    // The empty line at the end is missing, so the request is unfinished and the instance has to
    // go on waiting for the rest.
    QVERIFY(LocalSocket::send(silent, "activate\nXDG_ACTIVATION_TOKEN=x\n", 10000));
    QVERIFY(LocalSocket::send(flood, QByteArray(20000, 'x'), 10000));
    // The QTRY macros run the event loop between their checks, which is what lets the instance
    // read these requests and close the connections.
    QTRY_VERIFY_WITH_TIMEOUT(closedByPeer(wrong), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(closedByPeer(flood), 10000);
    // Keeps the next step meaningful: the unfinished client still holds its connection while the
    // later start is served, so it is shown not to block others.
    QVERIFY(!closedByPeer(silent));

    QCOMPARE(claimElsewhere(lists(), runtime(), {}), SingleInstance::Outcome::HandedOver);
    // Just the later start's request raised the signal; none of the three strays did.
    QCOMPARE(asked.count(), 1);
    for (const LocalSocket::Handle socket : {wrong, silent, flood})
        LocalSocket::close(socket);
}

void TestSingleInstance::oneSocketPerListFolder()
{
    // The data folder exists; the list folder in it is made by the first save.
    QVERIFY(QDir().mkpath(m_dir->filePath("data")));
    const QString name = SingleInstance::serverName(lists(), runtime());
    QVERIFY(name.startsWith(runtime() + '/'));
    // A socket's path has room for little more than a hundred bytes.
    QVERIFY(name.size() - runtime().size() < 40);

    // The same folder, however it is written and whether or not it exists yet.
    QCOMPARE(SingleInstance::serverName(m_dir->filePath("data/x/../pellumo/"), runtime()), name);
    QVERIFY(QFile::link(m_dir->filePath("data"), m_dir->filePath("link")));
    QCOMPARE(SingleInstance::serverName(m_dir->filePath("link/pellumo"), runtime()), name);
    // From here on the list folder exists. Its name must not change with that, or a start after
    // the first save would look for another socket than the one the window has been listening on
    // since before it.
    QVERIFY(QDir().mkpath(lists()));
    QCOMPARE(SingleInstance::serverName(m_dir->filePath("link/pellumo"), runtime()), name);
    QCOMPARE(SingleInstance::serverName(lists(), runtime()), name);

    QVERIFY(SingleInstance::serverName(m_dir->filePath("other/pellumo"), runtime()) != name);

    // Two list folders, two windows: each start is the first for its own.
    SingleInstance one(lists(), runtime());
    // Both use the same runtime folder, so two sockets lie there side by side, told apart by their
    // names alone.
    SingleInstance other(m_dir->filePath("other/pellumo"), runtime());
    QCOMPARE(one.claim({}), SingleInstance::Outcome::First);
    QCOMPARE(other.claim({}), SingleInstance::Outcome::First);
}

// The first two columns say what state each folder is put in before the claim, and the third which
// of them has to be chosen. "fresh" means that nothing is made beforehand; "none" that neither
// will do and the reason has to be given.
void TestSingleInstance::onlyAPrivateFolder_data()
{
    QTest::addColumn<QString>("runtimeKind");
    QTest::addColumn<QString>("cacheKind");
    QTest::addColumn<QString>("expected");

    QTest::newRow("private runtime folder") << "private"
                                            << "fresh"
                                            << "runtime";
    QTest::newRow("runtime folder open to others") << "open"
                                                   << "fresh"
                                                   << "cache";
    QTest::newRow("runtime folder of another user") << "foreign"
                                                    << "fresh"
                                                    << "cache";
    QTest::newRow("runtime folder a link") << "link"
                                           << "fresh"
                                           << "cache";
    QTest::newRow("runtime folder relative") << "relative"
                                             << "fresh"
                                             << "cache";
    QTest::newRow("runtime folder unset") << "unset"
                                          << "fresh"
                                          << "cache";
    QTest::newRow("runtime folder too long for a socket") << "too long"
                                                          << "fresh"
                                                          << "cache";
    // The cache folder itself may be readable by others, here with mode 0755. What has to be
    // private is the launcher's own folder in it, which the later rows spoil one way at a time.
    QTest::newRow("cache folder there before") << "unset"
                                               << "there"
                                               << "cache";
    QTest::newRow("own cache folder made before") << "unset"
                                                  << "private"
                                                  << "cache";
    QTest::newRow("own cache folder open to others") << "unset"
                                                     << "open"
                                                     << "none";
    QTest::newRow("own cache folder of another user") << "unset"
                                                      << "foreign"
                                                      << "none";
    QTest::newRow("own cache folder a link") << "unset"
                                             << "link"
                                             << "none";
    QTest::newRow("cache folder relative") << "unset"
                                           << "relative"
                                           << "none";
    QTest::newRow("both too long for a socket") << "too long"
                                                << "too long"
                                                << "none";
}

void TestSingleInstance::onlyAPrivateFolder()
{
    QFETCH(QString, runtimeKind);
    QFETCH(QString, cacheKind);
    QFETCH(QString, expected);
    if ((runtimeKind == u"foreign" || cacheKind == u"foreign") && ::geteuid() != 0)
        QSKIP("a folder of another user needs root to make");

    // The target of the links below is private and belongs to this user, so a link to it can be
    // turned down for one reason only: that it is a link.
    QVERIFY(makeFolder(m_dir->filePath("elsewhere"), 0700));
    QString runtimeFolder = runtime();
    if (runtimeKind == u"open") {
        QVERIFY(makeFolder(runtimeFolder, 0755));
    } else if (runtimeKind == u"foreign") {
        QVERIFY(makeFolder(runtimeFolder, 0700, Nobody));
    } else if (runtimeKind == u"link") {
        runtimeFolder = m_dir->filePath("link");
        QVERIFY(QFile::link(m_dir->filePath("elsewhere"), runtimeFolder));
    } else if (runtimeKind == u"relative") {
        runtimeFolder = QStringLiteral("runtime");
    } else if (runtimeKind == u"unset") {
        runtimeFolder.clear();
    } else if (runtimeKind == u"too long") {
        runtimeFolder = tooLong(QStringLiteral("runtime"));
        // Made for real and with the right mode, so that nothing but its length speaks against it.
        QVERIFY(makeFolder(runtimeFolder, 0700));
    }
    QString cacheFolder = cache();
    if (cacheKind == u"there") {
        QVERIFY(makeFolder(cacheFolder, 0755));
    } else if (cacheKind == u"private") {
        QVERIFY(makeFolder(ownCache(), 0700));
    } else if (cacheKind == u"open") {
        QVERIFY(makeFolder(ownCache(), 0777));
    } else if (cacheKind == u"foreign") {
        QVERIFY(makeFolder(ownCache(), 0700, Nobody));
    } else if (cacheKind == u"link") {
        QVERIFY(makeFolder(cacheFolder, 0700));
        QVERIFY(QFile::link(m_dir->filePath("elsewhere"), ownCache()));
    } else if (cacheKind == u"relative") {
        cacheFolder = QStringLiteral("cache");
    } else if (cacheKind == u"too long") {
        cacheFolder = tooLong(QStringLiteral("cache"));
        QVERIFY(makeFolder(cacheFolder, 0700));
    }

    QString why;
    // Asked directly first, so that the claims below can be held against the same folder and the
    // same reason.
    const QString folder = SingleInstance::privateFolder(runtimeFolder, cacheFolder, &why);
    if (expected == u"runtime") {
        QCOMPARE(folder, runtimeFolder);
    } else if (expected == u"cache") {
        QCOMPARE(folder, cacheFolder + QStringLiteral("/pellumo-%1").arg(::geteuid()));
        QVERIFY(QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink());
        // Qt's permission flags use one hexadecimal digit for each class of user, so 0x0077 covers
        // the group and the others. It is not the octal 077 of chmod().
        QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());
    } else {
        QCOMPARE(folder, QString());
        QVERIFY(!why.isEmpty());
    }

    // Where there is no private place, each start opens its window and says why.
    SingleInstance first(lists(), runtimeFolder, cacheFolder);
    if (expected == u"none") {
        QCOMPARE(first.claim({}), SingleInstance::Outcome::Unguarded);
        // The claim has to give the very reason that privateFolder() gave, so that the user reads
        // what was really wrong with the folders.
        QCOMPARE(first.problem(), why);
        // The first instance is still alive here, yet the second start does not find it: without a
        // private folder the two have no place to meet.
        QCOMPARE(claimElsewhere(lists(), runtimeFolder, {}, cacheFolder),
                 SingleInstance::Outcome::Unguarded);
        // Nothing was left in the current folder.
        QVERIFY(QDir::current().entryList({"pellumo-*"}).isEmpty());
    } else {
        QCOMPARE(first.claim({}), SingleInstance::Outcome::First);
        // Shows that the claim settled on the folder privateFolder() named, and not on some other
        // one that would do too.
        QVERIFY(QFileInfo(SingleInstance::serverName(lists(), folder)).exists());
        QCOMPARE(claimElsewhere(lists(), runtimeFolder, {}, cacheFolder),
                 SingleInstance::Outcome::HandedOver);
    }
}

void TestSingleInstance::anotherUserIsNotTrusted_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<SingleInstance::Outcome>("outcome");

    // Another user made this user's folder in the cache folder first, as where the cache folder
    // is open to others: not trusted, nor answered.
    QTest::newRow("own cache folder") << "cache" << SingleInstance::Outcome::Unguarded;
    // The runtime folder named in the environment is another user's, as after su.
    QTest::newRow("runtime folder") << "runtime" << SingleInstance::Outcome::First;
    // A socket in the private folder that this user did not make.
    QTest::newRow("socket in the private folder") << "socket" << SingleInstance::Outcome::First;
}

void TestSingleInstance::anotherUserIsNotTrusted()
{
    QFETCH(QString, place);
    QFETCH(SingleInstance::Outcome, outcome);
    if (::geteuid() != 0)
        QSKIP("another user needs root to play");
    if (!havePrograms({"setpriv"}))
        return;

    QString runtimeFolder = runtime();
    QString listening;
    if (place == u"cache") {
        runtimeFolder.clear();
        // Opened for passing through, or the squatter, running as nobody, could not reach its own
        // folder further down.
        QVERIFY(makeFolder(m_dir->filePath("home"), 0755));
        QVERIFY(makeFolder(ownCache(), 0700, Nobody));
        listening = SingleInstance::serverName(lists(), ownCache());
    } else if (place == u"runtime") {
        QVERIFY(makeFolder(runtimeFolder, 0700, Nobody));
        listening = SingleInstance::serverName(lists(), runtimeFolder);
    } else {
        // Open to all for now, so that nobody can put a socket there. The folder is made private
        // again once the squatter listens, which leaves a folder in order with a stranger's socket
        // in it.
        QVERIFY(makeFolder(runtimeFolder, 0777));
        listening = SingleInstance::serverName(lists(), runtimeFolder);
    }
    QProcess squatter;
    startAsNobody(squatter, {"listen", listening});
    // The claim must not begin before the squatter listens, or there would be nothing to avoid.
    // Reading the line also takes it out of the output, so what is left at the end can only tell
    // of connections.
    QVERIFY(squatter.waitForReadyRead(30000));
    QCOMPARE(squatter.readLine(), QByteArray("listening\n"));
    if (place == u"socket")
        QVERIFY(makeFolder(runtimeFolder, 0700));

    {
        SingleInstance start(lists(), runtimeFolder, cache());
        // Unguarded where the cache folder was the last resort. In the other two cases First: with
        // a foreign runtime folder the cache folder takes over, and a foreign socket in a private
        // folder does not keep this start from being the first.
        QCOMPARE(start.claim({"token", "startup_TIME1"}), outcome);
        // HandedOver alone would not prove much, because the squatter answers "ok" as well.
        // Together with its empty output at the end, it shows that the later start reached the
        // real window.
        if (outcome == SingleInstance::Outcome::First)
            QCOMPARE(claimElsewhere(lists(), runtimeFolder, {}, cache()),
                     SingleInstance::Outcome::HandedOver);
    }
    squatter.kill();
    // Waiting for the end collects all the squatter wrote, so a connection it reported late is not
    // missed.
    squatter.waitForFinished();
    // The squatter never heard from this user's starts, nor got their tokens.
    QCOMPARE(squatter.readAll(), QByteArray());
}

void TestSingleInstance::anotherUserIsNotAnswered()
{
    if (::geteuid() != 0)
        QSKIP("another user needs root to play");
    if (!havePrograms({"setpriv"}))
        return;

    SingleInstance first(lists(), runtime());
    QCOMPARE(first.claim({}), SingleInstance::Outcome::First);
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    // Opened up after the start, so that another user can reach the socket at all.
    const QString name = SingleInstance::serverName(lists(), runtime());
    QVERIFY(makeFolder(runtime(), 0755));
    // Connecting to a Unix socket takes write permission on the socket file, besides passage
    // through its folder, so both have to be opened.
    QVERIFY(::chmod(QFile::encodeName(name).constData(), 0777) == 0);

    QProcess stranger;
    startAsNobody(stranger, {"send", name});
    QVERIFY(stranger.waitForStarted());
    // The stranger waits for its answer, so this thread's loop has to run until it ends: the
    // instance has to take the connection and turn it away, and QProcess has to notice the exit.
    while (stranger.state() != QProcess::NotRunning)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The peer exits with 1 if it cannot connect. A 0 shows that the connection was made, so the
    // empty answer comes from the instance's refusal and not from file permissions.
    QCOMPARE(stranger.exitCode(), 0);
    QCOMPARE(stranger.readAll(), QByteArray("answer \n"));
    QCOMPARE(asked.count(), 0);

    // A later start accepts only a private folder, so the runtime folder has to be closed again
    // before this user's own start can find the window.
    QVERIFY(makeFolder(runtime(), 0700));
    QCOMPARE(claimElsewhere(lists(), runtime(), {}), SingleInstance::Outcome::HandedOver);
    QCOMPARE(asked.count(), 1);
}

void TestSingleInstance::reachingTheWindowHasADeadline_data()
{
    QTest::addColumn<bool>("queueFull");

    // A window that is stopped: its queue of connections fills up, and a connection waits.
    QTest::newRow("queue full") << true;
    QTest::newRow("never answers") << false;
}

void TestSingleInstance::reachingTheWindowHasADeadline()
{
    QFETCH(bool, queueFull);

    // A window that listens but never takes a connection.
    const QString name = SingleInstance::serverName(lists(), runtime());
    // A bare socket under the name the claim will look for, owned by this user, so it passes for
    // the user's own window. Nothing here ever calls accept().
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, QFile::encodeName(name).constData());
    QCOMPARE(::bind(server, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    QCOMPARE(::listen(server, 1), 0);
    std::vector<LocalSocket::Handle> waiting;
    // Connects until the queue refuses one more. The cap of 100 keeps the loop finite, and the
    // check after it fails the test if the queue never filled, as the row would then test nothing.
    while (queueFull && waiting.size() < 100) {
        const LocalSocket::Handle socket = connectNow(name);
        if (socket == LocalSocket::Invalid)
            break;
        waiting.push_back(socket);
    }
    QVERIFY(!queueFull || waiting.size() < 100);

    SingleInstance later(lists(), runtime());
    later.setAnswerTimeout(300);
    // Neither First nor HandedOver: someone is listening, so this start cannot take the place
    // over, but nobody has confirmed the request. With a full queue the time runs out while
    // connecting, otherwise while waiting for the answer.
    QCOMPARE(later.claim({}), SingleInstance::Outcome::Unanswered);
    for (const LocalSocket::Handle socket : waiting)
        LocalSocket::close(socket);
    ::close(server);
}

void TestSingleInstance::fewClientsAtOnce()
{
    SingleInstance first(lists(), runtime());
    QCOMPARE(first.claim({}), SingleInstance::Outcome::First);
    const QString name = SingleInstance::serverName(lists(), runtime());

    // Connections that say nothing, as a process of this user's might hold open.
    std::vector<LocalSocket::Handle> idle;
    // The event loop does not run in here, so the connections gather in the listener's queue and
    // the instance meets them all at once.
    for (int i = 0; i < 12; ++i) {
        if (const LocalSocket::Handle socket = connectNow(name); socket != LocalSocket::Invalid)
            idle.push_back(socket);
    }
    QVERIFY(idle.size() > size_t(SingleInstance::MaxClients));
    // Counted when the clients' own ends are open already, so any growth during serve() comes from
    // connections the instance has accepted.
    const int before = openDescriptors();
    serve();
    QVERIFY(openDescriptors() - before <= SingleInstance::MaxClients);

    for (const LocalSocket::Handle socket : idle)
        LocalSocket::close(socket);
    // Closing the idle clients frees their places, and the later start is served. Reaching the
    // limit therefore holds others up for a while but does not shut them out for good.
    QCOMPARE(claimElsewhere(lists(), runtime(), {}), SingleInstance::Outcome::HandedOver);
}

void TestSingleInstance::acceptFailurePausesListening()
{
    SingleInstance first(lists(), runtime());
    QCOMPARE(first.claim({}), SingleInstance::Outcome::First);
    // Found by its object name, so the name "listening" is something this test depends on.
    auto *listening = first.findChild<QSocketNotifier *>(QStringLiteral("listening"));
    QVERIFY(listening);
    const QString name = SingleInstance::serverName(lists(), runtime());
    const LocalSocket::Handle client = connectNow(name);
    QVERIFY(client != LocalSocket::Invalid);
    // Sent before the instance has accepted anything; the bytes wait in the socket, to be read
    // once the connection can be taken.
    QVERIFY(LocalSocket::send(client, "activate\n\n", 10000));

    // No descriptor left for the connection that waits.
    rlimit limit;
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    rlimit low = limit;
    // Brings the limit down to just above what is in use, so a handful of open files is enough to
    // reach it.
    low.rlim_cur = rlim_t(openDescriptors() + 8);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> fillers;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        fillers.push_back(fd);
    // Makes sure that open() failed for want of descriptors in this process and not for another
    // reason. errno has to be read before any other call can change it.
    QCOMPARE(errno, EMFILE);
    serve();
    // The notifier rests instead of reporting the same connection again and again.
    const bool paused = !listening->isEnabled();
    // A failing QVERIFY returns from the function at once, so the state is kept in a variable and
    // checked after the descriptors and the limit are restored. Otherwise the tests that follow
    // would run without descriptors.
    for (const int fd : fillers)
        ::close(fd);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    QVERIFY(paused);

    // Listening resumes by itself, and the connection that waited is answered.
    QCOMPARE(answerTo(client), QByteArray("ok\n"));
    LocalSocket::close(client);
}

void TestSingleInstance::laterStartOnEveryPlatform_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");

    QTest::newRow("offscreen without display") << "offscreen" << QString();
    QTest::newRow("offscreen with no such display") << "offscreen"
                                                    << ":4711";
    QTest::newRow("minimal") << "minimal" << QString();
}

void TestSingleInstance::laterStartOnEveryPlatform()
{
    QFETCH(QString, platform);
    QFETCH(QString, display);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Taken out so that the launcher cannot reach the display of whoever runs the tests.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("DISPLAY"));
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
    // lists() lies under this folder as data/pellumo, so the socket the program makes can be found
    // with serverName() from here.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir->filePath("data"));
    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(PELLUMO_PROGRAM), QStringList());
    QVERIFY(first.waitForStarted());
    // Also stops waiting if the program ends early, so a crash at start does not cost the full
    // minute; the steps below then fail.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(SingleInstance::serverName(lists(), runtime())) ||
                                 first.state() == QProcess::NotRunning,
                             60000);

    // The later start's tokens reach the window's activator.
    QProcess later;
    // The first process already runs with its own copy of the environment, so these two values
    // reach the later one alone.
    environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("test_TIME0"));
    environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("token"));
    later.setProcessEnvironment(environment);
    later.start(QStringLiteral(PELLUMO_PROGRAM), QStringList());
    // A plain wait will do here, as the window that answers is a process of its own and does not
    // need this thread's event loop.
    QVERIFY(later.waitForFinished(60000));
    QCOMPARE(later.exitStatus(), QProcess::NormalExit);
    QCOMPARE(later.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    first.terminate();
    QVERIFY(first.waitForFinished(60000));
}

void TestSingleInstance::closingWindowLetsLaterStartsOpenTheirOwn()
{
    // A window that closes may still take seconds to end; it answers no start meanwhile, and
    // a start then is the first at once, not one that waits for an answer and gives up.
    SingleInstance closing(lists(), runtime());
    QCOMPARE(closing.claim({}), SingleInstance::Outcome::First);
    closing.stopListening();
    // Removing the socket is what lets the next start be the first at once: it finds nothing to
    // connect to.
    QVERIFY(!QFileInfo::exists(SingleInstance::serverName(lists(), runtime())));
    SingleInstance later(lists(), runtime());
    later.setAnswerTimeout(2000);
    QCOMPARE(later.claim({}), SingleInstance::Outcome::First);
    // Stopping twice, as the destructor does after it, is harmless.
    closing.stopListening();
    // The second stop comes when the path already belongs to the later instance's socket. It must
    // not remove the file by its name alone, or starts after that would miss the new window.
    QVERIFY(QFileInfo::exists(SingleInstance::serverName(lists(), runtime())));
}

void TestSingleInstance::overlongRequestIsAnsweredSo()
{
    SingleInstance first(lists(), runtime());
    QCOMPARE(first.claim({}), SingleInstance::Outcome::First);
    bool asked = false;
    first.setRequestHandler([&](const WindowRequest &, const StartupTokens &) {
        asked = true;
        return QString();
    });

    // As a start that does not know the bound would send a name of 9000 bytes.
    bool busy = false;
    const LocalSocket::Handle socket = LocalSocket::connectTo(
        SingleInstance::serverName(lists(), runtime()), QDeadlineTimer(10000), &busy);
    QVERIFY(socket != LocalSocket::Invalid);
    QVERIFY(LocalSocket::send(
        socket, "pellumo 2\ncommand=start\nargument=" + QByteArray(9000, 'n') + "\n\n", 10000));
    // An answer in words, where the flood of the stray clients is closed without a byte: this one
    // opens with a proper first line, so its sender can make use of the reason.
    QCOMPARE(answerTo(socket), QByteArray("failed the request is too long\n"));
    LocalSocket::close(socket);
    QVERIFY(!asked);
}

void TestSingleInstance::buttonRequestsWaitWhileHeld()
{
    SingleInstance first(lists(), runtime());
    QCOMPARE(first.claim({}), SingleInstance::Outcome::First);
    QSignalSpy activated(&first, &SingleInstance::activationRequested);
    QStringList done;
    // An empty string returned from the handler stands for success and is answered with "ok", as
    // the page request below shows. The list records which requests got this far, and in what
    // order.
    first.setRequestHandler([&](const WindowRequest &request, const StartupTokens &) {
        done.append(request.argument);
        return QString();
    });
    first.holdButtonRequests(true);

    // A page asked for while the window reads its lists waits for the end of the read...
    bool busy = false;
    const LocalSocket::Handle page = LocalSocket::connectTo(
        SingleInstance::serverName(lists(), runtime()), QDeadlineTimer(10000), &busy);
    QVERIFY(page != LocalSocket::Invalid);
    QVERIFY(LocalSocket::send(page, "pellumo 2\ncommand=page\nargument=370\n\n", 10000));
    // Gives the instance time to read the page request, so it is known to be held back and not
    // merely unread when the later start comes.
    serve();
    // ...while a start that only brings the window up is answered at once.
    QCOMPARE(claimElsewhere(lists(), runtime(), {}), SingleInstance::Outcome::HandedOver);
    QCOMPARE(activated.count(), 1);
    serve();
    QCOMPARE(done, QStringList());
    // No answer and no close either: the request is kept for later, not refused.
    QCOMPARE(LocalSocket::receive(page, 0), QByteArray());
    QVERIFY(!closedByPeer(page));

    // Letting go is enough to run what was held; the page does not send its request again.
    first.holdButtonRequests(false);
    QCOMPARE(answerTo(page), QByteArray("ok\n"));
    QCOMPARE(done, QStringList{"370"});
    LocalSocket::close(page);

    // One still waiting when the window closes is told so, not left to its silence.
    first.holdButtonRequests(true);
    const LocalSocket::Handle start = LocalSocket::connectTo(
        SingleInstance::serverName(lists(), runtime()), QDeadlineTimer(10000), &busy);
    QVERIFY(start != LocalSocket::Invalid);
    QVERIFY(LocalSocket::send(start, "pellumo 2\ncommand=start\nargument=7\n\n", 10000));
    serve();
    // Has to answer the held request before it lets go of the connection, since the client would
    // otherwise see nothing but a closed socket.
    first.stopListening();
    QCOMPARE(answerTo(start), QByteArray("failed the window closed before its lists were read\n"));
    // Still just the page from before: the start with argument 7 was turned away without reaching
    // the handler.
    QCOMPARE(done, QStringList{"370"});
    LocalSocket::close(start);
}

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
