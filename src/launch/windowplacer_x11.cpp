#include "startwatch.h"
#include "windowplacer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QInputEvent>
#include <QObject>
#include <QRect>
#include <QScreen>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <optional>
#include <unistd.h>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

namespace {

// The X server time of the user's last click or key press: the moment a start was asked for.
class UserTime : public QObject {
public:
    using QObject::QObject;
    quint32 last() const { return m_last; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
            m_last = quint32(static_cast<QInputEvent *>(event)->timestamp());
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    quint32 m_last = 0;
};

// The monitor that the launcher's window is on, in the X server's pixels: the focused window's,
// or the first shown top-level window's; empty without one.
QRect launcherMonitor()
{
    QWindow *window = QGuiApplication::focusWindow();
    if (!window) {
        for (QWindow *shown : QGuiApplication::topLevelWindows())
            if (shown->isVisible() && shown->type() == Qt::Window) {
                window = shown;
                break;
            }
    }
    const QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        return {};
    // Qt scales the sizes of screens, not where they begin.
    const QRect geometry = screen->geometry();
    return {geometry.topLeft(), geometry.size() * screen->devicePixelRatio()};
}

class X11WindowPlacer : public QObject, public WindowPlacer {
public:
    X11WindowPlacer();
    ~X11WindowPlacer() override
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    QByteArray nextStartupId() override;
    void watch(qint64 pid, const QString &program, bool maximize) override;

private:
    struct Watch {
        pid_t pid;
        /// The startup id handed to the program, or empty.
        QByteArray startupId;
        /// Set once the program and every process of its session have ended.
        bool ended = false;
        QElapsedTimer age;
        bool maximize = true;
        /// The monitor of the launcher's window at the start, in the server's pixels, or empty.
        QRect monitor;
    };
    /// What a new window tells of whose it is.
    struct Owner {
        pid_t pid = 0;
        QByteArray startupId;
        bool normal = true;
    };

    bool connectOnce();
    std::vector<xcb_window_t> windowList(xcb_atom_t property, xcb_atom_t type) const;
    Owner ownerOf(xcb_window_t window) const;
    QByteArray text(xcb_window_t window, xcb_atom_t property) const;
    void readEvents();
    void handleEvents(xcb_generic_event_t *(*next)(xcb_connection_t *));
    void findNewWindows();
    std::vector<Watch>::iterator matchingWatch(const Owner &owner);
    void noteEnded();
    void bringUp(xcb_window_t window, const Watch &watch);
    void moveOnto(xcb_window_t window, QRect monitor);
    void sendToRoot(xcb_window_t window, xcb_atom_t type, std::initializer_list<quint32> data);
    void dropStale();

    xcb_connection_t *m_connection = nullptr;
    bool m_connectTried = false;
    QSocketNotifier *m_notifier = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_clientList = 0, m_pid = 0, m_state = 0, m_maximizedVert = 0, m_maximizedHorz = 0,
               m_activeWindow = 0, m_windowType = 0, m_typeNormal = 0, m_startupId = 0,
               m_clientLeader = 0, m_moveResize = 0;
    UserTime *m_userTime;
    std::vector<Watch> m_watches;
    QSet<xcb_window_t> m_known;
    QTimer m_expiry;
    quint64 m_starts = 0;
    // The id nextStartupId() gave last: it goes with the next watch(), the start it was made for.
    QByteArray m_lastStartupId;
};

X11WindowPlacer::X11WindowPlacer()
    : m_userTime(new UserTime(this))
{
    qApp->installEventFilter(m_userTime);
    m_expiry.setInterval(1000);
    connect(&m_expiry, &QTimer::timeout, this, &X11WindowPlacer::dropStale);
}

bool X11WindowPlacer::connectOnce()
{
    // Made at the first launch, so that starting the launcher does not wait for it.
    if (m_connectTried)
        return m_connection != nullptr;
    m_connectTried = true;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    m_connection = connection;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;

    const std::pair<xcb_atom_t *, const char *> atoms[] = {
        {&m_clientList, "_NET_CLIENT_LIST"},
        {&m_pid, "_NET_WM_PID"},
        {&m_state, "_NET_WM_STATE"},
        {&m_maximizedVert, "_NET_WM_STATE_MAXIMIZED_VERT"},
        {&m_maximizedHorz, "_NET_WM_STATE_MAXIMIZED_HORZ"},
        {&m_activeWindow, "_NET_ACTIVE_WINDOW"},
        {&m_windowType, "_NET_WM_WINDOW_TYPE"},
        {&m_typeNormal, "_NET_WM_WINDOW_TYPE_NORMAL"},
        {&m_startupId, "_NET_STARTUP_ID"},
        {&m_clientLeader, "WM_CLIENT_LEADER"},
        {&m_moveResize, "_NET_MOVERESIZE_WINDOW"},
    };
    // All requests first, then all replies: one round trip to the server.
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const auto &[atom, name] : atoms)
        cookies.push_back(xcb_intern_atom(m_connection, 0, uint16_t(qstrlen(name)), name));
    for (size_t i = 0; i < cookies.size(); ++i) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(m_connection, cookies[i], nullptr);
        *atoms[i].first = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
    }

    // This connection is the placer's own, so the root's property changes reach it alone.
    const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
    m_notifier =
        new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11WindowPlacer::readEvents);
    return true;
}

std::vector<xcb_window_t> X11WindowPlacer::windowList(xcb_atom_t property, xcb_atom_t type) const
{
    std::vector<xcb_window_t> result;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, m_root, property, type, 0, 65536), nullptr);
    if (reply && reply->format == 32) {
        const auto *values = static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
        result.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return result;
}

X11WindowPlacer::Owner X11WindowPlacer::ownerOf(xcb_window_t window) const
{
    // All requests first, then all replies: one round trip.
    const xcb_get_property_cookie_t pid =
        xcb_get_property(m_connection, 0, window, m_pid, XCB_ATOM_CARDINAL, 0, 1);
    const xcb_get_property_cookie_t type =
        xcb_get_property(m_connection, 0, window, m_windowType, XCB_ATOM_ATOM, 0, 32);
    const xcb_get_property_cookie_t leader =
        xcb_get_property(m_connection, 0, window, m_clientLeader, XCB_ATOM_WINDOW, 0, 1);
    const auto value = [this](xcb_get_property_cookie_t cookie) {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(m_connection, cookie, nullptr);
        std::optional<quint32> result;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            result = *static_cast<const quint32 *>(xcb_get_property_value(reply));
        free(reply);
        return result;
    };
    Owner owner;
    owner.pid = pid_t(value(pid).value_or(0));
    // A window that names no type counts as a normal one.
    owner.normal = value(type).value_or(m_typeNormal) == m_typeNormal;
    const xcb_window_t leaderWindow = value(leader).value_or(0);
    // Programs put the startup id on the window itself or on their group's leader.
    owner.startupId = text(window, m_startupId);
    if (owner.startupId.isEmpty() && leaderWindow != 0 && leaderWindow != window)
        owner.startupId = text(leaderWindow, m_startupId);
    return owner;
}

QByteArray X11WindowPlacer::text(xcb_window_t window, xcb_atom_t property) const
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
        nullptr);
    QByteArray result;
    if (reply && reply->format == 8)
        result = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                            xcb_get_property_value_length(reply));
    free(reply);
    return result;
}

QByteArray X11WindowPlacer::nextStartupId()
{
    // Without a click or key press of the user, no time can be vouched for.
    m_lastStartupId.clear();
    if (m_userTime->last() != 0)
        m_lastStartupId = QByteArrayLiteral("pellumo-") + QByteArray::number(getpid()) + '-' +
                          QByteArray::number(++m_starts) + "_TIME" +
                          QByteArray::number(m_userTime->last());
    return m_lastStartupId;
}

void X11WindowPlacer::watch(qint64 pid, const QString &, bool maximize)
{
    if (!connectOnce())
        return;
    // Windows there before the start cannot be its own; any that appeared since the last look
    // go to the starts awaited so far.
    findNewWindows();
    m_watches.push_back(
        {pid_t(pid), std::exchange(m_lastStartupId, {}), false, {}, maximize, launcherMonitor()});
    m_watches.back().age.start();
    if (!m_expiry.isActive())
        m_expiry.start();
    handleEvents(xcb_poll_for_queued_event);
}

void X11WindowPlacer::readEvents()
{
    handleEvents(xcb_poll_for_event);
}

void X11WindowPlacer::handleEvents(xcb_generic_event_t *(*next)(xcb_connection_t *))
{
    for (;;) {
        bool clientListChanged = false;
        while (xcb_generic_event_t *event = next(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                reinterpret_cast<xcb_property_notify_event_t *>(event)->atom == m_clientList)
                clientListChanged = true;
            free(event);
        }
        if (!clientListChanged || m_watches.empty())
            break;
        findNewWindows();
        // Events that came in while a reply was awaited wait in xcb's queue, where the socket
        // notifier never tells of them.
        next = xcb_poll_for_queued_event;
    }
    // A lost connection would keep the socket readable for ever.
    if (xcb_connection_has_error(m_connection))
        m_notifier->setEnabled(false);
}

void X11WindowPlacer::findNewWindows()
{
    const std::vector<xcb_window_t> windows = windowList(m_clientList, XCB_ATOM_WINDOW);
    for (const xcb_window_t window : windows) {
        if (m_known.contains(window) || m_watches.empty())
            continue;
        const auto match = matchingWatch(ownerOf(window));
        if (match == m_watches.end())
            continue;
        const Watch watch = *match;
        m_watches.erase(match);
        bringUp(window, watch);
    }
    // Windows closed since are forgotten, so that the list stays short.
    m_known = QSet<xcb_window_t>(windows.begin(), windows.end());
    if (m_watches.empty())
        m_expiry.stop();
}

std::vector<X11WindowPlacer::Watch>::iterator X11WindowPlacer::matchingWatch(const Owner &owner)
{
    // A window that bears the startup id handed to a start is that start's, whoever shows it, as
    // when the program passed its work on to one already running. Otherwise it is the program's
    // own window, or one of a process in its session, as when it was started through a shell.
    auto match = std::find_if(m_watches.begin(), m_watches.end(), [&](const Watch &w) {
        if (!owner.startupId.isEmpty())
            return owner.startupId == w.startupId;
        return !w.ended && owner.pid != 0 && (owner.pid == w.pid || getsid(owner.pid) == w.pid);
    });
    if (match != m_watches.end() || owner.pid != 0 || !owner.startupId.isEmpty() || !owner.normal)
        return match;
    // Whose a window is that names no process cannot be told: it is taken for the first new one
    // of a start only while that start still runs, and only when it is the one start that does.
    noteEnded();
    const auto running = [](const Watch &w) { return !w.ended; };
    if (std::count_if(m_watches.begin(), m_watches.end(), running) == 1)
        match = std::find_if(m_watches.begin(), m_watches.end(), running);
    return match;
}

void X11WindowPlacer::noteEnded()
{
    const std::optional<QSet<qint64>> sessions = runningSessions();
    for (Watch &w : m_watches)
        w.ended = sessions ? !sessions->contains(w.pid) : ::kill(w.pid, 0) != 0;
}

void X11WindowPlacer::bringUp(xcb_window_t window, const Watch &watch)
{
    constexpr quint32 Add = 1;
    constexpr quint32 FromApplication = 1;
    // The start is the user's own doing, as a click in a task bar or pager is.
    constexpr quint32 FromUserAction = 2;
    if (watch.maximize) {
        // A window is maximized on the monitor it is on, which the window manager may have
        // chosen by the pointer or by its own rule: it goes to the launcher's first.
        if (!watch.monitor.isEmpty())
            moveOnto(window, watch.monitor);
        sendToRoot(window, m_state, {Add, m_maximizedVert, m_maximizedHorz, FromApplication});
    }
    sendToRoot(window, m_activeWindow, {FromUserAction, m_userTime->last(), 0});
    xcb_flush(m_connection);
}

void X11WindowPlacer::moveOnto(xcb_window_t window, QRect monitor)
{
    // All requests first, then all replies: one round trip.
    const xcb_get_geometry_cookie_t size = xcb_get_geometry(m_connection, window);
    const xcb_translate_coordinates_cookie_t at =
        xcb_translate_coordinates(m_connection, window, m_root, 0, 0);
    xcb_get_geometry_reply_t *sizeReply = xcb_get_geometry_reply(m_connection, size, nullptr);
    xcb_translate_coordinates_reply_t *atReply =
        xcb_translate_coordinates_reply(m_connection, at, nullptr);
    QRect where;
    if (sizeReply && atReply)
        where = QRect(atReply->dst_x, atReply->dst_y, sizeReply->width, sizeReply->height);
    free(sizeReply);
    free(atReply);
    if (where.isEmpty() || monitor.contains(where.center()))
        return;
    // Its frame's top left corner onto the monitor's, at the size it has; the window manager
    // keeps it on the monitor.
    constexpr quint32 NorthWest = 1;
    constexpr quint32 WithX = 1u << 8, WithY = 1u << 9;
    constexpr quint32 FromPager = 2u << 12;
    sendToRoot(
        window, m_moveResize,
        {NorthWest | WithX | WithY | FromPager, quint32(monitor.x()), quint32(monitor.y()), 0, 0});
}

void X11WindowPlacer::sendToRoot(xcb_window_t window, xcb_atom_t type,
                                 std::initializer_list<quint32> data)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
}

void X11WindowPlacer::dropStale()
{
    // A start whose processes have all ended can show no window of its own any more; only its
    // startup id may still turn up, on a window of a program it handed its work to.
    noteEnded();
    std::erase_if(m_watches, [](const Watch &w) {
        return w.age.hasExpired(StartWatchLimitMs) || (w.ended && w.startupId.isEmpty());
    });
    if (m_watches.empty())
        m_expiry.stop();
}

} // namespace

std::unique_ptr<WindowPlacer> createX11WindowPlacer()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    return std::make_unique<X11WindowPlacer>();
}
