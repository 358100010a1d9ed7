#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

namespace {

constexpr int LockMs = 10000;
constexpr int ConnectMs = 5000;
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

SingleInstance::SingleInstance(const QString &listFolder, const QString &runtimeFolder,
                               QObject *parent)
    : QObject(parent)
    , m_name(serverName(listFolder, runtimeFolder))
{}

SingleInstance::~SingleInstance() = default;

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

    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (socket.waitForConnected(ConnectMs)) {
        lock.unlock();
        if (handOver(socket, tokens))
            return Outcome::HandedOver;
        qWarning("pellumo: the window that is open for these list files does not answer");
        return Outcome::Unanswered;
    }

    // Nobody listens, so a socket file still there was left by a run that ended without
    // removing it.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // The window opens all the same; only a later start cannot find it.
        qWarning("pellumo: cannot listen on %s: %s", qPrintable(m_name),
                 qPrintable(m_server->errorString()));
        return Outcome::First;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] { answer(client); });
            // A client that never finishes its request is not kept.
            QTimer::singleShot(AnswerMs, client, [client] { client->abort(); });
        }
    });
    return Outcome::First;
}

bool SingleInstance::handOver(QLocalSocket &socket, const StartupTokens &tokens)
{
    socket.write(Request + field(TokenKey, tokens.activationToken) +
                 field(StartupIdKey, tokens.startupId) + '\n');
    QByteArray reply;
    const QDeadlineTimer deadline(AnswerMs);
    while (!reply.contains('\n') && reply.size() < MaxRequest &&
           socket.waitForReadyRead(int(deadline.remainingTime())))
        reply += socket.readAll();
    return reply == Answer;
}

void SingleInstance::answer(QLocalSocket *socket)
{
    const QByteArray pending = socket->peek(MaxRequest);
    const qsizetype end = pending.indexOf("\n\n");
    if (end < 0) {
        if (pending.size() >= MaxRequest)
            socket->abort();
        return;
    }
    const QByteArray request = socket->read(end + 2);
    const QList<QByteArray> lines = request.left(end).split('\n');
    if (lines.first() + '\n' != Request) {
        socket->abort();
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
    socket->write(Answer);
    socket->flush();
    socket->disconnectFromServer();
}
