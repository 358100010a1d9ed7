#pragma once

#include "shortcutrecord.h"

#include <QString>

#include <functional>
#include <memory>

class ShortcutBinder;

/// Sets and removes the launcher's shortcut in the way the session expects, and remembers what
/// it registered so that removing it, or setting another key, undoes exactly that.
class ShortcutRegistration {
public:
    using BinderFactory = std::function<std::unique_ptr<ShortcutBinder>(const QString &way)>;

    struct Outcome {
        enum Status {
            Done,
            /// The keys are no shortcut; nothing was changed.
            Refused,
            /// The desktop did not take it; nothing was changed.
            Failed,
        };
        Status status = Done;
        /// What was done, or why not, in words for the user.
        QString message;
        /// The line for the desktop's configuration, where the user adds it.
        QString line;
    };

    /// recordFile keeps what was registered; way is the session's (ShortcutWays::choose), and
    /// command what the key runs.
    ShortcutRegistration(const QString &recordFile, const QString &way, const QString &command,
                         BinderFactory create = {});

    /// The registration for this process's session (its environment, and the desktop portal
    /// where its answer decides), whose key runs front's --toggle.
    static ShortcutRegistration forSession(const QString &recordFile, const QString &front);

    /// Registers keys (Qt's portable text), replacing the key registered before.
    Outcome set(const QString &keys);
    /// Takes away what was registered, if anything.
    Outcome remove();
    /// What is registered now.
    ShortcutRecord current() const;
    /// What is registered now, as set() told it when it registered it; Refused when nothing is.
    Outcome describe() const;

    /// The command that toggles the window through front: by name when it is the pellumo found
    /// on PATH, else by its absolute path, quoted for a shell where it needs it.
    static QString toggleCommand(const QString &front);

private:
    std::unique_ptr<ShortcutBinder> binderFor(const QString &way) const;

    QString m_recordFile;
    QString m_way;
    QString m_command;
    BinderFactory m_create;
};
