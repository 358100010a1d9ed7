/* Times summoning windows kept hidden by running programs: from starting a command until a window
 * of the running program is mapped, then closes that window through WM_DELETE_WINDOW, as a window
 * manager does, and waits until it is unmapped again; the cases take turns, so that the machine's
 * load weighs on each alike.
 * Usage: summontime [--active] RUNS PID COMMAND... -- PID COMMAND...
 * With --active, each summons lasts until the window is also the window manager's active one. A
 * COMMAND of --key KEYS (as ctrl+alt+p) presses those keys through the XTest extension instead,
 * timed from the press of the last one.
 * Prints the median and quartiles of the first case's paired ratio to the second in the same
 * round, then each case's median in microseconds. */
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <ctype.h>
#include <poll.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include "benchstats.h"
#include "benchwindows.h"

extern char **environ;

enum { MaxRuns = 1000, LimitMs = 60000 };

static xcb_connection_t *connection;
static xcb_window_t root;
static xcb_atom_t pid_atom, protocols_atom, delete_atom, active_atom;
static int until_active;
static uint8_t xtest_opcode;

static void fail(const char *what, const char *program)
{
    fprintf(stderr, "summontime: %s %s\n", what, program);
    exit(1);
}

static xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, (uint16_t)strlen(name), name), NULL);
    if (!reply)
        fail("cannot name", name);
    const xcb_atom_t result = reply->atom;
    free(reply);
    return result;
}

/* Waits for a window of pid to be mapped, which it keeps in *window, or for *window to be
 * unmapped; returns the time it came. */
static double wait_for(uint8_t wanted, pid_t pid, xcb_window_t *window, double start,
                       const char *what)
{
    for (;;) {
        xcb_generic_event_t *event;
        while ((event = xcb_poll_for_event(connection))) {
            const uint8_t type = event->response_type & 0x7f;
            double at = 0;
            if (type == XCB_CREATE_NOTIFY || type == XCB_REPARENT_NOTIFY) {
                /* A window made before the start is seen when the window manager frames it, as
                 * it does before mapping it; a new one may be mapped before it is watched. */
                const xcb_window_t created = type == XCB_CREATE_NOTIFY
                                                 ? ((xcb_create_notify_event_t *)event)->window
                                                 : ((xcb_reparent_notify_event_t *)event)->window;
                if (watch_window(connection, created) && wanted == XCB_MAP_NOTIFY &&
                    window_pid(connection, pid_atom, created) == pid) {
                    *window = created;
                    at = now_us();
                }
            } else if (type == wanted && type == XCB_MAP_NOTIFY) {
                const xcb_map_notify_event_t *map = (xcb_map_notify_event_t *)event;
                /* A window that was closed may come back as a new one. */
                if (map->event == map->window &&
                    window_pid(connection, pid_atom, map->window) == pid) {
                    *window = map->window;
                    at = now_us();
                }
            } else if (type == wanted && type == XCB_UNMAP_NOTIFY) {
                const xcb_unmap_notify_event_t *unmap = (xcb_unmap_notify_event_t *)event;
                if (unmap->event == unmap->window && unmap->window == *window)
                    at = now_us();
            }
            free(event);
            if (at)
                return at;
        }
        if (xcb_connection_has_error(connection))
            fail("lost the X server while waiting for", what);
        if (now_us() - start > LimitMs * 1e3)
            fail("nothing happened in time:", what);
        struct pollfd x = {xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&x, 1, 10);
    }
}

static xcb_window_t active_window(void)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, active_atom, XCB_ATOM_WINDOW, 0, 1),
        NULL);
    xcb_window_t active = XCB_WINDOW_NONE;
    if (reply && xcb_get_property_value_length(reply) == 4)
        active = *(const xcb_window_t *)xcb_get_property_value(reply);
    free(reply);
    return active;
}

/* Waits until the window manager names window as the active one; returns the time it did. */
static double wait_active(xcb_window_t window, double start)
{
    for (;;) {
        /* Each change of the root's properties is a reason to look again. */
        xcb_generic_event_t *event;
        while ((event = xcb_poll_for_event(connection)))
            free(event);
        if (active_window() == window)
            return now_us();
        if (xcb_connection_has_error(connection))
            fail("lost the X server while waiting for", "the window to become active");
        if (now_us() - start > LimitMs * 1e3)
            fail("nothing happened in time:", "the window to become active");
        struct pollfd x = {xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&x, 1, 10);
    }
}

/* The first keycode of the keyboard that gives keysym. */
static xcb_keycode_t keycode_of(xcb_keysym_t keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *reply = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, (uint8_t)count), NULL);
    xcb_keycode_t found = 0;
    if (reply) {
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply);
        for (int i = 0; i < count * reply->keysyms_per_keycode && !found; ++i) {
            if (syms[i] == keysym)
                found = (xcb_keycode_t)(setup->min_keycode + i / reply->keysyms_per_keycode);
        }
    }
    free(reply);
    return found;
}

/* The keycodes of KEYS, modifiers by name and the key a letter or a digit; their count. */
static int keycodes_of(const char *keys, xcb_keycode_t codes[8])
{
    static const struct {
        const char *name;
        xcb_keysym_t keysym;
    } modifiers[] = {{"ctrl", 0xffe3}, {"alt", 0xffe9}, {"shift", 0xffe1}, {"super", 0xffeb}};
    int count = 0;
    char copy[64];
    snprintf(copy, sizeof copy, "%s", keys);
    for (char *name = strtok(copy, "+"); name && count < 8; name = strtok(NULL, "+")) {
        xcb_keysym_t keysym = 0;
        for (size_t m = 0; m < sizeof modifiers / sizeof modifiers[0]; ++m) {
            if (strcmp(name, modifiers[m].name) == 0)
                keysym = modifiers[m].keysym;
        }
        if (!keysym && strlen(name) == 1 && isalnum((unsigned char)name[0]))
            keysym = (xcb_keysym_t)tolower((unsigned char)name[0]);
        if (!keysym || !(codes[count] = keycode_of(keysym)))
            fail("no key for", name);
        ++count;
    }
    return count;
}

/* Presses or lets go of the key code as if on the keyboard (XTest's FakeInput). */
static void fake_key(int press, xcb_keycode_t code)
{
    uint8_t request[36];
    memset(request, 0, sizeof request);
    request[1] = 2; /* FakeInput */
    request[4] = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
    request[5] = code;
    struct iovec parts[3]; /* the first two are the library's own */
    parts[2].iov_base = request;
    parts[2].iov_len = sizeof request;
    xcb_protocol_request_t how = {1, NULL, xtest_opcode, 1};
    xcb_send_request(connection, 0, parts + 2, &how);
}

/* Presses keys, the last one when it returns, and lets them go again. */
static double press_keys(const char *keys)
{
    if (!xtest_opcode) {
        xcb_query_extension_reply_t *reply = xcb_query_extension_reply(
            connection, xcb_query_extension(connection, 5, "XTEST"), NULL);
        if (!reply || !reply->present)
            fail("no XTest extension for", keys);
        xtest_opcode = reply->major_opcode;
        free(reply);
    }
    xcb_keycode_t codes[8];
    const int count = keycodes_of(keys, codes);
    for (int i = 0; i < count - 1; ++i)
        fake_key(1, codes[i]);
    xcb_flush(connection);
    /* The modifiers are down once the server has answered a request sent after them. */
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), NULL));
    const double start = now_us();
    fake_key(1, codes[count - 1]);
    for (int i = count - 1; i >= 0; --i)
        fake_key(0, codes[i]);
    xcb_flush(connection);
    return start;
}

/* Summons the window of pid with command; returns the microseconds until it is mapped, then
 * closes it again. */
static double run(pid_t pid, char **command, xcb_window_t *window)
{
    if (*window)
        watch_window(connection, *window);
    const int keys = strcmp(command[0], "--key") == 0 && command[1];
    pid_t started = 0;
    double start;
    if (keys) {
        start = press_keys(command[1]);
    } else {
        start = now_us();
        if (posix_spawn(&started, command[0], NULL, NULL, command, environ) != 0)
            fail("cannot start", command[0]);
    }
    double mapped = wait_for(XCB_MAP_NOTIFY, pid, window, start, command[0]);
    if (until_active)
        mapped = wait_active(*window, start);
    int status = 0;
    if (!keys)
        waitpid(started, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail("the summons failed:", command[0]);
    /* The settled window is closed as by its title bar's button; it hides. */
    usleep(200000);
    xcb_client_message_event_t message;
    memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = *window;
    message.type = protocols_atom;
    message.data.data32[0] = delete_atom;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, *window, XCB_EVENT_MASK_NO_EVENT, (const char *)&message);
    xcb_flush(connection);
    wait_for(XCB_UNMAP_NOTIFY, pid, window, now_us(), "the window to hide");
    /* The window manager takes the frame down. */
    usleep(200000);
    return mapped - start;
}

static double times[2][MaxRuns];
static double ratios[MaxRuns];

int main(int argc, char *argv[])
{
    if (argc > 1 && strcmp(argv[1], "--active") == 0) {
        until_active = 1;
        ++argv;
        --argc;
    }
    if (argc < 6)
        return 2;
    const int runs = atoi(argv[1]);
    if (runs < 1 || runs > MaxRuns)
        return 2;
    pid_t pids[2] = {(pid_t)atoi(argv[2]), 0};
    char **commands[2] = {argv + 3, NULL};
    for (int i = 3; i < argc - 2; ++i) {
        if (strcmp(argv[i], "--") == 0) {
            argv[i] = NULL;
            pids[1] = (pid_t)atoi(argv[i + 1]);
            commands[1] = argv + i + 2;
            break;
        }
    }
    if (!commands[1])
        return 2;

    connection = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(connection))
        fail("cannot connect to the X server", "");
    root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    pid_atom = atom("_NET_WM_PID");
    protocols_atom = atom("WM_PROTOCOLS");
    delete_atom = atom("WM_DELETE_WINDOW");
    active_atom = atom("_NET_ACTIVE_WINDOW");

    xcb_window_t windows[2] = {0, 0};
    for (int c = 0; c < 2; ++c)
        run(pids[c], commands[c], &windows[c]); /* the first show builds the window */
    for (int r = 0; r < runs; ++r) {
        for (int c = 0; c < 2; ++c)
            times[c][r] = run(pids[c], commands[c], &windows[c]);
    }
    for (int r = 0; r < runs; ++r)
        ratios[r] = times[0][r] / times[1][r];
    printf("%.4f %.4f %.4f ", rank(ratios, runs, 0.5), rank(ratios, runs, 0.25),
           rank(ratios, runs, 0.75));
    printf("%.1f %.1f\n", rank(times[0], runs, 0.5), rank(times[1], runs, 0.5));
    xcb_disconnect(connection);
    return 0;
}
