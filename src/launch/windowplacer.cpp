#include "windowplacer.h"
#include "waylandclient.h"

#include <QGuiApplication>

#include <vector>

namespace {

// Several placers at once: a Wayland session runs X11 programs too, through Xwayland, and the
// Wayland protocol may not see their windows.
class PlacerGroup : public WindowPlacer {
public:
    explicit PlacerGroup(std::vector<std::unique_ptr<WindowPlacer>> placers)
        : m_placers(std::move(placers))
    {}

    QByteArray nextStartupId() override
    {
        for (const auto &placer : m_placers)
            if (QByteArray id = placer->nextStartupId(); !id.isEmpty())
                return id;
        return {};
    }

    void watch(qint64 pid, const QString &program, bool maximize) override
    {
        for (const auto &placer : m_placers)
            placer->watch(pid, program, maximize);
    }

    void setNoticeHandler(PlacementNoticeHandler handler) override
    {
        for (const auto &placer : m_placers)
            placer->setNoticeHandler(handler);
    }

    void setDesktopIds(DesktopIdsOf desktopIds) override
    {
        for (const auto &placer : m_placers)
            placer->setDesktopIds(desktopIds);
    }

private:
    std::vector<std::unique_ptr<WindowPlacer>> m_placers;
};

} // namespace

std::unique_ptr<WindowPlacer> createWindowPlacer()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return createX11WindowPlacer();
    if (platform != QLatin1String("wayland"))
        return nullptr;
    std::vector<std::unique_ptr<WindowPlacer>> placers;
    if (auto placer = createWaylandWindowPlacer())
        placers.push_back(std::move(placer));
    if (auto placer = createX11WindowPlacer())
        placers.push_back(std::move(placer));
    if (placers.empty())
        return nullptr;
    if (placers.size() == 1)
        return std::move(placers.front());
    return std::make_unique<PlacerGroup>(std::move(placers));
}

std::unique_ptr<WindowPlacer> createWaylandWindowPlacer()
{
    // A connection of its own: the protocols concern windows, not the launcher's surfaces.
    std::unique_ptr<WaylandClient> client = WaylandClient::connectToCompositor();
    if (!client)
        return nullptr;
    if (const WaylandClient::Global *global = client->global("org_kde_plasma_window_management"))
        return createPlasmaWindowPlacer(std::move(client), *global);
    if (const WaylandClient::Global *global = client->global("zwlr_foreign_toplevel_manager_v1"))
        return createWlrWindowPlacer(std::move(client), *global);
    // GNOME offers no protocol for it: its shell places windows through our extension.
    return createGnomeWindowPlacer();
}
