#pragma once

#include <QKeySequence>
#include <QString>

/// One key with its modifiers, as a desktop binds it to a command: no key sequence of several
/// keys, no modifier alone, and never a lock key (NumLock, CapsLock, ScrollLock), which would
/// make the binding work only while that lock is on or off.
class GlobalShortcut {
public:
    GlobalShortcut() = default;

    /// The shortcut that text in Qt's portable form names ("Ctrl+Alt+Space"); an empty one, with
    /// the reason in problem, for text that is not one bindable key with modifiers.
    static GlobalShortcut fromText(const QString &text, QString *problem);
    /// The shortcut of a GTK accelerator as GNOME and Xfce keep it ("<Control><Alt>p"); empty
    /// when it names no key this knows. A NumLock or CapsLock captured in it is left out.
    static GlobalShortcut fromAccelerator(const QString &accelerator);

    bool isEmpty() const { return m_key == 0; }
    bool operator==(const GlobalShortcut &other) const = default;

    /// Qt's portable text, the form the user typed and the record keeps.
    QString text() const;
    /// GNOME's and Cinnamon's gsettings form: "<Control><Alt>p".
    QString gnomeText() const;
    /// xfconf's form, the property name under /commands/custom: "<Primary><Alt>p".
    QString xfceText() const;
    /// sway's (and i3's) key of bindsym: "Ctrl+Mod1+p".
    QString swayText() const;
    /// Hyprland's modifiers and key of a bind line: "CTRL ALT, P".
    QString hyprlandText() const;
    /// The desktop portal's preferred trigger: "CTRL+ALT+p".
    QString portalText() const;
    /// The key code that KDE's kglobalaccel stores: Qt's key and modifiers in one number.
    int kdeKey() const;
    /// The X keysym of the key and the X modifier mask, for a grab on the root window.
    quint32 keysym() const;
    quint16 x11Modifiers() const;

    Qt::Key key() const { return Qt::Key(m_key); }
    Qt::KeyboardModifiers modifiers() const { return m_modifiers; }

private:
    GlobalShortcut(int key, Qt::KeyboardModifiers modifiers)
        : m_key(key)
        , m_modifiers(modifiers)
    {}
    QString keyName() const;

    int m_key = 0;
    Qt::KeyboardModifiers m_modifiers;
};
