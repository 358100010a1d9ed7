#pragma once

#include <QDialog>

#include <functional>

class AutostartEntry;
class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;
class Settings;

/// "Pellumo Settings": the choices about keeping the launcher ready, each taking effect at once.
class SettingsDialog : public QDialog {
    Q_OBJECT

public:
    /// trayAvailable tells whether the desktop has a tray now; it is asked again while the
    /// dialog shows, so that the choice comes back with the tray.
    SettingsDialog(Settings *settings, AutostartEntry *autostart,
                   std::function<bool()> trayAvailable, QWidget *parent = nullptr);

    /// Adds section above the Close button; the dialog takes it.
    void addSection(QWidget *section);

    QCheckBox *keepRunningBox() const { return m_keepRunning; }
    QCheckBox *autostartBox() const { return m_autostart; }
    QCheckBox *trayBox() const { return m_tray; }
    /// What is to be known about the autostart entry or its folder; hidden when nothing is.
    QLabel *autostartNote() const { return m_autostartNote; }
    /// Shown instead of the tray choice where the desktop has no tray.
    QLabel *trayNote() const { return m_trayNote; }
    QPushButton *closeButton() const { return m_close; }

    /// Reads the autostart entry and looks for a tray again.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setAutostart(bool on);
    void showAutostart(const QString &note);
    void showTray();

    Settings *m_settings;
    AutostartEntry *m_entry;
    std::function<bool()> m_trayAvailable;
    QVBoxLayout *m_sections;
    QCheckBox *m_keepRunning;
    QCheckBox *m_autostart;
    QLabel *m_autostartNote;
    QCheckBox *m_tray;
    QLabel *m_trayNote;
    QPushButton *m_close;
    QTimer *m_lookForTray;
};
