// A bare X window made with xcb alone, standing for the programs that set few window properties,
// for the tests that start programs under X11. It stays until its connection is closed.
// Usage: pellumo_rawwindow TITLE [OPTION...]
//   --pid         names its process in _NET_WM_PID (by default it names none, as older programs)
//   --startup-id  puts DESKTOP_STARTUP_ID into _NET_STARTUP_ID
//   --detach      opens the window from a process of a new session, once the one started is gone,
//                 as a program does that hands its work to another one
//   --background  asks not to be given the focus when it appears
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

void setText(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
             xcb_atom_t type, const std::string &text)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                        uint32_t(text.size()), text.data());
}

void setCardinal(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
                 uint32_t value)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_CARDINAL, 32,
                        1, &value);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    const std::string title = argv[1];
    bool namePid = false, startupId = false, detach = false, background = false;
    for (int i = 2; i < argc; ++i) {
        namePid |= std::strcmp(argv[i], "--pid") == 0;
        startupId |= std::strcmp(argv[i], "--startup-id") == 0;
        detach |= std::strcmp(argv[i], "--detach") == 0;
        background |= std::strcmp(argv[i], "--background") == 0;
    }

    if (detach) {
        const pid_t started = getpid();
        if (fork() != 0)
            return 0;
        setsid();
        // The window must come only after the process that was started has ended.
        while (getppid() == started)
            usleep(10000);
    }

    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 3;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t background_pixel = screen->white_pixel;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 300, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      &background_pixel);
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    setText(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
    setText(connection, window, atom(connection, "_NET_WM_NAME"), utf8, title);
    if (namePid)
        setCardinal(connection, window, atom(connection, "_NET_WM_PID"), uint32_t(getpid()));
    const char *id = std::getenv("DESKTOP_STARTUP_ID");
    if (startupId && id)
        setText(connection, window, atom(connection, "_NET_STARTUP_ID"), utf8, id);
    // A user time of 0 tells the window manager not to focus the window when it maps it.
    if (background)
        setCardinal(connection, window, atom(connection, "_NET_WM_USER_TIME"), 0);
    xcb_map_window(connection, window);
    xcb_flush(connection);

    while (xcb_generic_event_t *event = xcb_wait_for_event(connection))
        std::free(event);
    xcb_disconnect(connection);
    return 0;
}
