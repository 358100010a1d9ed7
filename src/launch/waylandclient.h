#pragma once

#include <QObject>

#include <memory>
#include <vector>

union wl_argument;
struct wl_display;
struct wl_interface;
struct wl_proxy;

/// Receives the events of Wayland objects by name, so that no listener table of every event of an
/// interface needs to be written out.
class WaylandEvents {
public:
    virtual ~WaylandEvents() = default;
    /// Called with each event of object; arguments as the protocol describes them.
    virtual void waylandEvent(wl_proxy *object, const char *name, const wl_argument *arguments) = 0;
};

/// Sends every event of object to receiver.
void listen(void *object, WaylandEvents *receiver);

/// A connection of our own to the compositor, read whenever it has something to say.
class WaylandClient : public QObject {
public:
    struct Global {
        quint32 name;
        QByteArray interface;
        quint32 version;
    };

    /// Connects to the compositor of WAYLAND_DISPLAY and learns what it offers; null without one.
    static std::unique_ptr<WaylandClient> connectToCompositor();
    ~WaylandClient() override;

    /// The first global of that interface, or null.
    const Global *global(const char *interface) const;
    /// Binds global at no more than version.
    void *bind(const Global &global, const wl_interface *interface, quint32 version);
    /// Waits until the compositor has answered every request so far.
    void roundtrip();
    void flush();

private:
    WaylandClient(wl_display *display);
    void read();

    wl_display *m_display;
    wl_proxy *m_registry = nullptr;
    std::vector<Global> m_globals;
    std::unique_ptr<WaylandEvents> m_registryEvents;
};

class WindowPlacer;
class WindowRaiser;

/// The placer through KDE's window-management protocol, offered as global by client.
std::unique_ptr<WindowPlacer> createPlasmaWindowPlacer(std::unique_ptr<WaylandClient> client,
                                                       WaylandClient::Global global);
/// The placer through the foreign-toplevel protocol of wlroots compositors.
std::unique_ptr<WindowPlacer> createWlrWindowPlacer(std::unique_ptr<WaylandClient> client,
                                                    WaylandClient::Global global);

/// The raiser of the program's own window through KDE's window-management protocol.
std::unique_ptr<WindowRaiser> createPlasmaWindowRaiser(std::unique_ptr<WaylandClient> client,
                                                       WaylandClient::Global global);
/// The raiser of the program's own window through the foreign-toplevel protocol.
std::unique_ptr<WindowRaiser> createWlrWindowRaiser(std::unique_ptr<WaylandClient> client,
                                                    WaylandClient::Global global);
