#include "windowactivator.h"

#include "singleinstance.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

class X11WindowActivator : public WindowActivator {
public:
    explicit X11WindowActivator(xcb_connection_t *connection)
        : m_connection(connection)
        , m_root(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root)
    {}

    void activate(QWidget *window, const StartupTokens &tokens) override;
    bool isInFront(const QWidget *window) const override;

private:
    void internAtoms() const;
    std::optional<xcb_window_t> activeWindow() const;
    void endStartup(xcb_window_t window, const QByteArray &startupId);
    void send(xcb_window_t window, xcb_atom_t type, quint8 format, const void *data);

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    // Asked for at the first activation, so that starting up does not wait for them.
    mutable xcb_atom_t m_activeWindow = XCB_ATOM_NONE, m_startupBegin = XCB_ATOM_NONE,
                       m_startupMore = XCB_ATOM_NONE;
};

// The X server time at which the user asked for the start, which a startup id carries at its
// end; 0, the server's "current time", where it carries none.
quint32 startTime(const QByteArray &startupId)
{
    static const QRegularExpression time(QStringLiteral("_TIME(\\d+)$"));
    const QRegularExpressionMatch match = time.match(QString::fromLatin1(startupId));
    return match.hasMatch() ? match.captured(1).toUInt() : 0;
}

void X11WindowActivator::activate(QWidget *window, const StartupTokens &tokens)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    internAtoms();
    const auto id = xcb_window_t(window->winId());
    // Whoever started the second program waits for it to say that its start is complete.
    if (!tokens.startupId.isEmpty())
        endStartup(id, tokens.startupId);
    // Starting the program again is the user's own request, as a click in a task bar is, so
    // the window manager's focus-stealing prevention lets the window come forward.
    constexpr quint32 FromUserAction = 2;
    const quint32 data[5] = {FromUserAction, startTime(tokens.startupId), 0, 0, 0};
    send(id, m_activeWindow, 32, data);
    xcb_flush(m_connection);
}

bool X11WindowActivator::isInFront(const QWidget *window) const
{
    if (!window->isVisible() || window->isMinimized())
        return false;
    // Qt learns that the focus moved only when the window manager's events reach it, which may
    // be after a key pressed right then asks: the window manager's own word is asked instead.
    const std::optional<xcb_window_t> active = activeWindow();
    if (!active)
        return WindowActivator::isInFront(window);
    return *active == xcb_window_t(window->winId());
}

std::optional<xcb_window_t> X11WindowActivator::activeWindow() const
{
    internAtoms();
    if (m_activeWindow == XCB_ATOM_NONE)
        return std::nullopt;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, m_root, m_activeWindow, XCB_ATOM_WINDOW, 0, 1), nullptr);
    std::optional<xcb_window_t> active;
    // A window manager that keeps no active window sets no such property.
    if (reply && reply->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(reply) == 4)
        std::memcpy(&active.emplace(), xcb_get_property_value(reply), 4);
    free(reply);
    return active;
}

void X11WindowActivator::internAtoms() const
{
    if (m_activeWindow != XCB_ATOM_NONE)
        return;
    const std::pair<xcb_atom_t *, const char *> atoms[] = {
        {&m_activeWindow, "_NET_ACTIVE_WINDOW"},
        {&m_startupBegin, "_NET_STARTUP_INFO_BEGIN"},
        {&m_startupMore, "_NET_STARTUP_INFO"},
    };
    xcb_intern_atom_cookie_t cookies[std::size(atoms)];
    for (size_t i = 0; i < std::size(atoms); ++i)
        cookies[i] =
            xcb_intern_atom(m_connection, 0, uint16_t(qstrlen(atoms[i].second)), atoms[i].second);
    for (size_t i = 0; i < std::size(atoms); ++i) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(m_connection, cookies[i], nullptr);
        *atoms[i].first = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
    }
}

void X11WindowActivator::endStartup(xcb_window_t window, const QByteArray &startupId)
{
    // The message travels in pieces of 20 bytes, the first marked as the beginning; the
    // closing nul byte marks its end.
    QByteArray id = startupId;
    id.replace('\\', "\\\\").replace('"', "\\\"");
    const QByteArray message = "remove: ID=\"" + id + "\"" + '\0';
    constexpr qsizetype Piece = 20;
    for (qsizetype at = 0; at < message.size(); at += Piece) {
        char data[Piece] = {};
        std::memcpy(data, message.constData() + at, std::min(Piece, message.size() - at));
        send(window, at == 0 ? m_startupBegin : m_startupMore, 8, data);
    }
}

void X11WindowActivator::send(xcb_window_t window, xcb_atom_t type, quint8 format, const void *data)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = format;
    message.window = window;
    message.type = type;
    std::memcpy(message.data.data8, data, sizeof message.data.data8);
    // Startup messages go to whoever watches the root's properties, window manager requests
    // to whoever redirects its children.
    const quint32 mask =
        format == 8 ? XCB_EVENT_MASK_PROPERTY_CHANGE
                    : XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_send_event(m_connection, 0, m_root, mask, reinterpret_cast<const char *>(&message));
}

} // namespace

std::unique_ptr<WindowActivator> createX11WindowActivator()
{
    // A platform may offer the X11 interface without a connection behind it, as the offscreen
    // one does when there is no display.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (connection && xcb_connection_has_error(connection) == 0 &&
        xcb_setup_roots_iterator(xcb_get_setup(connection)).rem > 0)
        return std::make_unique<X11WindowActivator>(connection);
    return nullptr;
}
