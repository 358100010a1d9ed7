/*
 * Opens a private Wayland connection, gathers the compositor's globals and hands protocol events
 * to receivers by name. Connecting installs the registry's receiver and then makes a roundtrip, so
 * globals can be looked up and bound at once. Afterwards a socket notifier on the Qt event loop
 * drives reading, and events reach their receivers through the one dispatcher that listen()
 * installs.
 */
#include "waylandclient.h"

#include <QSocketNotifier>

#include <wayland-client.h>

namespace {

// libwayland passes back as receiver the pointer that listen() registered, hence the cast.
int dispatchByName(const void *receiver, void *object, uint32_t, const wl_message *message,
                   wl_argument *arguments)
{
    static_cast<WaylandEvents *>(const_cast<void *>(receiver))
        ->waylandEvent(static_cast<wl_proxy *>(object), message->name, arguments);
    return 0;
}

// The registry's announcements, kept as they come.
class Registry : public WaylandEvents {
public:
    explicit Registry(std::vector<WaylandClient::Global> &globals)
        : m_globals(globals)
    {}
    void waylandEvent(wl_proxy *, const char *name, const wl_argument *arguments) override
    {
        if (qstrcmp(name, "global") == 0)
            m_globals.push_back({arguments[0].u, arguments[1].s, arguments[2].u});
        else if (qstrcmp(name, "global_remove") == 0)
            std::erase_if(m_globals, [&](const auto &g) { return g.name == arguments[0].u; });
    }

private:
    std::vector<WaylandClient::Global> &m_globals;
};

} // namespace

// The receiver is not owned and must outlive the object's last dispatched event.
void listen(void *object, WaylandEvents *receiver)
{
    wl_proxy_add_dispatcher(static_cast<wl_proxy *>(object), dispatchByName, receiver, nullptr);
}

std::unique_ptr<WaylandClient> WaylandClient::connectToCompositor()
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return nullptr;
    std::unique_ptr<WaylandClient> client(new WaylandClient(display));
    // Without this wait m_globals would still be empty when the caller looks for an interface.
    client->roundtrip();
    return client;
}

WaylandClient::WaylandClient(wl_display *display)
    : m_display(display)
{
    m_registry = reinterpret_cast<wl_proxy *>(wl_display_get_registry(m_display));
    m_registryEvents = std::make_unique<Registry>(m_globals);
    listen(m_registry, m_registryEvents.get());
    auto *notifier = new QSocketNotifier(wl_display_get_fd(m_display), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &WaylandClient::read);
}

WaylandClient::~WaylandClient()
{
    wl_proxy_destroy(m_registry);
    wl_display_disconnect(m_display);
}

// The result points into m_globals, which later registry events may change, so copy it to keep it.
const WaylandClient::Global *WaylandClient::global(const char *interface) const
{
    for (const Global &g : m_globals)
        if (g.interface == interface)
            return &g;
    return nullptr;
}

void *WaylandClient::bind(const Global &global, const wl_interface *interface, quint32 version)
{
    // Asking for 16 where 14 is offered binds 14; a version above the offered one is a protocol
    // error.
    return wl_registry_bind(reinterpret_cast<wl_registry *>(m_registry), global.name, interface,
                            std::min(version, global.version));
}

void WaylandClient::roundtrip()
{
    wl_display_roundtrip(m_display);
}

void WaylandClient::flush()
{
    wl_display_flush(m_display);
}

void WaylandClient::read()
{
    // The notifier says there is something to read, so this does not block.
    while (wl_display_prepare_read(m_display) != 0)
        wl_display_dispatch_pending(m_display);
    // Sends requests still buffered before reading.
    wl_display_flush(m_display);
    if (wl_display_read_events(m_display) != 0) {
        // The compositor went away: nothing more will come.
        if (auto *notifier = findChild<QSocketNotifier *>())
            notifier->setEnabled(false);
        return;
    }
    // Reading only queues the events; this runs their receivers, whose new requests the flush
    // below sends.
    wl_display_dispatch_pending(m_display);
    wl_display_flush(m_display);
}
