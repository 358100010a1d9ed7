#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSocketNotifier>
#include <QTimer>

#include "localsocket.h"

namespace {

constexpr int LockMs = 10000;
// The running window answers from its event loop, which a long read of a list file only
// interrupts between fields; a machine under load may take a while all the same.
constexpr int AnswerMs = 15000;
constexpr qsizetype MaxRequest = 8192;

// A request is a first line, lines of KEY=VALUE, and an empty line; the answer one line.
constexpr char Request[] = "activate\n";
constexpr char Answer[] = "ok\n";
constexpr char TokenKey[] = "XDG_ACTIVATION_TOKEN=";
constexpr char StartupIdKey[] = "DESKTOP_STARTUP_ID=";

QByteArray field(const char *key, const QByteArray &value)
{
    if (value.isEmpty() || value.contains('\n'))
        return {};
    return key + value + '\n';
}

// The folder's path with every symbolic link resolved, also while the folder does not exist
// yet: the list folder is made by the first save, and a start before it and one after must
// meet at the same socket.
QString resolvedPath(const QString &folder)
{
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QStringList missing;
    while (!QFileInfo::exists(path)) {
        const QFileInfo info(path);
        if (info.dir().path() == path)
            break;
        missing.prepend(info.fileName());
        path = info.dir().path();
    }
    const QString existing = QFileInfo(path).canonicalFilePath();
    if (!existing.isEmpty())
        path = existing;
    for (const QString &name : missing)
        path = QDir(path).filePath(name);
    return path;
}

} // namespace

StartupTokens StartupTokens::fromEnvironment()
{
    return {qgetenv("XDG_ACTIVATION_TOKEN"), qgetenv("DESKTOP_STARTUP_ID")};
}

// A later start that is talking to this one.
struct SingleInstance::Client {
    LocalSocket::Handle socket;
    QByteArray received;
    QSocketNotifier notifier;
    QTimer limit;

    explicit Client(LocalSocket::Handle handle)
        : socket(handle)
        , notifier(handle, QSocketNotifier::Read)
    {}
    ~Client() { LocalSocket::close(socket); }
};

SingleInstance::SingleInstance(const QString &listFolder, const QString &runtimeFolder,
                               QObject *parent)
    : QObject(parent)
    , m_name(serverName(listFolder, runtimeFolder))
{}

SingleInstance::~SingleInstance()
{
    m_clients.clear();
    if (m_server != LocalSocket::Invalid) {
        delete m_listening;
        LocalSocket::close(m_server);
        LocalSocket::remove(m_name);
    }
}

QString SingleInstance::serverName(const QString &listFolder, const QString &runtimeFolder)
{
    // A digest keeps the name short: a socket's path has room for about a hundred bytes.
    const QByteArray digest =
        QCryptographicHash::hash(resolvedPath(listFolder).toUtf8(), QCryptographicHash::Sha256);
    return QDir(runtimeFolder)
        .filePath(QStringLiteral("pellumo-") + QString::fromLatin1(digest.toHex().left(16)));
}

SingleInstance::Outcome SingleInstance::claim(const StartupTokens &tokens)
{
    // Looking for a running window and starting to listen are one step under the lock, so that
    // of two starts at once exactly one listens. A lock left by a process that died is taken
    // over.
    QLockFile lock(m_name + QStringLiteral(".lock"));
    if (!lock.tryLock(LockMs))
        qWarning("pellumo: cannot lock %s; going on without it", qPrintable(lock.fileName()));

    if (const LocalSocket::Handle running = LocalSocket::connectTo(m_name);
        running != LocalSocket::Invalid) {
        lock.unlock();
        const QByteArray request = Request + field(TokenKey, tokens.activationToken) +
                                   field(StartupIdKey, tokens.startupId) + '\n';
        QByteArray reply;
        const QDeadlineTimer deadline(AnswerMs);
        if (LocalSocket::send(running, request, AnswerMs)) {
            while (!reply.contains('\n') && reply.size() < MaxRequest && !deadline.hasExpired()) {
                const QByteArray more =
                    LocalSocket::receive(running, int(deadline.remainingTime()));
                if (more.isEmpty())
                    break;
                reply += more;
            }
        }
        LocalSocket::close(running);
        if (reply == Answer)
            return Outcome::HandedOver;
        qWarning("pellumo: the window that is open for these list files does not answer");
        return Outcome::Unanswered;
    }

    // Nobody listens, so a socket file still there was left by a run that ended without
    // removing it: listening replaces it.
    QString error;
    m_server = LocalSocket::listenAt(m_name, &error);
    if (m_server == LocalSocket::Invalid) {
        // The window opens all the same; only a later start cannot find it.
        qWarning("pellumo: cannot listen on %s: %s", qPrintable(m_name), qPrintable(error));
        return Outcome::First;
    }
    m_listening = new QSocketNotifier(m_server, QSocketNotifier::Read, this);
    connect(m_listening, &QSocketNotifier::activated, this, &SingleInstance::acceptClients);
    return Outcome::First;
}

void SingleInstance::acceptClients()
{
    for (LocalSocket::Handle socket;
         (socket = LocalSocket::accept(m_server)) != LocalSocket::Invalid;) {
        auto client = std::make_unique<Client>(socket);
        Client *raw = client.get();
        connect(&raw->notifier, &QSocketNotifier::activated, this, [this, raw] { answer(raw); });
        // A client that never finishes its request is not kept.
        raw->limit.setSingleShot(true);
        connect(&raw->limit, &QTimer::timeout, this, [this, raw] { drop(raw); });
        raw->limit.start(AnswerMs);
        m_clients.push_back(std::move(client));
    }
}

void SingleInstance::answer(Client *client)
{
    const QByteArray more = LocalSocket::receive(client->socket, 0);
    if (more.isEmpty()) { // the client went away
        drop(client);
        return;
    }
    client->received += more;
    const qsizetype end = client->received.indexOf("\n\n");
    if (end < 0) {
        if (client->received.size() >= MaxRequest)
            drop(client);
        return;
    }
    const QList<QByteArray> lines = client->received.left(end).split('\n');
    if (lines.first() + '\n' != Request) {
        drop(client);
        return;
    }
    StartupTokens tokens;
    for (const QByteArray &line : lines) {
        if (line.startsWith(TokenKey))
            tokens.activationToken = line.mid(qstrlen(TokenKey));
        else if (line.startsWith(StartupIdKey))
            tokens.startupId = line.mid(qstrlen(StartupIdKey));
    }
    // The window is asked before the answer goes out, so that the request has reached the
    // window system by the time the later start has ended.
    emit activationRequested(tokens);
    LocalSocket::send(client->socket, Answer, 1000);
    drop(client);
}

void SingleInstance::drop(Client *client)
{
    // Later: this may run inside the client's own notifier.
    client->notifier.setEnabled(false);
    client->limit.stop();
    QTimer::singleShot(0, this, [this, client] {
        std::erase_if(m_clients, [client](const auto &c) { return c.get() == client; });
    });
}
