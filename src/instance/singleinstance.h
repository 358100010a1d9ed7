#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QSocketNotifier;

/// What a start was given by whoever started it so that its window may come to the front: a
/// Wayland activation token and an X11 startup-notification id, each possibly empty.
struct StartupTokens {
    QByteArray activationToken;
    QByteArray startupId;

    /// The tokens in this process's environment; read them before the application object
    /// takes the startup id out of it.
    static StartupTokens fromEnvironment();
};

/// Keeps to one window per user and list folder. The first start listens on a local socket in
/// the user's runtime folder; a later start hands its startup tokens to it and ends, so that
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
    };

    /// listFolder is the folder of the list files; runtimeFolder holds the socket and its
    /// lock file.
    SingleInstance(const QString &listFolder, const QString &runtimeFolder,
                   QObject *parent = nullptr);
    ~SingleInstance() override;

    /// Becomes the one instance for the list folder, or hands tokens to the one that runs.
    Outcome claim(const StartupTokens &tokens);

    /// The socket's path: one per list folder, in the runtime folder.
    static QString serverName(const QString &listFolder, const QString &runtimeFolder);

signals:
    /// A later start asked for the window to come to the front.
    void activationRequested(const StartupTokens &tokens);

private:
    struct Client;

    void acceptClients();
    void answer(Client *client);
    void drop(Client *client);

    QString m_name;
    qintptr m_server = -1;
    QSocketNotifier *m_listening = nullptr;
    std::vector<std::unique_ptr<Client>> m_clients;
};
