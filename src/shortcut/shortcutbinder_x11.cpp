/*
 * Takes one key combination from the X server by grabbing it on the root window, and turns the key
 * events that come back into the pressed signal. Both bind() and hold() go through grab(), which
 * opens a connection, finds the key codes, sends the grabs and reads the server's answer to each.
 * bind() then drops the grabs at once, while hold() keeps them and watches the connection's
 * socket. Connection, grab list and notifier belong together: release() ends all three, and it
 * runs before every new grab and on destruction.
 */
#include "globalshortcut.h"
#include "shortcutbinder.h"
#include "shortcutrecord.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

namespace {

// The lock modifiers, each on or off: a grab of the key alone would not fire while NumLock or
// CapsLock is on.
constexpr quint16 LockMask = XCB_MOD_MASK_LOCK;
// X11 gives NumLock no modifier bit of its own; Mod2 is the customary place and is assumed here.
constexpr quint16 NumLockMask = XCB_MOD_MASK_2;
constexpr quint16 LockCombinations[] = {0, LockMask, NumLockMask, LockMask | NumLockMask};

// The key codes that give keysym unshifted or shifted on this keyboard.
std::vector<xcb_keycode_t> keycodesOf(xcb_connection_t *connection, quint32 keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    // Both ends are inclusive: codes 8 to 255 make 248, which still fits the quint8 of the
    // request.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, quint8(count)),
        nullptr);
    std::vector<xcb_keycode_t> codes;
    // No reply looks to grab() like a keyboard without the key.
    if (!mapping)
        return codes;
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(mapping);
    const int perCode = mapping->keysyms_per_keycode;
    for (int code = 0; code < count; ++code) {
        // Columns 0 and 1 are the plain and the shifted symbol. The table is one flat array: with
        // 7 symbols a code, column 1 of the fourth code is symbol 3 * 7 + 1 = 22. The break lists
        // a code once even if both columns match.
        for (int column = 0; column < std::min(perCode, 2); ++column) {
            if (symbols[code * perCode + column] == keysym) {
                codes.push_back(xcb_keycode_t(setup->min_keycode + code));
                break;
            }
        }
    }
    // The symbols point into the reply, so it is freed only after the search.
    std::free(mapping);
    return codes;
}

// Any other X11 window manager: the window program grabs the key on the root window, for as
// long as it runs.
class X11ShortcutBinder : public ShortcutBinder {
public:
    ~X11ShortcutBinder() override { release(); }

    QString registeredText() const override
    {
        return tr("Taken by Pellumo itself on X11, for as long as it runs");
    }

    Result bind(const GlobalShortcut &shortcut, const QString &, ShortcutRecord *) override
    {
        // Asked here only whether the key is free: the running window takes it once the
        // record says so.
        Result result;
        if (grab(shortcut, &result.problem)) {
            release();
            result.done = true;
        }
        return result;
    }

    // Nothing to undo, as bind() keeps no grab once it returns; the lasting grab ends with
    // release().
    Result unbind(const ShortcutRecord &) override
    {
        Result result;
        result.done = true;
        return result;
    }

    // ShortcutRegistration::set() relies on this to leave a key alone that is already set, and to
    // skip unbinding the old one.
    bool heldByWindow() const override { return true; }

    bool hold(const GlobalShortcut &shortcut, QString *problem) override
    {
        if (!grab(shortcut, problem))
            return false;
        m_notifier =
            new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &X11ShortcutBinder::readEvents);
        return true;
    }

    void release() override
    {
        // The notifier goes before the connection, whose descriptor it watches and which
        // xcb_disconnect() closes.
        delete m_notifier;
        m_notifier = nullptr;
        // A null connection means nothing is held, so a repeated call does nothing.
        if (!m_connection)
            return;
        for (const Grab &grab : m_grabs)
            xcb_ungrab_key(m_connection, grab.code, m_root, grab.modifiers);
        m_grabs.clear();
        xcb_flush(m_connection);
        xcb_disconnect(m_connection);
        m_connection = nullptr;
    }

private:
    struct Grab {
        xcb_keycode_t code;
        quint16 modifiers;
    };

    // On success the connection and grabs stay open for the caller. On failure all of it is given
    // back and problem, which must not be null, holds the reason.
    bool grab(const GlobalShortcut &shortcut, QString *problem)
    {
        release();
        m_connection = xcb_connect(nullptr, nullptr);
        // xcb_connect() returns an object even when it fails, and that object too must be
        // disconnected.
        if (xcb_connection_has_error(m_connection)) {
            xcb_disconnect(m_connection);
            m_connection = nullptr;
            *problem = tr("there is no X11 display to take the key on");
            return false;
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const std::vector<xcb_keycode_t> codes = keycodesOf(m_connection, shortcut.keysym());
        if (codes.empty()) {
            release();
            *problem = tr("the keyboard has no key '%1'").arg(shortcut.text());
            return false;
        }
        // All requests are sent before the first answer is awaited, which saves waiting for the
        // server after every grab. Two key codes make 2 * 4 = 8 requests.
        std::vector<xcb_void_cookie_t> cookies;
        for (const xcb_keycode_t code : codes) {
            for (const quint16 locks : LockCombinations) {
                const quint16 modifiers = shortcut.x11Modifiers() | locks;
                cookies.push_back(xcb_grab_key_checked(m_connection, 1, m_root, modifiers, code,
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
                // Noted before the answer is known, so release() covers the accepted grabs when
                // another one is refused.
                m_grabs.push_back({code, modifiers});
            }
        }
        bool taken = false;
        // No early exit: each cookie is checked and each error freed. One refused combination is
        // enough to give up the key, as it would otherwise work only in some lock states.
        for (const xcb_void_cookie_t cookie : cookies) {
            if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
                taken = true;
                std::free(error);
            }
        }
        if (taken) {
            // Ungrabbing a key that another client holds leaves that client's grab alone.
            release();
            *problem = tr("the key %1 is already taken by another program").arg(shortcut.text());
            return false;
        }
        return true;
    }

    void readEvents()
    {
        // Empties the queue, since one wake-up of the notifier can bring several events.
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            // Press and release events share one layout, and the time is read only once the type
            // is known to be one of them. A release and a press both at 5000 are a repeat; a press
            // at 5040 after that release counts.
            const auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
            // A key held down repeats as a release and a press at the same time: only the
            // first press counts.
            if ((event->response_type & 0x7f) == XCB_KEY_RELEASE)
                m_released = key->time;
            else if ((event->response_type & 0x7f) == XCB_KEY_PRESS && key->time != m_released)
                emit pressed(key->time);
            std::free(event);
        }
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    std::vector<Grab> m_grabs;
    QSocketNotifier *m_notifier = nullptr;
    xcb_timestamp_t m_released = 0;
};

} // namespace

std::unique_ptr<ShortcutBinder> createX11ShortcutBinder()
{
    return std::make_unique<X11ShortcutBinder>();
}
