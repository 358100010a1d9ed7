// The key as the user types it, what is refused and why, and the same key in each desktop's
// own words; which way each session gets; setting and removing through a recorded binder.
#include "fakebinder.h"
#include "globalshortcut.h"
#include "shortcutbinder.h"
#include "shortcutrecord.h"
#include "shortcutregistration.h"
#include "shortcutways.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

// The tests on text work from tables, one row for each key or session. The later ones run a
// ShortcutRegistration over a temporary record file, and most of those use the fake desktop.
class TestGlobalShortcut : public QObject {
    Q_OBJECT

private slots:
    void refused_data();
    void refused();
    void desktopTexts_data();
    void desktopTexts();
    void portalTriggers_data();
    void portalTriggers();
    void acceleratorsReadBack_data();
    void acceleratorsReadBack();
    void wayChosenFromTheSession_data();
    void wayChosenFromTheSession();
    void recordKeptWhole();
    void changingTheKeyUndoesTheOldOne();
    void takenKeyKeepsTheOldOne();
    void refusedKeysChangeNothing();
    void configurationLines();
};

void TestGlobalShortcut::refused_data()
{
    QTest::addColumn<QString>("keys");
    // Holds a fragment of the message, so the wording around it may change without breaking the
    // test.
    QTest::addColumn<QString>("reason");
    QTest::newRow("nothing") << ""
                             << "no key given";
    // Blanks count as nothing typed and get the same message as an empty field, not the one about
    // an unknown key.
    QTest::newRow("blanks") << "   "
                            << "no key given";
    QTest::newRow("modifier only") << "Ctrl+Alt"
                                   << "modifier alone";
    QTest::newRow("one modifier") << "Meta"
                                  << "modifier alone";
    // Qt's key sequences may hold several keys separated by commas, but a global shortcut is a
    // single one.
    QTest::newRow("several keys") << "Ctrl+A, Ctrl+B"
                                  << "several keys";
    QTest::newRow("200 characters") << QString(200, u'x') << "too long";
    QTest::newRow("no such key") << "Ctrl+Alt+Frobnicate"
                                 << "names no key";
    QTest::newRow("NumLock") << "Ctrl+NumLock"
                             << "NumLock, CapsLock and ScrollLock";
    QTest::newRow("CapsLock") << "Alt+CapsLock"
                              << "NumLock, CapsLock and ScrollLock";
    QTest::newRow("ScrollLock") << "Ctrl+ScrollLock"
                                << "NumLock, CapsLock and ScrollLock";
    // Num is Qt's name for the number pad modifier, so this is the pad's 1. The plain Ctrl+1 is
    // accepted in desktopTexts_data().
    QTest::newRow("number pad") << "Ctrl+Num+1"
                                << "number pad";
    QTest::newRow("letter alone") << "P"
                                  << "taken from typing";
    // Shift does not make a letter free to use, since Shift+P is how a capital P is typed. F12
    // alone is accepted further down, as it types nothing.
    QTest::newRow("shift and letter") << "Shift+P"
                                      << "taken from typing";
    // Qt knows this key, so the text can be parsed; the refusal comes from what desktops can bind.
    // That is why the message differs from the one for Frobnicate.
    QTest::newRow("key no desktop binds") << "Ctrl+Alt+Help"
                                          << "cannot bind";
    // The key's name contains a blank, so blanks inside the text must not be taken for separators.
    QTest::newRow("media key") << "Ctrl+Volume Up"
                               << "cannot bind";
}

void TestGlobalShortcut::refused()
{
    QFETCH(QString, keys);
    QFETCH(QString, reason);
    QString problem;
    const GlobalShortcut shortcut = GlobalShortcut::fromText(keys, &problem);
    // A refusal shows in two ways, an empty shortcut and a reason, and callers may rely on either.
    QVERIFY(shortcut.isEmpty());
    QVERIFY2(problem.contains(reason), qPrintable(problem));
}

void TestGlobalShortcut::desktopTexts_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("portable");
    QTest::addColumn<QString>("gnome");
    QTest::addColumn<QString>("xfce");
    QTest::addColumn<QString>("sway");
    QTest::addColumn<QString>("hyprland");
    // An int because toCombined() gives one: Qt's key code with the modifier bits added.
    QTest::addColumn<int>("kde");
    QTest::addColumn<uint>("keysym");
    QTest::addColumn<uint>("x11Modifiers");
    // P is written in lower case for GNOME, Xfce and sway but in upper case for Hyprland. The
    // keysym 0x70 is the lower-case p, and 0x0c is Control (0x04) plus Mod1 (0x08), the usual
    // place of Alt.
    QTest::newRow("Ctrl+Alt+P") << "Ctrl+Alt+P"
                                << "Ctrl+Alt+P"
                                << "<Control><Alt>p"
                                << "<Primary><Alt>p"
                                << "Ctrl+Mod1+p"
                                << "CTRL ALT, P" << (Qt::CTRL | Qt::ALT | Qt::Key_P).toCombined()
                                << 0x70u << 0x0cu;
    // Blanks around the text and the case of the letters make no difference: the expected values
    // are those of the row above.
    QTest::newRow("typed in other case")
        << " ctrl+alt+p "
        << "Ctrl+Alt+P"
        << "<Control><Alt>p"
        << "<Primary><Alt>p"
        << "Ctrl+Mod1+p"
        << "CTRL ALT, P" << (Qt::CTRL | Qt::ALT | Qt::Key_P).toCombined() << 0x70u << 0x0cu;
    QTest::newRow("Ctrl+Alt+Space")
        << "Ctrl+Alt+Space"
        << "Ctrl+Alt+Space"
        << "<Control><Alt>space"
        << "<Primary><Alt>space"
        << "Ctrl+Mod1+space"
        << "CTRL ALT, space" << (Qt::CTRL | Qt::ALT | Qt::Key_Space).toCombined() << 0x20u << 0x0cu;
    // The order of modifiers is fixed for each form and does not follow the typing: Meta comes
    // first in the portable text, while the desktops' forms put Shift first. 0x41 is Shift (0x01)
    // plus Mod4 (0x40), the usual place of Super.
    QTest::newRow("Meta+Shift+Return")
        << "Meta+Shift+Return"
        << "Meta+Shift+Return"
        << "<Shift><Super>Return"
        << "<Shift><Super>Return"
        << "Shift+Mod4+Return"
        << "SHIFT SUPER, Return" << (Qt::META | Qt::SHIFT | Qt::Key_Return).toCombined() << 0xff0du
        << 0x41u;
    // Without modifiers, Hyprland's form still keeps the comma, since its first field is the
    // modifiers and may be empty.
    QTest::newRow("F12 alone") << "F12"
                               << "F12"
                               << "F12"
                               << "F12"
                               << "F12"
                               << ", F12" << int(Qt::Key_F12) << 0xffc9u << 0x0u;
    QTest::newRow("Ctrl+1") << "Ctrl+1"
                            << "Ctrl+1"
                            << "<Control>1"
                            << "<Primary>1"
                            << "Ctrl+1"
                            << "CTRL, 1" << (Qt::CTRL | Qt::Key_1).toCombined() << 0x31u << 0x04u;
    // The portable text keeps Qt's short name, while the desktops get the X11 key name Page_Up.
    QTest::newRow("Alt+PgUp") << "Alt+PgUp"
                              << "Alt+PgUp"
                              << "<Alt>Page_Up"
                              << "<Alt>Page_Up"
                              << "Mod1+Page_Up"
                              << "ALT, Page_Up" << (Qt::ALT | Qt::Key_PageUp).toCombined()
                              << 0xff55u << 0x08u;
}

void TestGlobalShortcut::desktopTexts()
{
    QFETCH(QString, keys);
    QString problem;
    const GlobalShortcut shortcut = GlobalShortcut::fromText(keys, &problem);
    QVERIFY2(!shortcut.isEmpty(), qPrintable(problem));
    // Success must leave the reason empty, so that a caller can test the text alone.
    QVERIFY(problem.isEmpty());
    // QTEST compares with the named column of the current row and needs the same type on both
    // sides, hence the uint casts further down.
    QTEST(shortcut.text(), "portable");
    QTEST(shortcut.gnomeText(), "gnome");
    QTEST(shortcut.xfceText(), "xfce");
    QTEST(shortcut.swayText(), "sway");
    QTEST(shortcut.hyprlandText(), "hyprland");
    QTEST(shortcut.kdeKey(), "kde");
    QTEST(uint(shortcut.keysym()), "keysym");
    QTEST(uint(shortcut.x11Modifiers()), "x11Modifiers");
    // What the record keeps reads back as the same key.
    QCOMPARE(GlobalShortcut::fromText(shortcut.text(), nullptr), shortcut);
}

void TestGlobalShortcut::portalTriggers_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("trigger");
    QTest::newRow("Ctrl+Alt+P") << "Ctrl+Alt+P"
                                << "CTRL+ALT+p";
    // Modifiers come in a fixed order here too: Meta+Shift turns into SHIFT+LOGO. The key itself
    // has its X11 name, hence the lower-case space and p.
    QTest::newRow("Meta+Shift+Space") << "Meta+Shift+Space"
                                      << "SHIFT+LOGO+space";
    QTest::newRow("F9") << "F9"
                        << "F9";
}

void TestGlobalShortcut::portalTriggers()
{
    QFETCH(QString, keys);
    QTEST(GlobalShortcut::fromText(keys, nullptr).portalText(), "trigger");
}

void TestGlobalShortcut::acceleratorsReadBack_data()
{
    QTest::addColumn<QString>("accelerator");
    QTest::addColumn<QString>("keys");
    QTest::newRow("GNOME's") << "<Control><Alt>p"
                             << "Ctrl+Alt+P";
    // Primary is GTK's name for the main modifier, which is Control here, so both spellings give
    // the same key.
    QTest::newRow("Xfce's") << "<Primary><Alt>p"
                            << "Ctrl+Alt+P";
    // An upper-case letter does not imply Shift: the result is Ctrl+Alt+P, not Ctrl+Alt+Shift+P.
    QTest::newRow("upper-case letter") << "<Ctrl><Alt>P"
                                       << "Ctrl+Alt+P";
    // Mod2 is usually NumLock, which can get into a captured key just by being on, so it is
    // dropped and the rest is kept.
    QTest::newRow("NumLock captured") << "<Mod2><Control><Alt>p"
                                      << "Ctrl+Alt+P";
    QTest::newRow("Super") << "<Super>space"
                           << "Meta+Space";
    // Prior and Page_Up are two X11 names for one key, and both have to lead to PgUp.
    QTest::newRow("old name of a key") << "<Alt>Prior"
                                       << "Alt+PgUp";
    QTest::newRow("function key") << "<Shift>F10"
                                  << "Shift+F10";
    QTest::newRow("unknown key") << "<Alt>XF86Frob"
                                 << "";
    // Unlike Mod2, an unknown modifier voids the whole accelerator. Dropping it would leave a bare
    // p, which is a different key.
    QTest::newRow("unknown modifier") << "<Frob>p"
                                      << "";
}

void TestGlobalShortcut::acceleratorsReadBack()
{
    QFETCH(QString, accelerator);
    QFETCH(QString, keys);
    QCOMPARE(GlobalShortcut::fromAccelerator(accelerator).text(), keys);
}

void TestGlobalShortcut::wayChosenFromTheSession_data()
{
    // Entries are NAME=value pairs, except for the bare word "portal", which says that the
    // session's portal offers shortcuts.
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("way");
    QTest::newRow("GNOME on Wayland")
        << QStringList{"XDG_CURRENT_DESKTOP=GNOME", "WAYLAND_DISPLAY=wayland-0"} << "gnome";
    // The variable is a list separated by colons, so the desktop's name has to be found among its
    // items, not compared with the whole value.
    QTest::newRow("Ubuntu's GNOME on X11")
        << QStringList{"XDG_CURRENT_DESKTOP=ubuntu:GNOME", "DISPLAY=:0"} << "gnome";
    // DISPLAY is set as well because XWayland runs next to the Wayland session; the desktop's name
    // decides.
    QTest::newRow("Plasma on Wayland")
        << QStringList{"XDG_CURRENT_DESKTOP=KDE", "WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}
        << "kde";
    QTest::newRow("Cinnamon") << QStringList{"XDG_CURRENT_DESKTOP=X-Cinnamon", "DISPLAY=:0"}
                              << "cinnamon";
    QTest::newRow("MATE on X11") << QStringList{"XDG_CURRENT_DESKTOP=MATE", "DISPLAY=:0"} << "mate";
    QTest::newRow("Xfce") << QStringList{"XDG_CURRENT_DESKTOP=XFCE", "DISPLAY=:0"} << "xfce";
    // The socket alone identifies sway; no desktop name is given. The next row is the reverse, a
    // name without a socket.
    QTest::newRow("sway") << QStringList{"SWAYSOCK=/run/user/1000/sway-ipc.sock",
                                         "WAYLAND_DISPLAY=wayland-1", "DISPLAY=:0"}
                          << "sway";
    QTest::newRow("sway named") << QStringList{"XDG_CURRENT_DESKTOP=sway"} << "sway";
    QTest::newRow("Hyprland") << QStringList{"HYPRLAND_INSTANCE_SIGNATURE=abc",
                                             "WAYLAND_DISPLAY=wayland-1"}
                              << "hyprland";
    // DISPLAY must not lead to x11 here: it belongs to XWayland, and a key grabbed there would be
    // missed while a native Wayland window has the focus.
    QTest::newRow("another Wayland compositor, XWayland too")
        << QStringList{"XDG_CURRENT_DESKTOP=labwc:wlroots", "WAYLAND_DISPLAY=wayland-0",
                       "DISPLAY=:1"}
        << "other";
    // Like the row above, an unknown compositor, but the portal now gives it a way of its own.
    QTest::newRow("a Wayland compositor whose portal offers shortcuts")
        << QStringList{"XDG_CURRENT_DESKTOP=niri", "WAYLAND_DISPLAY=wayland-0", "portal"}
        << "portal";
    // A desktop with its own way keeps it even when the portal could serve; the next row asks the
    // same of sway.
    QTest::newRow("GNOME, whatever its portal offers")
        << QStringList{"XDG_CURRENT_DESKTOP=GNOME", "WAYLAND_DISPLAY=wayland-0", "portal"}
        << "gnome";
    QTest::newRow("sway, whatever its portal offers")
        << QStringList{"SWAYSOCK=/tmp/s", "WAYLAND_DISPLAY=wayland-0", "portal"} << "sway";
    QTest::newRow("openbox on X11") << QStringList{"DISPLAY=:1"} << "x11";
    // A desktop name without a way of its own falls through to x11 when the session is an X11 one.
    QTest::newRow("X11 told by the session type")
        << QStringList{"XDG_SESSION_TYPE=x11", "DISPLAY=:0", "XDG_CURRENT_DESKTOP=LXDE"} << "x11";
    // With nothing to go by, the way is empty instead of a guess.
    QTest::newRow("no session") << QStringList{} << "";
}

void TestGlobalShortcut::wayChosenFromTheSession()
{
    QFETCH(QStringList, environment);
    QProcessEnvironment given;
    for (const QString &pair : environment)
        given.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    ShortcutSession session = ShortcutSession::fromEnvironment(given);
    // Set by hand because the environment does not tell what the portal offers.
    session.portal = environment.contains(QStringLiteral("portal"));
    QTEST(ShortcutWays::choose(session), "way");
}

void TestGlobalShortcut::recordKeptWhole()
{
    QTemporaryDir folder;
    // The folders in between do not exist, so save() has to create them. Loading before that gives
    // an empty record, not an error.
    const QString file = folder.filePath(QStringLiteral("config/pellumo/shortcut"));
    QVERIFY(ShortcutRecord::load(file).isEmpty());
    ShortcutRecord record;
    record.way = QStringLiteral("gnome");
    record.keys = QStringLiteral("Ctrl+Alt+P");
    // The value contains an equals sign of its own, so a reader that split at the last one would
    // get both name and value wrong.
    record.values.insert(QStringLiteral("gnome-path"), QStringLiteral("/a/b=c/"));
    QString problem;
    QVERIFY2(record.save(file, &problem), qPrintable(problem));
    const ShortcutRecord read = ShortcutRecord::load(file);
    QCOMPARE(read.way, record.way);
    QCOMPARE(read.keys, record.keys);
    QCOMPARE(read.values, record.values);
    QVERIFY(ShortcutRecord::erase(file, &problem));
    QVERIFY(!QFileInfo::exists(file));
}

void TestGlobalShortcut::changingTheKeyUndoesTheOldOne()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("shortcut"));
    FakeDesktop desktop;
    // An entry of the user's own. Its id is a word while the fake hands out numbers, so the two
    // cannot collide.
    desktop.entries.insert(QStringLiteral("foreign"), QStringLiteral("Ctrl+Alt+T terminal"));
    ShortcutRegistration registration = fakeRegistration(file, &desktop);

    ShortcutRegistration::Outcome outcome = registration.set(QStringLiteral("Ctrl+Alt+P"));
    QCOMPARE(outcome.status, ShortcutRegistration::Outcome::Done);
    QCOMPARE(outcome.message, QStringLiteral("Registered in the fake"));
    // The foreign entry and the new one.
    QCOMPARE(desktop.entries.size(), 2);
    QCOMPARE(registration.current().keys, QStringLiteral("Ctrl+Alt+P"));

    outcome = registration.set(QStringLiteral("Meta+Space"));
    QCOMPARE(outcome.status, ShortcutRegistration::Outcome::Done);
    // QMap lists its values in the order of the ids: "2" comes before "foreign". Id "1" is gone,
    // so the first key was removed from the desktop and not just from the record.
    QCOMPARE(desktop.entries.values(), QStringList({QStringLiteral("Meta+Space pellumo --toggle"),
                                                    QStringLiteral("Ctrl+Alt+T terminal")}));

    outcome = registration.remove();
    QCOMPARE(outcome.status, ShortcutRegistration::Outcome::Done);
    QCOMPARE(desktop.entries.keys(), QStringList{QStringLiteral("foreign")});
    // The record has to go along with the entry, or a later change would try to undo something
    // that is no longer there.
    QVERIFY(registration.current().isEmpty());
    // Removing again finds nothing to remove and touches nothing.
    QCOMPARE(registration.remove().status, ShortcutRegistration::Outcome::Done);
    QCOMPARE(desktop.entries.size(), 1);
}

void TestGlobalShortcut::takenKeyKeepsTheOldOne()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("shortcut"));
    FakeDesktop desktop;
    desktop.taken << QStringLiteral("Ctrl+Alt+T");
    ShortcutRegistration registration = fakeRegistration(file, &desktop);
    // Registers a key that works first, so that there is something to lose when the next one is
    // refused.
    QCOMPARE(registration.set(QStringLiteral("Ctrl+Alt+P")).status,
             ShortcutRegistration::Outcome::Done);
    const ShortcutRegistration::Outcome outcome = registration.set(QStringLiteral("Ctrl+Alt+T"));
    // Failed means that the key was well formed but the binder turned it down, and the binder's
    // own text is passed on as the message.
    QCOMPARE(outcome.status, ShortcutRegistration::Outcome::Failed);
    QCOMPARE(outcome.message, QStringLiteral("taken"));
    // Checks what is left and not the order of steps: the old key must still work on the desktop,
    // and the record must still name it, or it could not be removed later.
    QCOMPARE(desktop.entries.values(), QStringList{QStringLiteral("Ctrl+Alt+P pellumo --toggle")});
    QCOMPARE(registration.current().keys, QStringLiteral("Ctrl+Alt+P"));
}

void TestGlobalShortcut::refusedKeysChangeNothing()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("shortcut"));
    FakeDesktop desktop;
    ShortcutRegistration registration = fakeRegistration(file, &desktop);
    QCOMPARE(registration.set(QStringLiteral("Ctrl+Alt+P")).status,
             ShortcutRegistration::Outcome::Done);
    const ShortcutRegistration::Outcome outcome = registration.set(QStringLiteral("Ctrl+Alt"));
    // Refused, unlike Failed, means that the text itself is no usable key. Both the desktop and
    // the record keep the earlier one.
    QCOMPARE(outcome.status, ShortcutRegistration::Outcome::Refused);
    QVERIFY(outcome.message.contains(QLatin1String("modifier alone")));
    QCOMPARE(desktop.entries.values(), QStringList{QStringLiteral("Ctrl+Alt+P pellumo --toggle")});
    QCOMPARE(registration.current().keys, QStringLiteral("Ctrl+Alt+P"));
}

void TestGlobalShortcut::configurationLines()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("shortcut"));
    // No binder factory is passed, so the program's own binders are used here instead of the fake.
    ShortcutRegistration sway(file, QStringLiteral("sway"), QStringLiteral("pellumo --toggle"));
    ShortcutRegistration::Outcome outcome = sway.set(QStringLiteral("Ctrl+Alt+P"));
    QCOMPARE(outcome.status, ShortcutRegistration::Outcome::Done);
    // For sway and Hyprland the outcome carries a line in the syntax of the compositor's
    // configuration.
    QCOMPARE(outcome.line, QStringLiteral("bindsym Ctrl+Mod1+p exec pellumo --toggle"));
    // Uses the same record file, which still holds sway's key, so this also covers a change from
    // one way to another.
    ShortcutRegistration hyprland(file, QStringLiteral("hyprland"),
                                  QStringLiteral("'/opt/my apps/pellumo' --toggle"));
    outcome = hyprland.set(QStringLiteral("Meta+Space"));
    // The quotes around the path come with the command and have to reach the line unchanged,
    // because the path contains a blank.
    QCOMPARE(outcome.line, QStringLiteral("bind = SUPER, space, exec, '/opt/my apps/pellumo' "
                                          "--toggle"));
    QCOMPARE(hyprland.remove().status, ShortcutRegistration::Outcome::Done);
    // Removing the key erases the record file itself instead of leaving an empty one.
    QVERIFY(!QFileInfo::exists(file));
}

// Runs with a core application only, so these tests need no display.
QTEST_GUILESS_MAIN(TestGlobalShortcut)
#include "tst_globalshortcut.moc"
