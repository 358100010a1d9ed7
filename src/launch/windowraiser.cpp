#include "windowraiser.h"
#include "waylandclient.h"

std::unique_ptr<WindowRaiser> createWaylandWindowRaiser()
{
    // A connection of its own: the protocols concern windows, not the program's surfaces.
    std::unique_ptr<WaylandClient> client = WaylandClient::connectToCompositor();
    if (!client)
        return nullptr;
    // GNOME Shell offers neither protocol; its launcher extension does the raising.
    if (client->global("gtk_shell1"))
        return createGnomeWindowRaiser();
    if (const WaylandClient::Global *global = client->global("org_kde_plasma_window_management"))
        return createPlasmaWindowRaiser(std::move(client), *global);
    if (const WaylandClient::Global *global = client->global("zwlr_foreign_toplevel_manager_v1"))
        return createWlrWindowRaiser(std::move(client), *global);
    return nullptr;
}
