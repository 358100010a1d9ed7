/* X window helpers shared by the C benchmark programs that wait for a program's window. */
#pragma once

#include <stdlib.h>
#include <sys/types.h>
#include <xcb/xcb.h>

/* The process that owns window, as its pid property (pid_atom) says, or 0. */
static inline pid_t window_pid(xcb_connection_t *connection, xcb_atom_t pid_atom,
                               xcb_window_t window)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, pid_atom, XCB_ATOM_CARDINAL, 0, 1),
        NULL);
    pid_t pid = 0;
    if (reply && xcb_get_property_value_length(reply) == 4)
        pid = (pid_t) * (const uint32_t *)xcb_get_property_value(reply);
    free(reply);
    return pid;
}

/* Watches window for its map and unmap; true when it is mapped already. */
static inline int watch_window(xcb_connection_t *connection, xcb_window_t window)
{
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
    xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), NULL);
    const int mapped = reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
    free(reply);
    return mapped;
}
