/* Times window programs from their start until their window is mapped on the X server, taking
 * turns so that the machine's load weighs on each alike: mappedtime RUNS COMMAND... -- COMMAND...
 * Each start gets a runtime folder of its own under RUNTIME_BASE (an environment variable), so that
 * it finds no window of an earlier one; once its window is mapped the program is ended and waited
 * for, and the next start waits for the desktop to settle, as a user's does. Prints, for each
 * command before the last, the median and quartiles of its paired ratio to the last command of
 * the same round, then each command's median in microseconds. */
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "benchstats.h"
#include "benchwindows.h"

extern char **environ;

enum { MaxCommands = 4, MaxRuns = 1000, LimitMs = 60000 };

static xcb_connection_t *connection;
static xcb_window_t root;
static xcb_atom_t pid_atom;

static void fail(const char *what, const char *program)
{
    fprintf(stderr, "mappedtime: %s %s\n", what, program);
    exit(1);
}

/* Starts command with a runtime folder of its own and returns the microseconds until a window of
 * its process is mapped; then ends it. */
static double run(char **command, const char *base, int number)
{
    char runtime[4096];
    snprintf(runtime, sizeof runtime, "%s/%d", base, number);
    if (mkdir(runtime, 0700) != 0)
        fail("cannot make the runtime folder for", command[0]);
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    xcb_flush(connection);

    pid_t pid;
    const double start = now_us();
    if (posix_spawn(&pid, command[0], NULL, NULL, command, environ) != 0)
        fail("cannot start", command[0]);
    double mapped = 0;
    while (!mapped) {
        xcb_generic_event_t *event;
        while (!mapped && (event = xcb_poll_for_event(connection))) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const xcb_window_t window = ((xcb_create_notify_event_t *)event)->window;
                if (watch_window(connection, window) &&
                    window_pid(connection, pid_atom, window) == pid)
                    mapped = now_us();
            } else if (type == XCB_MAP_NOTIFY) {
                const xcb_map_notify_event_t *map = (xcb_map_notify_event_t *)event;
                if (map->event == map->window &&
                    window_pid(connection, pid_atom, map->window) == pid)
                    mapped = now_us();
            }
            free(event);
        }
        if (mapped)
            break;
        if (xcb_connection_has_error(connection))
            fail("lost the X server while timing", command[0]);
        if (waitpid(pid, NULL, WNOHANG) == pid)
            fail("no window was mapped before the end of", command[0]);
        if (now_us() - start > LimitMs * 1e3)
            fail("no window was mapped in time by", command[0]);
        struct pollfd x = {xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&x, 1, 10);
    }
    kill(pid, SIGTERM);
    waitpid(pid, NULL, 0);
    /* The X server and the window manager take the window down. */
    usleep(200000);
    return mapped - start;
}

static double times[MaxCommands][MaxRuns];
static double ratios[MaxRuns];

int main(int argc, char *argv[])
{
    const char *base = getenv("RUNTIME_BASE");
    if (argc < 3 || !base)
        return 2;
    const int runs = atoi(argv[1]);
    if (runs < 1 || runs > MaxRuns)
        return 2;
    char **commands[MaxCommands];
    int count = 0;
    commands[count++] = argv + 2;
    for (int i = 2; i < argc; ++i) {
        if (strcmp(argv[i], "--") == 0 && count < MaxCommands) {
            argv[i] = NULL;
            commands[count++] = argv + i + 1;
        }
    }

    connection = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(connection))
        fail("cannot connect to the X server", "");
    root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, 11, "_NET_WM_PID"), NULL);
    if (!atom)
        fail("cannot name", "_NET_WM_PID");
    pid_atom = atom->atom;
    free(atom);

    int number = 0;
    for (int c = 0; c < count; ++c)
        run(commands[c], base, number++); /* warm the caches */
    for (int r = 0; r < runs; ++r) {
        for (int c = 0; c < count; ++c)
            times[c][r] = run(commands[c], base, number++);
    }
    for (int c = 0; c < count - 1; ++c) {
        for (int r = 0; r < runs; ++r)
            ratios[r] = times[c][r] / times[count - 1][r];
        printf("%.4f %.4f %.4f ", rank(ratios, runs, 0.5), rank(ratios, runs, 0.25),
               rank(ratios, runs, 0.75));
    }
    for (int c = 0; c < count; ++c)
        printf("%.1f ", rank(times[c], runs, 0.5));
    printf("\n");
    xcb_disconnect(connection);
    return 0;
}
