#include "waylandclient.h"
#include "windowraiser.h"

#include <QPointer>
#include <QWindow>

#include <map>
#include <unistd.h>

#include <plasma-window-management-client.h>
#include <wayland-client.h>

namespace {

// KDE's window management tells each window's process: this program's own windows are those of
// its process, told apart by their titles. KWin restores a minimized window through it too, so
// the window can go down as a minimized one and come back.
class PlasmaWindowRaiser : public WindowRaiser, public WaylandEvents {
public:
    PlasmaWindowRaiser(std::unique_ptr<WaylandClient> client, WaylandClient::Global global);
    ~PlasmaWindowRaiser() override;

    bool restoresMinimized() const override { return true; }
    void raise(QWindow *window) override;
    std::optional<bool> isActive(const QWindow *window) const override;
    void catchUp() override { m_client->roundtrip(); }

private:
    struct Known {
        // Whether its process is this one: told once, right after it is announced.
        bool own = false;
        QString title;
        quint64 announced = 0;
        bool active = false;
    };

    void waylandEvent(wl_proxy *object, const char *name, const wl_argument *arguments) override;
    void announce(org_kde_plasma_window *window);
    void forget(wl_proxy *window);
    // The own window that window is, or null while it is not known.
    wl_proxy *ownWindow(const QWindow *window) const;
    // Raises the own window that the window asked for is, once it is known.
    void raiseWanted();

    std::unique_ptr<WaylandClient> m_client;
    org_kde_plasma_window_management *m_management;
    quint32 m_version;
    std::map<wl_proxy *, Known> m_windows;
    quint64 m_announced = 0;
    QPointer<QWindow> m_wanted;
};

PlasmaWindowRaiser::PlasmaWindowRaiser(std::unique_ptr<WaylandClient> client,
                                       WaylandClient::Global global)
    : m_client(std::move(client))
    , m_management(static_cast<org_kde_plasma_window_management *>(
          m_client->bind(global, &org_kde_plasma_window_management_interface, 16)))
    , m_version(std::min(global.version, 16u))
{
    listen(m_management, this);
    m_client->flush();
}

PlasmaWindowRaiser::~PlasmaWindowRaiser()
{
    for (const auto &window : m_windows)
        org_kde_plasma_window_destroy(reinterpret_cast<org_kde_plasma_window *>(window.first));
    org_kde_plasma_window_management_destroy(m_management);
    m_client->flush();
}

void PlasmaWindowRaiser::raise(QWindow *window)
{
    m_wanted = window;
    raiseWanted();
}

void PlasmaWindowRaiser::announce(org_kde_plasma_window *window)
{
    listen(window, this);
    m_windows.emplace(reinterpret_cast<wl_proxy *>(window), Known{false, {}, ++m_announced, false});
    m_client->flush();
}

void PlasmaWindowRaiser::waylandEvent(wl_proxy *object, const char *name,
                                      const wl_argument *arguments)
{
    const auto is = [name](const char *event) { return qstrcmp(name, event) == 0; };
    if (object == reinterpret_cast<wl_proxy *>(m_management)) {
        // Newer versions announce each window twice, the second time with its lasting id.
        if (m_version >= 13 && is("window_with_uuid"))
            announce(
                org_kde_plasma_window_management_get_window_by_uuid(m_management, arguments[1].s));
        else if (m_version < 13 && is("window"))
            announce(org_kde_plasma_window_management_get_window(m_management, arguments[0].u));
        return;
    }
    const auto known = m_windows.find(object);
    if (known == m_windows.end())
        return;
    if (is("pid_changed")) {
        // Other programs' windows are of no interest.
        if (arguments[0].u != quint32(getpid())) {
            forget(object);
            return;
        }
        known->second.own = true;
        raiseWanted();
    } else if (is("title_changed")) {
        known->second.title = QString::fromUtf8(arguments[0].s);
        raiseWanted();
    } else if (is("state_changed")) {
        known->second.active =
            (arguments[0].u & ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE) != 0;
    } else if (is("unmapped")) {
        forget(object);
    }
}

void PlasmaWindowRaiser::forget(wl_proxy *window)
{
    m_windows.erase(window);
    org_kde_plasma_window_destroy(reinterpret_cast<org_kde_plasma_window *>(window));
    m_client->flush();
}

std::optional<bool> PlasmaWindowRaiser::isActive(const QWindow *window) const
{
    const wl_proxy *own = ownWindow(window);
    if (!own)
        return std::nullopt;
    return m_windows.at(const_cast<wl_proxy *>(own)).active;
}

wl_proxy *PlasmaWindowRaiser::ownWindow(const QWindow *window) const
{
    // A dialog of the program's own is a window of its process too: the one whose title begins
    // with the window's is the one (the compositor may add the program's name), and the latest
    // of them where titles are alike.
    wl_proxy *found = nullptr;
    quint64 latest = 0;
    for (const auto &[proxy, known] : m_windows) {
        if (known.own && known.title.startsWith(window->title().trimmed()) &&
            known.announced > latest) {
            found = proxy;
            latest = known.announced;
        }
    }
    return found;
}

void PlasmaWindowRaiser::raiseWanted()
{
    if (!m_wanted)
        return;
    wl_proxy *found = ownWindow(m_wanted);
    if (!found)
        return;
    m_wanted.clear();
    const quint32 flags = ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE |
                          ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_MINIMIZED;
    org_kde_plasma_window_set_state(reinterpret_cast<org_kde_plasma_window *>(found), flags,
                                    ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE);
    m_client->flush();
}

} // namespace

std::unique_ptr<WindowRaiser> createPlasmaWindowRaiser(std::unique_ptr<WaylandClient> client,
                                                       WaylandClient::Global global)
{
    return std::make_unique<PlasmaWindowRaiser>(std::move(client), global);
}
