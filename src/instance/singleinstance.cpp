#include "singleinstance.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLockFile>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <optional>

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

std::string encoded(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString decoded(const std::string &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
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
    static_assert(MaxTokenSize == qsizetype(Handover::MaxTokenSize));
    return Handover::acceptableToken(std::string_view(value.constData(), size_t(value.size())));
}

// A later start that is talking to this one.
struct SingleInstance::Client {
    LocalSocket::Handle socket;
    QByteArray received;
    QSocketNotifier notifier;
    QTimer limit;
    // A request that waits for the window to be ready for it.
    std::optional<Handover::Request> held;

    explicit Client(LocalSocket::Handle handle)
        : socket(handle)
        , notifier(handle, QSocketNotifier::Read)
    {}
    ~Client() { LocalSocket::close(socket); }
};

SingleInstance::SingleInstance(const QString &listFolder, const QString &runtimeFolder,
                               const QString &cacheFolder, QObject *parent)
    : QObject(parent)
    , m_answerMs(AnswerMs)
{
    if (LocalSocket::available()) {
        const QString folder = privateFolder(runtimeFolder, cacheFolder, &m_problem);
        if (!folder.isEmpty())
            m_name = serverName(listFolder, folder);
    }
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &SingleInstance::resumeListening);
}

SingleInstance::~SingleInstance()
{
    stopListening();
}

void SingleInstance::stopListening()
{
    // A start still waiting is told why, rather than left to take the silence for a window of
    // another version.
    for (const std::unique_ptr<Client> &client : m_clients) {
        if (client->held)
            LocalSocket::send(
                client->socket,
                Handover::failureAnswer("the window closed before its lists were read"), 100);
    }
    m_clients.clear();
    m_pause.stop();
    if (m_server != LocalSocket::Invalid) {
        delete std::exchange(m_listening, nullptr);
        LocalSocket::close(std::exchange(m_server, LocalSocket::Invalid));
        LocalSocket::remove(m_name);
    }
}

QString SingleInstance::privateFolder(const QString &runtimeFolder, const QString &cacheFolder,
                                      QString *why)
{
    std::string problem;
    const std::string folder =
        Handover::privateFolder(encoded(runtimeFolder), encoded(cacheFolder), &problem);
    *why = QString::fromLocal8Bit(problem);
    return decoded(folder);
}

QString SingleInstance::serverName(const QString &listFolder, const QString &privateFolder)
{
    return decoded(Handover::serverName(encoded(listFolder), encoded(privateFolder)));
}

SingleInstance::Outcome SingleInstance::claim(const StartupTokens &tokens,
                                              const WindowRequest &request)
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
        Handover::Request asked;
        asked.command = request.command;
        asked.argument = request.argument.toStdString();
        asked.activationToken = tokens.activationToken.toStdString();
        asked.startupId = tokens.startupId.toStdString();
        const auto left = std::chrono::milliseconds(deadline.remainingTime());
        const Handover::Reply reply =
            Handover::ask(running, asked, std::chrono::steady_clock::now() + left);
        LocalSocket::close(running);
        switch (reply.kind) {
        case Handover::Reply::Done:
            return Outcome::HandedOver;
        case Handover::Reply::Failed:
            m_problem = QString::fromStdString(reply.reason);
            return Outcome::Refused;
        case Handover::Reply::NotUnderstood:
            return Outcome::OtherVersion;
        case Handover::Reply::Unanswered:
            break;
        }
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
    // Whatever follows a whole request is not read.
    if (client->held)
        return;
    client->received += more;
    const Handover::Received received = Handover::decode(
        std::string_view(client->received.constData(), size_t(client->received.size())));
    switch (received.kind) {
    case Handover::Received::Incomplete:
        return;
    case Handover::Received::Garbage:
        drop(client);
        return;
    case Handover::Received::TooLong:
        LocalSocket::send(client->socket, Handover::failureAnswer(Handover::TooLongReason), 1000);
        drop(client);
        return;
    case Handover::Received::UnknownCommand:
        LocalSocket::send(client->socket, Handover::AnswerUnknown, 1000);
        drop(client);
        return;
    case Handover::Received::Understood:
        break;
    }
    const Handover::Request &request = received.request;
    const bool aboutButtons =
        request.command == Handover::Command::Start || request.command == Handover::Command::Page;
    if (aboutButtons && m_handler && m_holding) {
        // The start that sent it waits for the answer; it is not dropped for its silence.
        client->held = request;
        client->limit.stop();
        return;
    }
    respond(client, request);
}

void SingleInstance::respond(Client *client, const Handover::Request &request)
{
    const StartupTokens tokens{QByteArray::fromStdString(request.activationToken),
                               QByteArray::fromStdString(request.startupId)};
    if (request.command == Handover::Command::Activate) {
        // The window is asked before the answer goes out, so that the request has reached the
        // window system by the time the later start has ended.
        emit activationRequested(tokens);
        LocalSocket::send(client->socket, Handover::AnswerOk, 1000);
    } else if (!m_handler) {
        LocalSocket::send(client->socket, Handover::AnswerUnknown, 1000);
    } else {
        const QString problem =
            m_handler({request.command, QString::fromStdString(request.argument)}, tokens);
        const std::string answer = problem.isEmpty()
                                       ? std::string(Handover::AnswerOk)
                                       : Handover::failureAnswer(problem.toStdString());
        LocalSocket::send(client->socket, answer, 1000);
    }
    drop(client);
}

void SingleInstance::holdButtonRequests(bool held)
{
    if (held == m_holding)
        return;
    m_holding = held;
    // Later: the window is told that it is ready from inside its own work.
    if (!held)
        QTimer::singleShot(0, this, &SingleInstance::releaseHeld);
}

void SingleInstance::releaseHeld()
{
    // In the order they came, looked for afresh each time: doing one may let the event loop
    // run, and the window start holding again.
    while (!m_holding) {
        const auto waiting = std::find_if(m_clients.begin(), m_clients.end(),
                                          [](const auto &client) { return client->held; });
        if (waiting == m_clients.end())
            return;
        Client *client = waiting->get();
        respond(client, *std::exchange(client->held, std::nullopt));
    }
}

void SingleInstance::drop(Client *client)
{
    // Later: this may run inside the client's own notifier.
    client->notifier.setEnabled(false);
    client->limit.stop();
    client->held.reset();
    QTimer::singleShot(0, this, [this, client] {
        std::erase_if(m_clients, [client](const auto &c) { return c.get() == client; });
        resumeListening();
    });
}
