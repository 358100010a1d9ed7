#pragma once

#include <QObject>
#include <QString>

#include <memory>

class GlobalShortcut;
struct ShortcutRecord;

/// One desktop's way of making a key run a command. Each way keeps in the record what it
/// registered, so that taking the key away later undoes exactly that.
class ShortcutBinder : public QObject {
    Q_OBJECT

public:
    struct Result {
        bool done = false;
        /// Why it could not be done, in words for the user.
        QString problem;
        /// The line the user adds to the desktop's configuration, where nothing is registered.
        QString line;
    };

    /// What the settings say once the key is registered this way.
    virtual QString registeredText() const = 0;
    /// Makes shortcut run command, noting in record what is to be undone. Another program's
    /// binding of the same key is never replaced: the key is told as taken.
    virtual Result bind(const GlobalShortcut &shortcut, const QString &command,
                        ShortcutRecord *record) = 0;
    /// Takes away what bind() noted in record, and nothing else.
    virtual Result unbind(const ShortcutRecord &record) = 0;

    /// Whether the key works only while the window program holds it, and hold() does that.
    virtual bool heldByWindow() const { return false; }
    /// Takes the key for this process until release(), emitting pressed() for it.
    virtual bool hold(const GlobalShortcut &shortcut, QString *problem);
    virtual void release() {}

signals:
    /// The held key was pressed; time is the window system's time of the press, or 0.
    void pressed(quint32 time);
};

std::unique_ptr<ShortcutBinder> createGnomeShortcutBinder();
std::unique_ptr<ShortcutBinder> createCinnamonShortcutBinder();
std::unique_ptr<ShortcutBinder> createMateShortcutBinder();
std::unique_ptr<ShortcutBinder> createKdeShortcutBinder();
std::unique_ptr<ShortcutBinder> createPortalShortcutBinder();
/// Whether the session's desktop portal answers for GlobalShortcuts.
bool portalOffersShortcuts();
std::unique_ptr<ShortcutBinder> createX11ShortcutBinder();
std::unique_ptr<ShortcutBinder> createXfceShortcutBinder();
/// The line for a compositor's configuration: "sway", "hyprland", or any other name for a
/// desktop where the user binds the command in its own keyboard settings.
std::unique_ptr<ShortcutBinder> createConfigLineShortcutBinder(const QString &compositor);
