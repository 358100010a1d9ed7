#include "globalshortcut.h"
#include "shortcutbinder.h"
#include "shortcutrecord.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include <cstdio>

namespace {

constexpr char Service[] = "org.freedesktop.portal.Desktop";
constexpr char DesktopPath[] = "/org/freedesktop/portal/desktop";
constexpr char Interface[] = "org.freedesktop.portal.GlobalShortcuts";
constexpr char ShortcutId[] = "toggle";
constexpr int AnswerMs = 1000;

// One shortcut as BindShortcuts takes it: its id and its description and preferred trigger.
struct PortalShortcut {
    QString id;
    QVariantMap options;
};

QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.options;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.options;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(PortalShortcut)

namespace {

QDBusMessage portalMessage(const QString &interface, const QString &method,
                           const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        QLatin1String(Service), QLatin1String(DesktopPath), interface, method);
    message.setArguments(arguments);
    return message;
}

QDBusMessage portalCall(const QString &interface, const QString &method,
                        const QVariantList &arguments)
{
    return QDBusConnection::sessionBus().call(portalMessage(interface, method, arguments),
                                              QDBus::Block, AnswerMs);
}

// The desktop portal's GlobalShortcuts: the session lives as long as the connection that
// made it, so the running window holds it; the portal asks the user and tells each press.
class PortalShortcutBinder : public ShortcutBinder {
    Q_OBJECT

public:
    PortalShortcutBinder()
    {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
    }
    ~PortalShortcutBinder() override { release(); }

    QString registeredText() const override
    {
        return tr("Registered with the desktop's global shortcuts, while Pellumo runs");
    }

    Result bind(const GlobalShortcut &, const QString &, ShortcutRecord *) override
    {
        Result result;
        result.done = portalOffersShortcuts();
        if (!result.done)
            result.problem = tr("the desktop portal offers no global shortcuts");
        return result;
    }

    Result unbind(const ShortcutRecord &) override
    {
        Result result;
        result.done = true;
        return result;
    }

    bool heldByWindow() const override { return true; }

    bool hold(const GlobalShortcut &shortcut, QString *problem) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            *problem = tr("there is no session bus to reach the desktop portal on");
            return false;
        }
        m_shortcut = shortcut;
        // Newer portals refuse a program outside a sandbox until it names its desktop entry;
        // older ones do not know the call, which is no fault. The calls are not waited for:
        // the window goes on while the portal, which may ask the user, answers.
        bus.send(portalMessage(
            QStringLiteral("org.freedesktop.host.portal.Registry"), QStringLiteral("Register"),
            {QStringLiteral(PELLUMO_APP_ID), QVariant::fromValue(QVariantMap())}));
        bus.connect(QLatin1String(Service), QLatin1String(DesktopPath), QLatin1String(Interface),
                    QStringLiteral("Activated"), this,
                    SLOT(activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
        const QString token = nextToken();
        if (!expectResponse(token, SLOT(sessionCreated(uint, QVariantMap)))) {
            *problem = tr("the desktop portal cannot be reached");
            return false;
        }
        tellRefusal(bus.asyncCall(
            portalMessage(QLatin1String(Interface), QStringLiteral("CreateSession"),
                          {QVariantMap{{QStringLiteral("handle_token"), token},
                                       {QStringLiteral("session_handle_token"), token}}})));
        return true;
    }

    void release() override
    {
        if (m_session.isEmpty())
            return;
        QDBusMessage close = QDBusMessage::createMethodCall(
            QLatin1String(Service), m_session, QStringLiteral("org.freedesktop.portal.Session"),
            QStringLiteral("Close"));
        QDBusConnection::sessionBus().send(close);
        m_session.clear();
    }

private slots:
    void sessionCreated(uint response, const QVariantMap &results)
    {
        const QVariant handle = results.value(QStringLiteral("session_handle"));
        m_session = handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path()
                                                         : handle.toString();
        if (response != 0 || m_session.isEmpty()) {
            std::fprintf(stderr, "pellumo: the desktop portal gave no session for the shortcut\n");
            return;
        }
        const QString token = nextToken();
        expectResponse(token, SLOT(shortcutsBound(uint, QVariantMap)));
        const QList<PortalShortcut> shortcuts{
            {QLatin1String(ShortcutId),
             {{QStringLiteral("description"), tr("Show and hide Pellumo")},
              {QStringLiteral("preferred_trigger"), m_shortcut.portalText()}}}};
        tellRefusal(QDBusConnection::sessionBus().asyncCall(portalMessage(
            QLatin1String(Interface), QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts),
             QString(), QVariantMap{{QStringLiteral("handle_token"), token}}})));
    }

    void shortcutsBound(uint response, const QVariantMap &)
    {
        if (response != 0)
            std::fprintf(stderr, "pellumo: the shortcut was not bound: the desktop portal or "
                                 "the user refused it\n");
    }

    void activated(const QDBusObjectPath &session, const QString &id, qulonglong,
                   const QVariantMap &)
    {
        if (session.path() == m_session && id == QLatin1String(ShortcutId))
            emit pressed(0);
    }

private:
    // Says on standard error why the portal refused call, once it answers.
    void tellRefusal(const QDBusPendingCall &call)
    {
        auto *watcher = new QDBusPendingCallWatcher(call, this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [](QDBusPendingCallWatcher *answered) {
                    if (answered->isError())
                        std::fprintf(stderr,
                                     "pellumo: the desktop portal refused the shortcut: %s\n",
                                     qPrintable(answered->error().message()));
                    answered->deleteLater();
                });
    }

    QString nextToken() { return QStringLiteral("pellumo%1").arg(++m_tokens); }

    // Listens for the portal's answer to the request that token names, before it is made.
    bool expectResponse(const QString &token, const char *slot)
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QString sender = bus.baseService().mid(1);
        sender.replace(u'.', u'_');
        const QString request =
            QLatin1String(DesktopPath) + QStringLiteral("/request/") + sender + u'/' + token;
        return bus.connect(QLatin1String(Service), request,
                           QStringLiteral("org.freedesktop.portal.Request"),
                           QStringLiteral("Response"), this, slot);
    }

    GlobalShortcut m_shortcut;
    QString m_session;
    int m_tokens = 0;
};

} // namespace

bool portalOffersShortcuts()
{
    const QDBusMessage reply =
        portalCall(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                   {QLatin1String(Interface), QStringLiteral("version")});
    return reply.type() == QDBusMessage::ReplyMessage;
}

std::unique_ptr<ShortcutBinder> createPortalShortcutBinder()
{
    return std::make_unique<PortalShortcutBinder>();
}

#include "shortcutbinder_portal.moc"
