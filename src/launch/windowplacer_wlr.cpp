#include "startwatch.h"
#include "waylandclient.h"
#include "windowplacer.h"

#include <QTimer>

#include <map>
#include <wayland-client.h>
#include <wlr-foreign-toplevel-management-unstable-v1-client.h>

namespace {

// The foreign-toplevel protocol of wlroots compositors tells no process, only the app id a
// window gives itself: a window is the started program's when it names the program, or when it
// is the first to appear shortly after that start, the only one awaited, while it still runs.
// Any other window is left as the compositor placed it.
class WlrWindowPlacer : public QObject, public WindowPlacer, public WaylandEvents {
public:
    WlrWindowPlacer(std::unique_ptr<WaylandClient> client, WaylandClient::Global global);
    ~WlrWindowPlacer() override;

    QByteArray nextStartupId() override { return {}; }
    void watch(qint64 pid, const QString &program, bool maximize) override;
    void setDesktopIds(DesktopIdsOf desktopIds) override { m_desktopIds = std::move(desktopIds); }

private:
    struct Toplevel {
        quint64 announced;
        QString appId;
    };

    void waylandEvent(wl_proxy *object, const char *name, const wl_argument *arguments) override;
    void forget(wl_proxy *toplevel);
    void dropEnded();

    std::unique_ptr<WaylandClient> m_client;
    zwlr_foreign_toplevel_manager_v1 *m_manager;
    wl_seat *m_seat = nullptr;
    std::vector<WatchedStart> m_starts;
    std::map<wl_proxy *, Toplevel> m_toplevels;
    quint64 m_announced = 0;
    QTimer m_expiry;
    DesktopIdsOf m_desktopIds;
};

WlrWindowPlacer::WlrWindowPlacer(std::unique_ptr<WaylandClient> client,
                                 WaylandClient::Global global)
    : m_client(std::move(client))
    , m_manager(static_cast<zwlr_foreign_toplevel_manager_v1 *>(
          m_client->bind(global, &zwlr_foreign_toplevel_manager_v1_interface, 3)))
{
    // Activation names the seat whose focus moves.
    if (const WaylandClient::Global *seat = m_client->global("wl_seat"))
        m_seat = static_cast<wl_seat *>(m_client->bind(*seat, &wl_seat_interface, 1));
    listen(m_manager, this);
    m_client->flush();
    m_expiry.setInterval(1000);
    connect(&m_expiry, &QTimer::timeout, this, &WlrWindowPlacer::dropEnded);
}

WlrWindowPlacer::~WlrWindowPlacer()
{
    for (const auto &toplevel : m_toplevels)
        zwlr_foreign_toplevel_handle_v1_destroy(
            reinterpret_cast<zwlr_foreign_toplevel_handle_v1 *>(toplevel.first));
    zwlr_foreign_toplevel_manager_v1_stop(m_manager);
    wl_proxy_destroy(reinterpret_cast<wl_proxy *>(m_manager));
    if (m_seat)
        wl_seat_destroy(m_seat);
    m_client->flush();
}

void WlrWindowPlacer::watch(qint64 pid, const QString &program, bool maximize)
{
    m_starts.push_back({pid, appIdsOfProgram(program, m_desktopIds), m_announced, {}, maximize});
    m_starts.back().age.start();
    m_expiry.start();
}

void WlrWindowPlacer::waylandEvent(wl_proxy *object, const char *name, const wl_argument *arguments)
{
    const auto is = [name](const char *event) { return qstrcmp(name, event) == 0; };
    if (object == reinterpret_cast<wl_proxy *>(m_manager)) {
        if (!is("toplevel"))
            return;
        auto *toplevel = reinterpret_cast<wl_proxy *>(arguments[0].o);
        ++m_announced;
        // Windows that appear while nothing is awaited are none of ours.
        if (m_starts.empty()) {
            zwlr_foreign_toplevel_handle_v1_destroy(
                reinterpret_cast<zwlr_foreign_toplevel_handle_v1 *>(toplevel));
            return;
        }
        listen(toplevel, this);
        m_toplevels.emplace(toplevel, Toplevel{m_announced, {}});
        return;
    }
    const auto toplevel = m_toplevels.find(object);
    if (toplevel == m_toplevels.end())
        return;
    if (is("app_id")) {
        toplevel->second.appId = QString::fromUtf8(arguments[0].s);
    } else if (is("closed")) {
        forget(object);
    } else if (is("done")) {
        // Its title and app id are known with the first "done". A start that has ended cannot
        // have opened a window.
        dropEnded();
        const int start =
            startOfAppId(m_starts, toplevel->second.appId, toplevel->second.announced);
        if (start >= 0) {
            const bool maximize = m_starts[size_t(start)].maximize;
            m_starts.erase(m_starts.begin() + start);
            auto *handle = reinterpret_cast<zwlr_foreign_toplevel_handle_v1 *>(object);
            if (maximize)
                zwlr_foreign_toplevel_handle_v1_set_maximized(handle);
            if (m_seat)
                zwlr_foreign_toplevel_handle_v1_activate(handle, m_seat);
        }
        forget(object);
    }
}

void WlrWindowPlacer::forget(wl_proxy *toplevel)
{
    zwlr_foreign_toplevel_handle_v1_destroy(
        reinterpret_cast<zwlr_foreign_toplevel_handle_v1 *>(toplevel));
    m_toplevels.erase(toplevel);
    m_client->flush();
    if (m_starts.empty())
        m_expiry.stop();
}

void WlrWindowPlacer::dropEnded()
{
    std::erase_if(m_starts, [](const WatchedStart &start) { return hasEnded(start); });
    if (m_starts.empty())
        m_expiry.stop();
}

} // namespace

std::unique_ptr<WindowPlacer> createWlrWindowPlacer(std::unique_ptr<WaylandClient> client,
                                                    WaylandClient::Global global)
{
    return std::make_unique<WlrWindowPlacer>(std::move(client), global);
}
