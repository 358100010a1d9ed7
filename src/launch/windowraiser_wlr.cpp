#include "waylandclient.h"
#include "windowraiser.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <map>
#include <wayland-client.h>
#include <wlr-foreign-toplevel-management-unstable-v1-client.h>

namespace {

// The foreign-toplevel protocol tells no process, and two windows of this program on other
// lists bear the same app id and title. What tells the own window apart is when it appears: the
// window is raised as it is shown anew, and the first window with its app id and title announced
// after that is its own. Minimizing is for the compositor to honour or not (sway has no such
// thing): the window goes down hidden instead.
class WlrWindowRaiser : public WindowRaiser, public WaylandEvents {
public:
    WlrWindowRaiser(std::unique_ptr<WaylandClient> client, WaylandClient::Global global);
    ~WlrWindowRaiser() override;

    bool restoresMinimized() const override { return false; }
    void raise(QWindow *window) override;

private:
    struct Toplevel {
        quint64 announced;
        QString appId;
        QString title;
    };

    void waylandEvent(wl_proxy *object, const char *name, const wl_argument *arguments) override;
    void forget(wl_proxy *toplevel);

    std::unique_ptr<WaylandClient> m_client;
    zwlr_foreign_toplevel_manager_v1 *m_manager;
    wl_seat *m_seat = nullptr;
    std::map<wl_proxy *, Toplevel> m_toplevels;
    quint64 m_announced = 0;
    QPointer<QWindow> m_wanted;
    // Windows announced up to this one were there before the wanted window was shown anew.
    quint64 m_wantedAfter = 0;
};

WlrWindowRaiser::WlrWindowRaiser(std::unique_ptr<WaylandClient> client,
                                 WaylandClient::Global global)
    : m_client(std::move(client))
    , m_manager(static_cast<zwlr_foreign_toplevel_manager_v1 *>(
          m_client->bind(global, &zwlr_foreign_toplevel_manager_v1_interface, 3)))
{
    // Activation names the seat whose focus moves.
    if (const WaylandClient::Global *seat = m_client->global("wl_seat"))
        m_seat = static_cast<wl_seat *>(m_client->bind(*seat, &wl_seat_interface, 1));
    listen(m_manager, this);
    // The windows there now are announced at once: none of them is one shown anew later.
    m_client->roundtrip();
}

WlrWindowRaiser::~WlrWindowRaiser()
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

void WlrWindowRaiser::raise(QWindow *window)
{
    m_wanted = window;
    m_wantedAfter = m_announced;
}

void WlrWindowRaiser::waylandEvent(wl_proxy *object, const char *name, const wl_argument *arguments)
{
    const auto is = [name](const char *event) { return qstrcmp(name, event) == 0; };
    if (object == reinterpret_cast<wl_proxy *>(m_manager)) {
        if (!is("toplevel"))
            return;
        auto *toplevel = reinterpret_cast<wl_proxy *>(arguments[0].o);
        listen(toplevel, this);
        m_toplevels.emplace(toplevel, Toplevel{++m_announced, {}, {}});
        return;
    }
    const auto toplevel = m_toplevels.find(object);
    if (toplevel == m_toplevels.end())
        return;
    if (is("app_id")) {
        toplevel->second.appId = QString::fromUtf8(arguments[0].s);
    } else if (is("title")) {
        toplevel->second.title = QString::fromUtf8(arguments[0].s);
    } else if (is("closed")) {
        forget(object);
    } else if (is("done")) {
        // Its title and app id are known with the first "done".
        const Toplevel &seen = toplevel->second;
        if (!m_wanted || seen.announced <= m_wantedAfter ||
            seen.appId != QGuiApplication::desktopFileName() ||
            !seen.title.startsWith(m_wanted->title().trimmed()))
            return;
        m_wanted.clear();
        if (m_seat)
            zwlr_foreign_toplevel_handle_v1_activate(
                reinterpret_cast<zwlr_foreign_toplevel_handle_v1 *>(object), m_seat);
        m_client->flush();
    }
}

void WlrWindowRaiser::forget(wl_proxy *toplevel)
{
    zwlr_foreign_toplevel_handle_v1_destroy(
        reinterpret_cast<zwlr_foreign_toplevel_handle_v1 *>(toplevel));
    m_toplevels.erase(toplevel);
    m_client->flush();
}

} // namespace

std::unique_ptr<WindowRaiser> createWlrWindowRaiser(std::unique_ptr<WaylandClient> client,
                                                    WaylandClient::Global global)
{
    return std::make_unique<WlrWindowRaiser>(std::move(client), global);
}
