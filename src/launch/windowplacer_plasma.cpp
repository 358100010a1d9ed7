#include "startwatch.h"
#include "waylandclient.h"
#include "windowplacer.h"

#include <QTimer>

#include <map>

#include <plasma-window-management-client.h>
#include <wayland-client.h>

namespace {

// KDE's window management tells each window's process, so a window is known as the started
// program's own by its process or session, as on X11. KWin offers it only to programs whose
// desktop file asks for it. The window is maximized and activated only once it is mapped: asked
// earlier, KWin marks a Qt window maximized while the window keeps drawing at its first size.
class PlasmaWindowPlacer : public QObject, public WindowPlacer, public WaylandEvents {
public:
    PlasmaWindowPlacer(std::unique_ptr<WaylandClient> client, WaylandClient::Global global);
    ~PlasmaWindowPlacer() override;

    QByteArray nextStartupId() override { return {}; }
    void watch(qint64 pid, const QString &program, bool maximize) override;

private:
    void waylandEvent(wl_proxy *object, const char *name, const wl_argument *arguments) override;
    // What is known of a window announced while a start is awaited.
    struct Seen {
        // Its first geometry, which comes once it is mapped, has been told.
        bool geometry = false;
        // Its process is that of a start; it is placed once mapped.
        bool ours = false;
        // That start wants it maximized.
        bool maximize = true;
    };

    void ask(org_kde_plasma_window *window);
    void place(wl_proxy *window, bool maximize);
    void forget(wl_proxy *window);
    // Lets go of the windows that can no longer be a start's: all of them with everything.
    void forgetWindows(bool everything = false);
    void dropEnded();

    std::unique_ptr<WaylandClient> m_client;
    org_kde_plasma_window_management *m_management;
    quint32 m_version;
    std::vector<WatchedStart> m_starts;
    // Windows announced while a start is awaited, until they are placed or no start is left.
    std::map<wl_proxy *, Seen> m_windows;
    QTimer m_expiry;
};

PlasmaWindowPlacer::PlasmaWindowPlacer(std::unique_ptr<WaylandClient> client,
                                       WaylandClient::Global global)
    : m_client(std::move(client))
    , m_management(static_cast<org_kde_plasma_window_management *>(
          m_client->bind(global, &org_kde_plasma_window_management_interface, 16)))
    , m_version(std::min(global.version, 16u))
{
    listen(m_management, this);
    m_client->flush();
    m_expiry.setInterval(1000);
    connect(&m_expiry, &QTimer::timeout, this, &PlasmaWindowPlacer::dropEnded);
}

PlasmaWindowPlacer::~PlasmaWindowPlacer()
{
    forgetWindows(true);
    org_kde_plasma_window_management_destroy(m_management);
}

void PlasmaWindowPlacer::watch(qint64 pid, const QString &, bool maximize)
{
    m_starts.push_back({pid, {}, 0, {}, maximize});
    m_starts.back().age.start();
    m_expiry.start();
}

void PlasmaWindowPlacer::ask(org_kde_plasma_window *window)
{
    listen(window, this);
    m_windows.emplace(reinterpret_cast<wl_proxy *>(window), Seen{});
    m_client->flush();
}

void PlasmaWindowPlacer::waylandEvent(wl_proxy *object, const char *name,
                                      const wl_argument *arguments)
{
    const auto is = [name](const char *event) { return qstrcmp(name, event) == 0; };
    if (object == reinterpret_cast<wl_proxy *>(m_management)) {
        // Windows that appear while nothing is awaited are none of ours.
        if (m_starts.empty())
            return;
        // Newer versions announce each window twice, the second time with its lasting id.
        if (m_version >= 13 && is("window_with_uuid"))
            ask(org_kde_plasma_window_management_get_window_by_uuid(m_management, arguments[1].s));
        else if (m_version < 13 && is("window"))
            ask(org_kde_plasma_window_management_get_window(m_management, arguments[0].u));
        return;
    }
    const auto window = m_windows.find(object);
    if (window == m_windows.end())
        return;
    Seen &seen = window->second;
    if (is("pid_changed")) {
        const int start = startOfProcess(m_starts, arguments[0].u);
        if (start < 0 || seen.ours)
            return;
        seen.maximize = m_starts[size_t(start)].maximize;
        m_starts.erase(m_starts.begin() + start);
        seen.ours = true;
    } else if (is("geometry")) {
        // A window that is not mapped yet has no size.
        const bool first = !seen.geometry && arguments[2].u > 0 && arguments[3].u > 0;
        seen.geometry = seen.geometry || first;
        if (seen.ours && first)
            place(object, seen.maximize);
    } else if (is("state_changed")) {
        // Where the geometry came before the process was known.
        if (seen.ours && seen.geometry)
            place(object, seen.maximize);
    } else if (is("unmapped")) {
        forget(object);
    }
}

void PlasmaWindowPlacer::place(wl_proxy *window, bool maximize)
{
    const quint32 state =
        ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE |
        (maximize ? quint32(ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_MAXIMIZED) : 0u);
    org_kde_plasma_window_set_state(reinterpret_cast<org_kde_plasma_window *>(window), state,
                                    state);
    forget(window);
}

void PlasmaWindowPlacer::forget(wl_proxy *window)
{
    m_windows.erase(window);
    org_kde_plasma_window_destroy(reinterpret_cast<org_kde_plasma_window *>(window));
    m_client->flush();
    forgetWindows();
}

void PlasmaWindowPlacer::forgetWindows(bool everything)
{
    if (!everything && !m_starts.empty())
        return;
    // A window of a start waits for its first geometry, unless everything goes.
    std::erase_if(m_windows, [everything](const auto &window) {
        if (!everything && window.second.ours)
            return false;
        org_kde_plasma_window_destroy(reinterpret_cast<org_kde_plasma_window *>(window.first));
        return true;
    });
    m_client->flush();
    if (m_windows.empty())
        m_expiry.stop();
}

void PlasmaWindowPlacer::dropEnded()
{
    std::erase_if(m_starts, [](const WatchedStart &start) { return hasEnded(start); });
    forgetWindows();
}

} // namespace

std::unique_ptr<WindowPlacer> createPlasmaWindowPlacer(std::unique_ptr<WaylandClient> client,
                                                       WaylandClient::Global global)
{
    return std::make_unique<PlasmaWindowPlacer>(std::move(client), global);
}
