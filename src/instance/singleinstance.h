#pragma once

#include "protocol.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

/// What a start was given by whoever started it so that its window may come to the front: a
/// Wayland activation token and an X11 startup-notification id, each possibly empty.
struct StartupTokens {
    QByteArray activationToken;
    QByteArray startupId;

    /// The tokens in this process's environment; read them before the application object
    /// takes the startup id out of it. A value that is no acceptable token is left out, and
    /// removed from the environment.
    static StartupTokens fromEnvironment();
    /// Whether value may be handed to the window system as a token: printable ASCII of at most
    /// MaxTokenSize bytes. The window system's connection breaks on a message too large for it.
    static bool acceptable(const QByteArray &value);
    static constexpr qsizetype MaxTokenSize = 256;
};

/// What a start asks of the window besides its coming to the front.
struct WindowRequest {
    Handover::Command command = Handover::Command::Activate;
    /// The button number or name of a start, the page of a page.
    QString argument;
};

/// Keeps to one window per user and list folder. The first start listens on a local socket in
/// a folder private to the user; a later start hands its startup tokens to it and ends, so that
/// nothing else opens the same list files.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        /// This process is the one: it opens the window and answers later starts.
        First,
        /// The running window was asked to come to the front; this process ends.
        HandedOver,
        /// A window runs for these list files but did not answer; this process ends.
        Unanswered,
        /// The running window was asked, and could not do it; problem() tells why.
        Refused,
        /// The running window does not know what it was asked: it is of another version.
        OtherVersion,
        /// There is no private place for the socket, or listening failed: this process opens
        /// the window, but later starts will open their own; problem() tells why.
        Unguarded,
    };

    /// listFolder is the folder of the list files; the socket and its lock file go to the
    /// privateFolder() of runtimeFolder and cacheFolder.
    SingleInstance(const QString &listFolder, const QString &runtimeFolder,
                   const QString &cacheFolder = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    /// Becomes the one instance for the list folder, or hands tokens and request to the one
    /// that runs.
    Outcome claim(const StartupTokens &tokens, const WindowRequest &request = {});
    /// Why a claim came out Unguarded or Refused.
    QString problem() const { return m_problem; }
    /// Stops answering later starts, which then open a window of their own: for a window that
    /// is closing, so that a start meanwhile does not wait for it to end.
    void stopListening();
    /// How long a later start waits for the running window to take its request and answer.
    void setAnswerTimeout(int ms) { m_answerMs = ms; }

    /// The folder for the socket: runtimeFolder when it belongs to this user alone, otherwise
    /// a folder of this user's own in cacheFolder, made when missing. Empty when neither is
    /// private or has room for the socket's name, with the reason in why.
    static QString privateFolder(const QString &runtimeFolder, const QString &cacheFolder,
                                 QString *why);
    /// The socket's path: one per list folder, in the private folder.
    static QString serverName(const QString &listFolder, const QString &privateFolder);
    /// The most later starts that the window talks to at once; more wait their turn.
    static constexpr int MaxClients = 4;

    /// Does what a later start asks besides activation, and returns why it could not, in words
    /// for the user, or the empty text when done. Without one, such requests are answered as
    /// unknown.
    using RequestHandler =
        std::function<QString(const WindowRequest &request, const StartupTokens &tokens)>;
    void setRequestHandler(RequestHandler handler) { m_handler = std::move(handler); }
    /// While held, requests to start a button or show a page wait, as they must while the window
    /// reads its lists; once released, those that waited are done in the order they came.
    void holdButtonRequests(bool held);

signals:
    /// A later start asked for the window to come to the front.
    void activationRequested(const StartupTokens &tokens);

private:
    struct Client;

    Outcome unguarded(const QString &problem);
    void acceptClients();
    void answer(Client *client);
    void respond(Client *client, const Handover::Request &request);
    void releaseHeld();
    void drop(Client *client);
    void resumeListening();

    QString m_name;
    QString m_problem;
    int m_answerMs;
    qintptr m_server = -1;
    QSocketNotifier *m_listening = nullptr;
    QTimer m_pause;
    std::vector<std::unique_ptr<Client>> m_clients;
    RequestHandler m_handler;
    bool m_holding = false;
};
