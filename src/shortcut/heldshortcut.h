#pragma once

#include "shortcutregistration.h"

#include <QObject>
#include <QString>

#include <memory>

class QFileSystemWatcher;
class ShortcutBinder;

/// The shortcut that the window program itself holds, where the desktop registers none for it
/// (a key grab on X11): taken while the window runs, and taken anew whenever the record of what
/// was registered changes, as a later `--shortcut` or the settings change it.
class HeldShortcut : public QObject {
    Q_OBJECT

public:
    HeldShortcut(const QString &recordFile, ShortcutRegistration::BinderFactory create,
                 QObject *parent = nullptr);
    ~HeldShortcut() override;

    /// Takes the recorded key, if the way it was registered is held by the window, and follows
    /// the record from now on.
    void start();
    /// Why the recorded key could not be taken, or the empty text.
    QString problem() const { return m_problem; }

signals:
    /// The key was pressed; time is the window system's time of the press.
    void pressed(quint32 time);

private:
    void follow();

    QString m_recordFile;
    ShortcutRegistration::BinderFactory m_create;
    QFileSystemWatcher *m_watcher = nullptr;
    std::unique_ptr<ShortcutBinder> m_binder;
    QString m_held;
    QString m_problem;
};
