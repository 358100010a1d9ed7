#include "programstarter.h"

#include "activationtoken.h"
#include "childenvironment.h"
#include "commandline.h"
#include "programcheck.h"
#include "windowplacer.h"

#include <QBasicTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

extern char **environ;

namespace {

// Reaps the started programs as they end, so that none lingers as a zombie, without blocking,
// and tells of one that failed right after its start. A program is watched through a pidfd, which
// turns readable when it ends. Pidfds are descriptors, so past a few hundred programs at once the
// rest are asked after now and then instead: clicking on must never use up the descriptors that
// saving the lists needs.
class ChildReaper : public QObject {
public:
    using QObject::QObject;

    void add(pid_t pid, ProgramStarter::EndedAtOnce endedAtOnce)
    {
        Child child{std::move(endedAtOnce), {}, nullptr};
        child.age.start();
        if (m_children.size() < MaxPidfds) {
            const int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
            // Kernels before 5.3 have no pidfd: such a program is asked after like the rest.
            if (pidfd >= 0) {
                auto *notifier = new QSocketNotifier(pidfd, QSocketNotifier::Read, this);
                connect(notifier, &QSocketNotifier::activated, this, [this, pid] { reap(pid); });
                // The notifier has let go of the descriptor by the time it is destroyed.
                connect(notifier, &QObject::destroyed, [pidfd] { ::close(pidfd); });
                child.notifier = notifier;
            }
        }
        const bool polled = child.notifier == nullptr;
        m_children.emplace(pid, std::move(child));
        if (polled && !m_poll.isActive())
            m_poll.start(PollIntervalMs, this);
    }

protected:
    void timerEvent(QTimerEvent *) override
    {
        bool anyPolled = false;
        for (auto it = m_children.begin(); it != m_children.end();) {
            const auto next = std::next(it);
            if (it->second.notifier == nullptr) {
                anyPolled = true;
                reap(it->first);
            }
            it = next;
        }
        if (!anyPolled)
            m_poll.stop();
    }

private:
    static constexpr size_t MaxPidfds = 256;
    static constexpr int PollIntervalMs = 250;

    struct Child {
        ProgramStarter::EndedAtOnce endedAtOnce;
        QElapsedTimer age;
        QSocketNotifier *notifier;
    };

    void reap(pid_t pid)
    {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == 0)
            return;
        const auto found = m_children.find(pid);
        if (found == m_children.end())
            return;
        Child child = std::move(found->second);
        m_children.erase(found);
        if (child.notifier) {
            // Deleted later: this may run inside the notifier's own signal.
            child.notifier->setEnabled(false);
            child.notifier->deleteLater();
        }
        // Ended at once and failing: its error output went where the launcher's goes, which
        // nobody reads, so this is all the user would learn.
        if (!child.endedAtOnce || child.age.hasExpired(EndedAtOnceMs))
            return;
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            child.endedAtOnce(QObject::tr("with status %1").arg(WEXITSTATUS(status)));
        else if (WIFSIGNALED(status))
            child.endedAtOnce(QObject::tr("by signal %1 (%2)")
                                  .arg(WTERMSIG(status))
                                  .arg(QString::fromLocal8Bit(strsignal(WTERMSIG(status)))));
    }

    std::unordered_map<pid_t, Child> m_children;
    QBasicTimer m_poll;
};

class PosixProgramStarter : public QObject, public ProgramStarter {
public:
    explicit PosixProgramStarter(std::unique_ptr<ActivationTokenSource> tokens)
        : m_reaper(new ChildReaper(this))
        , m_placer(createWindowPlacer())
        , m_tokens(std::move(tokens))
    {}
    ~PosixProgramStarter() override;

    using ProgramStarter::start;
    StartResult start(const QString &commandLine, const Options &options) override;
    StartResult startWords(const QStringList &words, const Options &options) override;
    void setNoticeHandler(PlacementNoticeHandler handler) override
    {
        if (m_placer)
            m_placer->setNoticeHandler(std::move(handler));
    }
    void setDesktopIds(DesktopIdsOf desktopIds) override
    {
        if (m_placer)
            m_placer->setDesktopIds(std::move(desktopIds));
    }

private:
    // A start waiting for its token.
    struct Held {
        QStringList words;
        Options options;
    };

    void release(quint64 ticket, const QByteArray &token);
    StartResult spawn(const QStringList &words, const Options &options, const QByteArray &token);

    ChildReaper *m_reaper;
    std::unique_ptr<WindowPlacer> m_placer;
    std::unique_ptr<ActivationTokenSource> m_tokens;
    // In the order of the clicks.
    std::map<quint64, Held> m_held;
    quint64 m_lastTicket = 0;
};

PosixProgramStarter::~PosixProgramStarter()
{
    // The user asked for these programs: the launcher closing before the compositor answered
    // must not lose them. Nobody is left to hear of a failure.
    const std::map<quint64, Held> held = std::exchange(m_held, {});
    for (const auto &start : held)
        spawn(start.second.words,
              {start.second.options.workingFolder, start.second.options.maximized, {}, {}}, {});
}

StartResult PosixProgramStarter::start(const QString &commandLine, const Options &options)
{
    // No shell ever sees the text.
    return startWords(splitCommandLine(commandLine), options);
}

StartResult PosixProgramStarter::startWords(const QStringList &words, const Options &options)
{
    if (words.isEmpty() || words.first().isEmpty())
        return StartResult::failed(noProgramReason());
    const QString program = words.first();
    if (!options.workingFolder.isEmpty() && !QFileInfo(options.workingFolder).isDir())
        return StartResult::failed(QObject::tr("%1: the working folder %2 is missing")
                                       .arg(program, options.workingFolder));
    // A relative path is found from the folder the program starts in.
    const QString lookedUp = options.workingFolder.isEmpty() || !program.contains(u'/')
                                 ? program
                                 : QDir(options.workingFolder).filePath(program);
    if (const ProgramLookup found = lookUpProgram(lookedUp); !found.problem.isEmpty())
        return StartResult::failed(QStringLiteral("%1: %2").arg(program, found.problem));
    if (!m_tokens)
        return spawn(words, options, {});
    // The program starts once the compositor has vouched for it, or has kept us waiting too
    // long; a failure that late is one the checks above could not foresee.
    const quint64 ticket = ++m_lastTicket;
    m_held.emplace(ticket, Held{words, options});
    awaitActivationToken(*m_tokens, this, ActivationTokenWaitMs,
                         [this, ticket](const QByteArray &token) { release(ticket, token); });
    return StartResult::ok();
}

void PosixProgramStarter::release(quint64 ticket, const QByteArray &token)
{
    const auto found = m_held.find(ticket);
    if (found == m_held.end())
        return;
    const Held held = std::move(found->second);
    m_held.erase(found);
    const StartResult result = spawn(held.words, held.options, token);
    if (!result.started && held.options.lateFailure) {
        // Told from the event loop: the token may have come inside the caller's own start().
        QTimer::singleShot(0, this,
                           [lateFailure = held.options.lateFailure, reason = result.reason] {
                               lateFailure(reason);
                           });
    }
}

StartResult PosixProgramStarter::spawn(const QStringList &words, const Options &options,
                                       const QByteArray &token)
{
    const QString program = words.first();
    std::vector<std::string> arguments;
    for (const QString &word : words)
        arguments.push_back(QFile::encodeName(word).toStdString());
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // Asked for on every start, so that the placer pairs it with this start's watch; a token
    // stands in for it where there is one.
    const QByteArray startupId = m_placer ? m_placer->nextStartupId() : QByteArray();
    std::vector<std::string> variables = childEnvironment(environ, token, startupId);
    std::vector<char *> envp;
    for (std::string &variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    // Its own session, so it outlives the launcher and its terminal; input from nowhere; every
    // signal at its default, whatever the launcher ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signalSet;
    sigemptyset(&signalSet);
    posix_spawnattr_setsigmask(&attributes, &signalSet);
    sigfillset(&signalSet);
    posix_spawnattr_setsigdefault(&attributes, &signalSet);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Whatever the launcher holds open, inherited or its own, is none of the program's business.
    posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
    const QByteArray folder = QFile::encodeName(options.workingFolder);
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&files, folder.constData());

    pid_t pid = 0;
    const bool searchPath = arguments.front().find('/') == std::string::npos;
    const int error = (searchPath ? posix_spawnp : posix_spawn)(
        &pid, argv.front(), &files, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return StartResult::failed(
            QStringLiteral("%1: %2").arg(program, QString::fromLocal8Bit(strerror(error))));

    m_reaper->add(pid, options.endedAtOnce);
    if (m_placer)
        m_placer->watch(pid, program, options.maximized);
    return StartResult::ok();
}

} // namespace

std::unique_ptr<ProgramStarter> createProgramStarter()
{
    return std::make_unique<PosixProgramStarter>(createActivationTokenSource());
}

std::unique_ptr<ProgramStarter> createProgramStarter(std::unique_ptr<ActivationTokenSource> tokens)
{
    return std::make_unique<PosixProgramStarter>(std::move(tokens));
}
