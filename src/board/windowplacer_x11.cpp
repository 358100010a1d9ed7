/*
 * Finds the first window a just started program shows on X11, and asks the window manager to
 * maximize it and make it active. watch() notes the process and which windows exist already; from
 * then on a changed window list wakes readEvents() through the connection's socket,
 * findNewWindows() pairs new windows with the waiting starts, and bringUp() sends the requests.
 * The time of the user's latest input, gathered by an application-wide event filter, goes both
 * into startup ids and into the request for activation. A timer gives up on starts that show
 * nothing in time.
 */
#include "windowplacer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QInputEvent>
#include <QObject>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <unistd.h>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

namespace {

// A started program that has shown no window yet is given up on after this long.
constexpr int WatchLimitMs = 10000;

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
            // X server times are 32-bit milliseconds and wrap after some 49 days, so the cut to 32
            // bits matches what the server itself counts.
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

class X11WindowPlacer : public QObject, public WindowPlacer {
public:
    X11WindowPlacer();
    ~X11WindowPlacer() override
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    QByteArray nextStartupId() override;
    void watch(qint64 pid, const QString &program) override;

private:
    struct Watch {
        pid_t pid;
        QElapsedTimer age;
    };

    bool connectOnce();
    std::vector<xcb_window_t> windowList(xcb_atom_t property, xcb_atom_t type) const;
    quint32 cardinal(xcb_window_t window, xcb_atom_t property) const;
    bool isNormal(xcb_window_t window) const;
    void readEvents();
    void findNewWindows();
    void bringUp(xcb_window_t window);
    void sendToRoot(xcb_window_t window, xcb_atom_t type, std::initializer_list<quint32> data);
    void dropExpired();

    xcb_connection_t *m_connection = nullptr;
    // Set by the first try whether it succeeds or not, so a server that refused is not asked again
    // at each launch.
    bool m_connectTried = false;
    xcb_window_t m_root = 0;
    xcb_atom_t m_clientList = 0, m_pid = 0, m_state = 0, m_maximizedVert = 0, m_maximizedHorz = 0,
               m_activeWindow = 0, m_windowType = 0, m_typeNormal = 0;
    UserTime *m_userTime;
    std::vector<Watch> m_watches;
    QSet<xcb_window_t> m_known;
    QTimer m_expiry;
    quint64 m_starts = 0;
};

X11WindowPlacer::X11WindowPlacer()
    : m_userTime(new UserTime(this))
{
    // Needs the application object to exist already. The filter is a child of the placer and is
    // deleted with it.
    qApp->installEventFilter(m_userTime);
    m_expiry.setInterval(1000);
    connect(&m_expiry, &QTimer::timeout, this, &X11WindowPlacer::dropExpired);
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
    };
    // All requests first, then all replies: one round trip to the server.
    std::vector<xcb_intern_atom_cookie_t> cookies;
    // The 0 has the server create a name it does not know yet, so that the atoms are valid even
    // when no window manager has used them so far.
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
    auto *notifier =
        new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &X11WindowPlacer::readEvents);
    return true;
}

std::vector<xcb_window_t> X11WindowPlacer::windowList(xcb_atom_t property, xcb_atom_t type) const
{
    std::vector<xcb_window_t> result;
    // The length asked for is counted in 4-byte units, so up to 65536 windows are fetched; the
    // reply's length is in bytes, so 12 bytes make 3 windows. A failed request or a missing
    // property gives an empty list.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, m_root, property, type, 0, 65536), nullptr);
    if (reply && reply->format == 32) {
        const auto *values = static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
        result.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return result;
}

quint32 X11WindowPlacer::cardinal(xcb_window_t window, xcb_atom_t property) const
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 1),
        nullptr);
    quint32 value = 0;
    // 0 stands for a property that is absent or of another form; findNewWindows() reads it as a
    // window that names no process.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const quint32 *>(xcb_get_property_value(reply));
    free(reply);
    return value;
}

bool X11WindowPlacer::isNormal(xcb_window_t window) const
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, m_windowType, XCB_ATOM_ATOM, 0, 32),
        nullptr);
    // A window that names no type counts as a normal one.
    bool normal = true;
    // Of several types the first decides, as programs list them in order of preference.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        normal = *static_cast<const xcb_atom_t *>(xcb_get_property_value(reply)) == m_typeNormal;
    free(reply);
    return normal;
}

QByteArray X11WindowPlacer::nextStartupId()
{
    // Without a click or key press of the user, no time can be vouched for.
    if (m_userTime->last() == 0)
        return {};
    // For process 1234, its second id and input at 567000 this gives pellumo-1234-2_TIME567000;
    // the part after _TIME is where startup notification looks for the time of the user's action.
    return QByteArrayLiteral("pellumo-") + QByteArray::number(getpid()) + '-' +
           QByteArray::number(++m_starts) + "_TIME" + QByteArray::number(m_userTime->last());
}

void X11WindowPlacer::watch(qint64 pid, const QString &)
{
    if (!connectOnce())
        return;
    if (m_watches.empty()) {
        // Only windows that appear from now on can be the started program's.
        const std::vector<xcb_window_t> current = windowList(m_clientList, XCB_ATOM_WINDOW);
        // Taken just for the first of several waiting starts: a new snapshot at a later one could
        // swallow a window of an earlier start whose change has not been read yet.
        m_known = QSet<xcb_window_t>(current.begin(), current.end());
        m_expiry.start();
    }
    m_watches.push_back({pid_t(pid), {}});
    m_watches.back().age.start();
}

void X11WindowPlacer::readEvents()
{
    bool clientListChanged = false;
    // Drains the queue first, so that a burst of changes costs a single read of the window list.
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<xcb_property_notify_event_t *>(event)->atom == m_clientList)
            clientListChanged = true;
        free(event);
    }
    if (clientListChanged && !m_watches.empty())
        findNewWindows();
}

void X11WindowPlacer::findNewWindows()
{
    for (const xcb_window_t window : windowList(m_clientList, XCB_ATOM_WINDOW)) {
        if (m_known.contains(window))
            continue;
        // Marked before matching, so a window is judged once, when it first appears in the list.
        m_known.insert(window);
        const pid_t windowPid = pid_t(cardinal(window, m_pid));
        // The program's own window; or one of a process in its session, as when it was started
        // through a shell; or, for a window that names no process, the first normal one while a
        // single start is awaited.
        auto match = std::find_if(m_watches.begin(), m_watches.end(), [&](const Watch &w) {
            // With 500 watched, a window of process 503 matches when getsid(503) is 500, which
            // takes a watched process that leads its own session.
            return windowPid != 0 && (windowPid == w.pid || getsid(windowPid) == w.pid);
        });
        if (match == m_watches.end() && windowPid == 0 && m_watches.size() == 1 && isNormal(window))
            match = m_watches.begin();
        if (match == m_watches.end())
            continue;
        // One start brings up one window: later windows of the same program stay as they are,
        // unless another waiting start matches them.
        m_watches.erase(match);
        bringUp(window);
    }
    if (m_watches.empty())
        m_expiry.stop();
}

void X11WindowPlacer::bringUp(xcb_window_t window)
{
    constexpr quint32 Add = 1;
    constexpr quint32 FromApplication = 1;
    // The start is the user's own doing, as a click in a task bar or pager is.
    constexpr quint32 FromUserAction = 2;
    // The state of a window on screen belongs to the window manager, which is asked by message
    // instead of the property being written.
    sendToRoot(window, m_state, {Add, m_maximizedVert, m_maximizedHorz, FromApplication});
    sendToRoot(window, m_activeWindow, {FromUserAction, m_userTime->last(), 0});
    xcb_flush(m_connection);
}

void X11WindowPlacer::sendToRoot(xcb_window_t window, xcb_atom_t type,
                                 std::initializer_list<quint32> data)
{
    // Zeroed, so that data words not given are sent as 0; the message holds five, which data must
    // not exceed.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    // Sent to the root with these masks, the event reaches the window manager, which selects
    // substructure redirection there.
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
}

void X11WindowPlacer::dropExpired()
{
    // Run once a second, so a start is dropped between 10 and about 11 seconds after it was made.
    std::erase_if(m_watches, [](const Watch &w) { return w.age.hasExpired(WatchLimitMs); });
    if (m_watches.empty())
        m_expiry.stop();
}

} // namespace

// Without a display name there is nothing to connect to, so no placer is made. With one, the
// connection itself still waits for the first watch().
std::unique_ptr<WindowPlacer> createX11WindowPlacer()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    return std::make_unique<X11WindowPlacer>();
}
