#pragma once

#include <QObject>
#include <QString>

/// The choices the user made in the settings, kept in a small file of the user's configuration
/// folder. A file that cannot be read or is not one of these gives the defaults, said once on
/// standard error; it is written anew at the next change.
class Settings : public QObject {
    Q_OBJECT

public:
    explicit Settings(QString file, QObject *parent = nullptr);

    /// Whether closing the window hides it and the program keeps running; off by default.
    bool keepRunning() const { return m_keepRunning; }
    void setKeepRunning(bool keep);
    /// Whether an icon in the panel's tray shows while the program runs in the background; on
    /// by default.
    bool trayIcon() const { return m_trayIcon; }
    void setTrayIcon(bool shown);

    /// Why the file was not read or could not be written last; empty when all went well.
    QString problem() const { return m_problem; }
    QString file() const { return m_file; }

signals:
    void changed();

private:
    void read();
    void write();

    QString m_file;
    QString m_problem;
    bool m_keepRunning = false;
    bool m_trayIcon = true;
};
