#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>

#include "localsocket.h"

namespace {

constexpr int LockMs = 10000;
// The running window answers from its event loop, which a long read of a list file only
// interrupts between fields; a machine under load may take a while all the same.
constexpr int AnswerMs = 15000;
// A later start sends its request as soon as it is connected, so that the request is there when
// the window takes the connection; one that is still silent after this is no later start.
constexpr int ClientMs = 5000;
// How long the window stops taking connections when it could not take one, such as when it has
// as many files open as it may.
constexpr int PauseMs = 500;
constexpr qsizetype MaxRequest = 8192;

// A request is a first line, lines of KEY=VALUE, and an empty line; the answer one line.
constexpr char Request[] = "activate\n";
constexpr char Answer[] = "ok\n";
constexpr char TokenKey[] = "XDG_ACTIVATION_TOKEN=";
constexpr char StartupIdKey[] = "DESKTOP_STARTUP_ID=";

QByteArray field(const char *key, const QByteArray &value)
{
    if (!StartupTokens::acceptable(value))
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
    // One that is no acceptable token is taken out of the environment too, where the window
    // system's plugin would read it for this process's own window.
    const auto token = [](const char *name) {
        const QByteArray value = qgetenv(name);
        if (acceptable(value))
            return value;
        qunsetenv(name);
        return QByteArray();
    };
    return {token("XDG_ACTIVATION_TOKEN"), token("DESKTOP_STARTUP_ID")};
}

bool StartupTokens::acceptable(const QByteArray &value)
{
    return !value.isEmpty() && value.size() <= MaxTokenSize &&
           std::all_of(value.begin(), value.end(), [](char c) { return c >= ' ' && c <= '~'; });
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
                               const QString &tempFolder, QObject *parent)
    : QObject(parent)
    , m_answerMs(AnswerMs)
{
    if (LocalSocket::available()) {
        const QString folder = privateFolder(runtimeFolder, tempFolder, &m_problem);
        if (!folder.isEmpty())
            m_name = serverName(listFolder, folder);
    }
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &SingleInstance::resumeListening);
}

SingleInstance::~SingleInstance()
{
    m_clients.clear();
    if (m_server != LocalSocket::Invalid) {
        delete m_listening;
        LocalSocket::close(m_server);
        LocalSocket::remove(m_name);
    }
}

QString SingleInstance::privateFolder(const QString &runtimeFolder, const QString &tempFolder,
                                      QString *why)
{
    // Whoever may write to the folder could answer in the window's place, or keep it from
    // listening; a path that does not fit a socket's address cannot be listened on.
    QStringList problems;
    const auto fitting = [&problems](const QString &folder) {
        if (LocalSocket::fits(serverName(QStringLiteral("/"), folder)))
            return true;
        problems << QStringLiteral("%1 is too long for a socket's path").arg(folder);
        return false;
    };
    QString problem;
    if (runtimeFolder.isEmpty()) {
        problems << QStringLiteral("there is no runtime folder");
    } else {
        const QString folder = QDir::cleanPath(runtimeFolder);
        if (!LocalSocket::isPrivateFolder(folder, &problem))
            problems << problem;
        else if (fitting(folder))
            return folder;
    }
    if (!tempFolder.isEmpty()) {
        const QString folder =
            LocalSocket::makePrivateFolder(QDir::cleanPath(tempFolder), &problem);
        if (folder.isEmpty())
            problems << problem;
        else if (fitting(folder))
            return folder;
    }
    *why = problems.join(QStringLiteral("; "));
    return {};
}

QString SingleInstance::serverName(const QString &listFolder, const QString &privateFolder)
{
    // A digest keeps the name short: a socket's path has room for about a hundred bytes.
    const QByteArray digest =
        QCryptographicHash::hash(resolvedPath(listFolder).toUtf8(), QCryptographicHash::Sha256);
    return QDir(privateFolder)
        .filePath(QStringLiteral("pellumo-") + QString::fromLatin1(digest.toHex().left(16)));
}

SingleInstance::Outcome SingleInstance::claim(const StartupTokens &tokens)
{
    // Without local sockets every start has its own window, as on systems that have none.
    if (!LocalSocket::available())
        return Outcome::First;
    if (m_name.isEmpty())
        return unguarded(m_problem);

    // Looking for a running window and starting to listen are one step under the lock, so that
    // of two starts at once exactly one listens. A lock left by a process that died is taken
    // over.
    QLockFile lock(m_name + QStringLiteral(".lock"));
    if (!lock.tryLock(LockMs))
        qWarning("pellumo: cannot lock %s; going on without it", qPrintable(lock.fileName()));

    // Reaching the window and its answer share one deadline: a window that is stopped, or
    // flooded with connections, does not hold this start and the lock for ever.
    const QDeadlineTimer deadline(m_answerMs);
    bool busy = false;
    if (const LocalSocket::Handle running = LocalSocket::connectTo(m_name, deadline, &busy);
        running != LocalSocket::Invalid) {
        lock.unlock();
        const QByteArray request = Request + field(TokenKey, tokens.activationToken) +
                                   field(StartupIdKey, tokens.startupId) + '\n';
        QByteArray reply;
        if (LocalSocket::send(running, request, int(deadline.remainingTime()))) {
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
        busy = true;
    }
    if (busy) {
        qWarning("pellumo: the window that is open for these list files does not answer");
        return Outcome::Unanswered;
    }

    // Nobody listens, so a socket file still there was left by a run that ended without
    // removing it: listening replaces it.
    QString error;
    m_server = LocalSocket::listenAt(m_name, &error);
    if (m_server == LocalSocket::Invalid)
        return unguarded(QStringLiteral("cannot listen on %1: %2").arg(m_name, error));
    m_listening = new QSocketNotifier(m_server, QSocketNotifier::Read, this);
    m_listening->setObjectName(QStringLiteral("listening"));
    connect(m_listening, &QSocketNotifier::activated, this, &SingleInstance::acceptClients);
    return Outcome::First;
}

SingleInstance::Outcome SingleInstance::unguarded(const QString &problem)
{
    // The window opens all the same; only a later start cannot find it.
    m_problem = problem;
    qWarning("pellumo: %s; a later start opens a window of its own", qPrintable(problem));
    return Outcome::Unguarded;
}

void SingleInstance::acceptClients()
{
    while (m_clients.size() < size_t(MaxClients)) {
        bool failed = false;
        const LocalSocket::Handle socket = LocalSocket::accept(m_server, &failed);
        if (socket == LocalSocket::Invalid) {
            // The connection stays queued; asking again at once would only fail again.
            if (failed) {
                m_listening->setEnabled(false);
                m_pause.start(PauseMs);
            }
            return;
        }
        auto client = std::make_unique<Client>(socket);
        Client *raw = client.get();
        connect(&raw->notifier, &QSocketNotifier::activated, this, [this, raw] { answer(raw); });
        // A client that never finishes its request is not kept.
        raw->limit.setSingleShot(true);
        connect(&raw->limit, &QTimer::timeout, this, [this, raw] { drop(raw); });
        raw->limit.start(ClientMs);
        m_clients.push_back(std::move(client));
    }
    // More wait in the queue until one of these is done.
    m_listening->setEnabled(false);
}

void SingleInstance::resumeListening()
{
    if (m_listening && !m_pause.isActive() && m_clients.size() < size_t(MaxClients))
        m_listening->setEnabled(true);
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
    // Whatever another program sent is checked before it reaches the window system.
    StartupTokens tokens;
    for (const QByteArray &line : lines) {
        const auto value = [&line](const char *key) {
            const QByteArray value = line.mid(qstrlen(key));
            return StartupTokens::acceptable(value) ? value : QByteArray();
        };
        if (line.startsWith(TokenKey))
            tokens.activationToken = value(TokenKey);
        else if (line.startsWith(StartupIdKey))
            tokens.startupId = value(StartupIdKey);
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
        resumeListening();
    });
}
