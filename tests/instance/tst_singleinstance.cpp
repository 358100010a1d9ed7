#include "localsocket.h"
#include "singleinstance.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <poll.h>
#include <sys/socket.h>

namespace {

// A later start runs its claim in a thread of its own, as it would in a process of its own, so
// that this thread's event loop can answer it.
SingleInstance::Outcome claimElsewhere(const QString &listFolder, const QString &runtime,
                                       const StartupTokens &tokens)
{
    auto later = std::async(std::launch::async, [&] {
        SingleInstance instance(listFolder, runtime);
        return instance.claim(tokens);
    });
    while (later.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return later.get();
}

// Whether the other end has closed the connection.
bool closedByPeer(LocalSocket::Handle socket)
{
    pollfd entry{int(socket), POLLIN, 0};
    char byte;
    return ::poll(&entry, 1, 0) > 0 && ::recv(int(socket), &byte, 1, MSG_PEEK) <= 0;
}

} // namespace

// The handshake between the first start and later ones, in one process.
class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void init();
    void laterStartHandsOverItsTokens_data();
    void laterStartHandsOverItsTokens();
    void strayClientsDoNotStopLaterStarts();
    void oneSocketPerListFolder();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString runtime() const { return m_dir->filePath("runtime"); }
    QString lists() const { return m_dir->filePath("data/pellumo"); }
};

void TestSingleInstance::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(runtime()));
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
}

void TestSingleInstance::laterStartHandsOverItsTokens()
{
    QFETCH(QByteArray, token);
    QFETCH(QByteArray, startupId);

    SingleInstance first(lists(), runtime());
    QCOMPARE(first.claim({"own", "own"}), SingleInstance::Outcome::First);
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    QCOMPARE(claimElsewhere(lists(), runtime(), {token, startupId}),
             SingleInstance::Outcome::HandedOver);
    QCOMPARE(asked.count(), 1);
    const auto tokens = asked.first().first().value<StartupTokens>();
    QCOMPARE(tokens.activationToken, token.contains('\n') ? QByteArray() : token);
    QCOMPARE(tokens.startupId, startupId);
}

void TestSingleInstance::strayClientsDoNotStopLaterStarts()
{
    SingleInstance first(lists(), runtime());
    QCOMPARE(first.claim({}), SingleInstance::Outcome::First);
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    // One that says something else, one that never finishes, one that sends too much.
    const QString name = SingleInstance::serverName(lists(), runtime());
    const LocalSocket::Handle wrong = LocalSocket::connectTo(name);
    const LocalSocket::Handle silent = LocalSocket::connectTo(name);
    const LocalSocket::Handle flood = LocalSocket::connectTo(name);
    QVERIFY(wrong != LocalSocket::Invalid && silent != LocalSocket::Invalid &&
            flood != LocalSocket::Invalid);
    QVERIFY(LocalSocket::send(wrong, "hello\n\n", 10000));
    QVERIFY(LocalSocket::send(silent, "activate\nXDG_ACTIVATION_TOKEN=x\n", 10000));
    QVERIFY(LocalSocket::send(flood, QByteArray(20000, 'x'), 10000));
    QTRY_VERIFY_WITH_TIMEOUT(closedByPeer(wrong), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(closedByPeer(flood), 10000);
    QVERIFY(!closedByPeer(silent));

    QCOMPARE(claimElsewhere(lists(), runtime(), {}), SingleInstance::Outcome::HandedOver);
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
    QVERIFY(QDir().mkpath(lists()));
    QCOMPARE(SingleInstance::serverName(m_dir->filePath("link/pellumo"), runtime()), name);
    QCOMPARE(SingleInstance::serverName(lists(), runtime()), name);

    QVERIFY(SingleInstance::serverName(m_dir->filePath("other/pellumo"), runtime()) != name);

    // Two list folders, two windows: each start is the first for its own.
    SingleInstance one(lists(), runtime());
    SingleInstance other(m_dir->filePath("other/pellumo"), runtime());
    QCOMPARE(one.claim({}), SingleInstance::Outcome::First);
    QCOMPARE(other.claim({}), SingleInstance::Outcome::First);
}

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
