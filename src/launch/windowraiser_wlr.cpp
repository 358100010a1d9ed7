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
// raiser is made before the window is first shown, and the window is raised as it is shown anew,
// so the first window with its app id and title announced after either is its own. Minimizing is
// for the compositor to honour or not (sway has no such thing): the window goes down hidden
// instead.
class WlrWindowRaiser : public WindowRaiser, public WaylandEvents {
public:
    WlrWindowRaiser(std::unique_ptr<WaylandClient> client, WaylandClient::Global global);
    ~WlrWindowRaiser() override;

    bool restoresMinimized() const override { return false; }
    void raise(QWindow *window) override;
    std::optional<bool> isActive(const QWindow *window) const override;
    void catchUp() override { m_client->roundtrip(); }

private:
    struct Toplevel {
        quint64 announced;
        QString appId;
        QString title;
        bool active = false;
    };

    void waylandEvent(wl_proxy *object, const char *name, const wl_argument *arguments) override;
    // Takes toplevel for the own window when it is the one awaited.
    void recognize(wl_proxy *toplevel);
    void forget(wl_proxy *toplevel);

    std::unique_ptr<WaylandClient> m_client;
    zwlr_foreign_toplevel_manager_v1 *m_manager;
    wl_seat *m_seat = nullptr;
    std::map<wl_proxy *, Toplevel> m_toplevels;
    quint64 m_announced = 0;
    // The own window as the compositor knows it, once recognized, and until it is closed.
    wl_proxy *m_own = nullptr;
    // The window shown anew is awaited: windows announced up to m_awaitedAfter were there before.
    bool m_awaiting = true;
    quint64 m_awaitedAfter = 0;
    // To be activated once recognized.
    QPointer<QWindow> m_wanted;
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
    // The windows there now are announced at once: none of them is the one about to be shown.
    m_awaiting = false;
    m_client->roundtrip();
    m_awaiting = true;
    m_awaitedAfter = m_announced;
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
    // Known and still shown: raised as it is. Otherwise it is being shown anew.
    if (m_own) {
        recognize(m_own);
        return;
    }
    if (!m_awaiting) {
        m_awaiting = true;
        m_awaitedAfter = m_announced;
    }
}

std::optional<bool> WlrWindowRaiser::isActive(const QWindow *) const
{
    if (!m_own)
        return std::nullopt;
    return m_toplevels.at(m_own).active;
}

void WlrWindowRaiser::waylandEvent(wl_proxy *object, const char *name, const wl_argument *arguments)
{
    const auto is = [name](const char *event) { return qstrcmp(name, event) == 0; };
    if (object == reinterpret_cast<wl_proxy *>(m_manager)) {
        if (!is("toplevel"))
            return;
        auto *toplevel = reinterpret_cast<wl_proxy *>(arguments[0].o);
        listen(toplevel, this);
        m_toplevels.emplace(toplevel, Toplevel{++m_announced, {}, {}, false});
        return;
    }
    const auto toplevel = m_toplevels.find(object);
    if (toplevel == m_toplevels.end())
        return;
    if (is("app_id")) {
        toplevel->second.appId = QString::fromUtf8(arguments[0].s);
    } else if (is("title")) {
        toplevel->second.title = QString::fromUtf8(arguments[0].s);
    } else if (is("state")) {
        const wl_array *states = arguments[0].a;
        const auto *state = static_cast<const quint32 *>(states->data);
        toplevel->second.active = false;
        for (size_t i = 0; i < states->size / sizeof(quint32); ++i)
            if (state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED)
                toplevel->second.active = true;
    } else if (is("closed")) {
        forget(object);
    } else if (is("done")) {
        // Its title and app id are known with the first "done".
        const Toplevel &seen = toplevel->second;
        if (m_awaiting && seen.announced > m_awaitedAfter &&
            seen.appId == QGuiApplication::desktopFileName() &&
            (!m_wanted || seen.title.startsWith(m_wanted->title().trimmed())))
            recognize(object);
    }
}

void WlrWindowRaiser::recognize(wl_proxy *toplevel)
{
    m_own = toplevel;
    m_awaiting = false;
    if (!m_wanted)
        return;
    m_wanted.clear();
    if (m_seat)
        zwlr_foreign_toplevel_handle_v1_activate(
            reinterpret_cast<zwlr_foreign_toplevel_handle_v1 *>(toplevel), m_seat);
    m_client->flush();
}

void WlrWindowRaiser::forget(wl_proxy *toplevel)
{
    zwlr_foreign_toplevel_handle_v1_destroy(
        reinterpret_cast<zwlr_foreign_toplevel_handle_v1 *>(toplevel));
    m_toplevels.erase(toplevel);
    if (toplevel == m_own) {
        m_own = nullptr;
        // Hidden: it is announced anew when it is shown again.
        m_awaiting = true;
        m_awaitedAfter = m_announced;
    }
    m_client->flush();
}

} // namespace

std::unique_ptr<WindowRaiser> createWlrWindowRaiser(std::unique_ptr<WaylandClient> client,
                                                    WaylandClient::Global global)
{
    return std::make_unique<WlrWindowRaiser>(std::move(client), global);
}
