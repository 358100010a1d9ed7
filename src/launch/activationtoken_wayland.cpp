#include "activationtoken.h"
#include "waylandclient.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <map>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xdg-activation-v1-client.h>

namespace {

// The id of the launcher's desktop file, by which the compositor knows who asks.
constexpr char DesktopId[] = "org.pellumo.Pellumo";

// Tokens asked for on the launcher's own connection, since they name its surface and an input
// serial it received. Its objects live on a queue of their own, which the toolkit never
// dispatches: this class does, whenever it needs what has come in.
class WaylandActivationTokenSource : public QObject,
                                     public ActivationTokenSource,
                                     public WaylandEvents {
public:
    static std::unique_ptr<WaylandActivationTokenSource> create();
    ~WaylandActivationTokenSource() override;

    void request(Done done) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WaylandActivationTokenSource(wl_display *display);
    void waylandEvent(wl_proxy *object, const char *name, const wl_argument *arguments) override;
    void pump();

    wl_display *m_display;
    wl_event_queue *m_queue;
    wl_display *m_wrapper;
    wl_registry *m_registry;
    xdg_activation_v1 *m_activation = nullptr;
    wl_seat *m_seat = nullptr;
    wl_pointer *m_pointer = nullptr;
    wl_keyboard *m_keyboard = nullptr;
    // The serial of the user's last button or key press. The toolkit's own is that of the last
    // event of any kind, often a release, which some compositors do not accept.
    quint32 m_pressSerial = 0;
    bool m_pressed = false;
    std::map<wl_proxy *, Done> m_pending;
    QTimer m_poll;
};

std::unique_ptr<WaylandActivationTokenSource> WaylandActivationTokenSource::create()
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    auto *display =
        native ? static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display"))
               : nullptr;
    if (!display)
        return nullptr;
    std::unique_ptr<WaylandActivationTokenSource> source(new WaylandActivationTokenSource(display));
    // The globals, then the seat's devices.
    wl_display_roundtrip_queue(display, source->m_queue);
    wl_display_roundtrip_queue(display, source->m_queue);
    if (!source->m_activation)
        return nullptr;
    return source;
}

WaylandActivationTokenSource::WaylandActivationTokenSource(wl_display *display)
    : m_display(display)
    , m_queue(wl_display_create_queue(display))
    , m_wrapper(static_cast<wl_display *>(wl_proxy_create_wrapper(display)))
{
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(m_wrapper), m_queue);
    m_registry = wl_display_get_registry(m_wrapper);
    listen(m_registry, this);
    qApp->installEventFilter(this);
    m_poll.setInterval(2);
    connect(&m_poll, &QTimer::timeout, this, &WaylandActivationTokenSource::pump);
}

WaylandActivationTokenSource::~WaylandActivationTokenSource()
{
    // Without the application its connection has gone already, and everything with it.
    if (!QCoreApplication::instance())
        return;
    for (const auto &pending : m_pending)
        wl_proxy_destroy(pending.first);
    for (wl_proxy *object :
         {reinterpret_cast<wl_proxy *>(m_pointer), reinterpret_cast<wl_proxy *>(m_keyboard),
          reinterpret_cast<wl_proxy *>(m_seat), reinterpret_cast<wl_proxy *>(m_activation),
          reinterpret_cast<wl_proxy *>(m_registry)})
        if (object)
            wl_proxy_destroy(object);
    wl_proxy_wrapper_destroy(m_wrapper);
    wl_display_flush(m_display);
    wl_event_queue_destroy(m_queue);
}

bool WaylandActivationTokenSource::eventFilter(QObject *watched, QEvent *event)
{
    // Take in the presses as they come, so that the queue never grows.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::MouseMove:
    case QEvent::Enter:
        pump();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void WaylandActivationTokenSource::pump()
{
    // The toolkit's own reader takes in what arrives, but not while its thread is busy.
    if (wl_display_prepare_read_queue(m_display, m_queue) == 0) {
        wl_display_flush(m_display);
        pollfd socket{wl_display_get_fd(m_display), POLLIN, 0};
        if (poll(&socket, 1, 0) > 0)
            wl_display_read_events(m_display);
        else
            wl_display_cancel_read(m_display);
    }
    wl_display_dispatch_queue_pending(m_display, m_queue);
    if (m_pending.empty())
        m_poll.stop();
}

void WaylandActivationTokenSource::request(Done done)
{
    pump();
    xdg_activation_token_v1 *token = xdg_activation_v1_get_activation_token(m_activation);
    listen(token, this);
    if (m_pressed && m_seat)
        xdg_activation_token_v1_set_serial(token, m_pressSerial, m_seat);
    if (QWindow *window = QGuiApplication::focusWindow()) {
        if (auto *surface = static_cast<wl_surface *>(
                QGuiApplication::platformNativeInterface()->nativeResourceForWindow("surface",
                                                                                    window)))
            xdg_activation_token_v1_set_surface(token, surface);
    }
    xdg_activation_token_v1_set_app_id(token, DesktopId);
    xdg_activation_token_v1_commit(token);
    wl_display_flush(m_display);
    m_pending.emplace(reinterpret_cast<wl_proxy *>(token), std::move(done));
    m_poll.start();
}

void WaylandActivationTokenSource::waylandEvent(wl_proxy *object, const char *name,
                                                const wl_argument *arguments)
{
    const auto is = [name](const char *event) { return qstrcmp(name, event) == 0; };
    if (object == reinterpret_cast<wl_proxy *>(m_registry)) {
        if (!is("global"))
            return;
        const QByteArray interface = arguments[1].s;
        if (interface == xdg_activation_v1_interface.name && !m_activation) {
            m_activation = static_cast<xdg_activation_v1 *>(
                wl_registry_bind(m_registry, arguments[0].u, &xdg_activation_v1_interface, 1));
        } else if (interface == wl_seat_interface.name && !m_seat) {
            m_seat = static_cast<wl_seat *>(wl_registry_bind(
                m_registry, arguments[0].u, &wl_seat_interface, std::min(arguments[2].u, 5u)));
            listen(m_seat, this);
        }
    } else if (object == reinterpret_cast<wl_proxy *>(m_seat)) {
        if (!is("capabilities"))
            return;
        const quint32 capabilities = arguments[0].u;
        if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !m_pointer) {
            m_pointer = wl_seat_get_pointer(m_seat);
            listen(m_pointer, this);
        }
        if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !m_keyboard) {
            m_keyboard = wl_seat_get_keyboard(m_seat);
            listen(m_keyboard, this);
        }
    } else if (object == reinterpret_cast<wl_proxy *>(m_pointer)) {
        if (is("button") && arguments[3].u == WL_POINTER_BUTTON_STATE_PRESSED) {
            m_pressSerial = arguments[0].u;
            m_pressed = true;
        }
    } else if (object == reinterpret_cast<wl_proxy *>(m_keyboard)) {
        if (is("key") && arguments[3].u == WL_KEYBOARD_KEY_STATE_PRESSED) {
            m_pressSerial = arguments[0].u;
            m_pressed = true;
        } else if (is("keymap")) {
            // The toolkit reads the keymap through its own keyboard; this copy is not needed.
            ::close(arguments[1].h);
        }
    } else if (const auto pending = m_pending.find(object); pending != m_pending.end()) {
        if (!is("done"))
            return;
        const Done done = std::move(pending->second);
        m_pending.erase(pending);
        xdg_activation_token_v1_destroy(reinterpret_cast<xdg_activation_token_v1 *>(object));
        done(QByteArray(arguments[0].s));
    }
}

} // namespace

std::unique_ptr<ActivationTokenSource> createActivationTokenSource()
{
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return nullptr;
    return WaylandActivationTokenSource::create();
}
