#include "extensionnotice.h"
#include "startwatch.h"
#include "windowplacer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace {

const QString ShellService = QStringLiteral("org.gnome.Shell");
const QString PlacerPath = QStringLiteral("/org/pellumo/WindowPlacer");
const QString PlacerInterface = QStringLiteral("org.pellumo.WindowPlacer1");
const QString ExtensionsPath = QStringLiteral("/org/gnome/Shell");
const QString ExtensionsInterface = QStringLiteral("org.gnome.Shell.Extensions");

// Each call waits this long for a window; a start is asked after again, with the processes its
// session has by then, until its window is placed or it is given up on.
constexpr uint CallTimeoutMs = 2500;
// The extension takes a bounded number of calls at once, any program's; a start it has no room
// for is asked about again this much later, for as long as its window may still come.
constexpr int BusyRetryMs = 250;
// What the extension accepts in one call.
constexpr qsizetype MaxPids = 256;
constexpr qsizetype MaxAppIds = 16;
constexpr qsizetype MaxAppIdLength = 255;

// GNOME Shell places no window for another program, but its extensions may: the launcher's own
// is asked to maximize and activate the first window of each start. The shell and its extension
// are found out about on the first start, so that a session without them pays nothing until
// then.
class GnomeWindowPlacer : public QObject, public WindowPlacer {
public:
    QByteArray nextStartupId() override { return {}; }
    void watch(qint64 pid, const QString &program, bool maximize) override;
    void setNoticeHandler(PlacementNoticeHandler handler) override
    {
        m_noticeHandler = std::move(handler);
    }
    void setDesktopIds(DesktopIdsOf desktopIds) override { m_desktopIds = std::move(desktopIds); }

private:
    void ask(const WatchedStart &start);
    void answered(const WatchedStart &start, const QDBusMessage &reply);
    // Tells the user, once, that the extension is missing; the shell's version tells which of
    // the extension's two forms it loads.
    void tellMissing();
    void tellMissing(const QString &uuid, const QVariantMap &info);
    void enable(const QString &uuid, const std::function<void(const QString &)> &done);
    // Calls method and hands its reply, or its error, to then.
    void call(const QDBusMessage &method, int timeoutMs,
              const std::function<void(const QDBusMessage &)> &then);

    QDBusConnection m_bus = QDBusConnection::sessionBus();
    PlacementNoticeHandler m_noticeHandler;
    DesktopIdsOf m_desktopIds;
    // No GNOME Shell on the bus: there is nothing to ask.
    bool m_noShell = false;
    bool m_told = false;
};

void GnomeWindowPlacer::watch(qint64 pid, const QString &program, bool maximize)
{
    // The shell itself brings a new window of a start with its activation token in front;
    // the extension is needed only to maximize it.
    if (!maximize || m_noShell || !m_bus.isConnected())
        return;
    WatchedStart start{pid, {}, 0, {}};
    for (const QString &name : appIdsOfProgram(program, m_desktopIds))
        if (!name.isEmpty() && name.size() <= MaxAppIdLength && start.names.size() < MaxAppIds)
            start.names.append(name);
    start.age.start();
    ask(start);
}

void GnomeWindowPlacer::ask(const WatchedStart &start)
{
    // The program may have handed its work to another process of its session, as a wrapper
    // script does.
    QList<uint> pids;
    for (const qint64 pid : processesOfSession(start.pid))
        if (pids.size() < MaxPids)
            pids.append(uint(pid));
    if (pids.isEmpty())
        return;
    QDBusMessage method = QDBusMessage::createMethodCall(ShellService, PlacerPath, PlacerInterface,
                                                         QStringLiteral("MaximizeAndActivate"));
    method << QVariant::fromValue(pids) << start.names << CallTimeoutMs;
    call(method, int(CallTimeoutMs) + 5000,
         [this, start](const QDBusMessage &reply) { answered(start, reply); });
}

void GnomeWindowPlacer::answered(const WatchedStart &start, const QDBusMessage &reply)
{
    if (reply.type() == QDBusMessage::ReplyMessage) {
        const bool placed = !reply.arguments().isEmpty() && reply.arguments().first().toBool();
        if (!placed && !hasEnded(start))
            ask(start);
        return;
    }
    const QString error = reply.errorName();
    if (error == QLatin1String("org.freedesktop.DBus.Error.LimitsExceeded")) {
        if (!hasEnded(start)) {
            QTimer::singleShot(BusyRetryMs, this, [this, start] { ask(start); });
        } else if (m_noticeHandler) {
            PlacementNotice notice;
            notice.text = QObject::tr("A program started here may have opened without being "
                                      "maximized: the launcher's GNOME Shell extension was kept "
                                      "busy by other programs' requests the whole time.");
            m_noticeHandler(notice);
        }
        return;
    }
    if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
        m_noShell = true;
        return;
    }
    // The shell runs, but nothing answers at the extension's place: it is not enabled, or the
    // shell has not seen it yet.
    if (error == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") ||
        error == QLatin1String("org.freedesktop.DBus.Error.UnknownObject") ||
        error == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface"))
        tellMissing();
}

void GnomeWindowPlacer::tellMissing()
{
    if (m_told || !m_noticeHandler)
        return;
    m_told = true;
    QDBusMessage version = QDBusMessage::createMethodCall(
        ShellService, ExtensionsPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    version << QStringLiteral("org.gnome.Shell") << QStringLiteral("ShellVersion");
    call(version, 5000, [this](const QDBusMessage &reply) {
        const QString text = reply.arguments().value(0).value<QDBusVariant>().variant().toString();
        // GNOME 45 changed how extensions are written: it loads the ES-module form only.
        const bool modules = text.section(u'.', 0, 0).toInt() >= 45;
        const QString uuid = modules ? QStringLiteral(PELLUMO_SHELL_EXTENSION_ESM)
                                     : QStringLiteral(PELLUMO_SHELL_EXTENSION);
        QDBusMessage info = QDBusMessage::createMethodCall(
            ShellService, ExtensionsPath, ExtensionsInterface, QStringLiteral("GetExtensionInfo"));
        info << uuid;
        call(info, 5000, [this, uuid](const QDBusMessage &reply) {
            const QVariant value = reply.arguments().value(0);
            tellMissing(uuid, value.canConvert<QDBusArgument>()
                                  ? qdbus_cast<QVariantMap>(value.value<QDBusArgument>())
                                  : value.toMap());
        });
    });
}

void GnomeWindowPlacer::tellMissing(const QString &uuid, const QVariantMap &info)
{
    // Its files are looked for only when the shell does not know it.
    const bool installedOnDisk =
        info.isEmpty() &&
        !QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                QStringLiteral("gnome-shell/extensions/%1/metadata.json").arg(uuid))
             .isEmpty();
    PlacementNotice notice = extensionNotice(uuid, info, installedOnDisk);
    if (!notice.actionText.isEmpty())
        notice.action = [this, uuid](std::function<void(const QString &)> done) {
            enable(uuid, done);
        };
    m_noticeHandler(notice);
}

void GnomeWindowPlacer::enable(const QString &uuid,
                               const std::function<void(const QString &)> &done)
{
    QDBusMessage method = QDBusMessage::createMethodCall(
        ShellService, ExtensionsPath, ExtensionsInterface, QStringLiteral("EnableExtension"));
    method << uuid;
    call(method, 10000, [this, done, uuid](const QDBusMessage &reply) {
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool()) {
            done({});
            return;
        }
        // The running shell refuses what it has not seen yet; the settings it reads at the next
        // log-in take it all the same, and GNOME's own tool writes them.
        auto *tool = new QProcess(this);
        connect(tool, &QProcess::finished, this, [tool, done, uuid](int code) {
            tool->deleteLater();
            done(code == 0
                     ? QObject::tr("The extension is enabled for your next log-in: log "
                                   "out and in again to have programs open maximized.")
                     : QObject::tr("The extension could not be enabled: %1")
                           .arg(QString::fromLocal8Bit(tool->readAllStandardError()).trimmed()));
        });
        connect(tool, &QProcess::errorOccurred, this, [tool, done](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            tool->deleteLater();
            done(QObject::tr("The extension could not be enabled: %1").arg(tool->errorString()));
        });
        tool->start(QStringLiteral("gnome-extensions"), {QStringLiteral("enable"), uuid});
    });
}

void GnomeWindowPlacer::call(const QDBusMessage &method, int timeoutMs,
                             const std::function<void(const QDBusMessage &)> &then)
{
    QDBusMessage message = method;
    // Nothing is started for us: a shell that is not running is no shell.
    message.setAutoStartService(false);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, then] {
        watcher->deleteLater();
        then(watcher->reply());
    });
}

} // namespace

std::unique_ptr<WindowPlacer> createGnomeWindowPlacer()
{
    return std::make_unique<GnomeWindowPlacer>();
}
