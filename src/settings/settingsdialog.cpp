/*
 * Shows the choices as check boxes and puts each into effect the moment it is toggled, so there is
 * nothing to confirm. Two boxes mirror Settings both ways: a toggle calls the setter, and
 * Settings::changed sets the boxes again. The autostart box follows what AutostartEntry reports
 * instead, read anew after every attempt to change it. Whether the tray box or its note shows is
 * asked of a callback at each show and by a timer while the dialog is visible. Settings and the
 * entry are held as plain pointers and must outlive the dialog's use of them.
 */
#include "settingsdialog.h"

#include "autostartentry.h"
#include "settings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// As often as the tray icon itself looks for a tray that came back.
constexpr int LookForTrayMs = 3000;

QLabel *note(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    // The text can hold a file path, which must not be read as markup.
    label->setTextFormat(Qt::PlainText);
    // Indented under the check box it belongs to.
    label->setContentsMargins(24, 0, 0, 0);
    // An explicit hide keeps the label out of sight when the dialog is shown, until
    // showAutostart() has a text for it.
    label->hide();
    return label;
}

} // namespace

SettingsDialog::SettingsDialog(Settings *settings, AutostartEntry *autostart,
                               std::function<bool()> trayAvailable, QWidget *parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_entry(autostart)
    , m_trayAvailable(std::move(trayAvailable))
    , m_lookForTray(new QTimer(this))
{
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(tr("Pellumo Settings"));
    auto *layout = new QVBoxLayout(this);
    m_sections = new QVBoxLayout;
    layout->addLayout(m_sections);

    m_keepRunning = new QCheckBox(tr("Keep running in the background when the window is closed"));
    m_autostart = new QCheckBox(tr("Start with the session, in the background"));
    m_autostartNote = note(this);
    m_autostartNote->setObjectName(QStringLiteral("autostartNote"));
    m_tray = new QCheckBox(tr("Show an icon in the panel's tray"));
    m_trayNote = new QLabel(tr("The desktop shows no tray for icons: starting Pellumo again "
                               "brings the window back."));
    m_trayNote->setObjectName(QStringLiteral("trayNote"));
    m_trayNote->setWordWrap(true);
    m_trayNote->hide();
    // Adding a box to the layout also makes it a child of the dialog. This has to come before
    // refresh(), since making a widget without a parent visible opens it as a window of its own.
    for (QWidget *widget :
         {static_cast<QWidget *>(m_keepRunning), static_cast<QWidget *>(m_autostart),
          static_cast<QWidget *>(m_autostartNote), static_cast<QWidget *>(m_tray),
          static_cast<QWidget *>(m_trayNote)})
        m_sections->addWidget(widget);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_close = new QPushButton(tr("Close"));
    m_close->setDefault(true);
    buttons->addWidget(m_close);
    layout->addStretch();
    layout->addLayout(buttons);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);

    // Set before the signals are connected, so that filling in the stored values does not send
    // them back through the setters.
    m_keepRunning->setChecked(m_settings->keepRunning());
    m_tray->setChecked(m_settings->trayIcon());
    connect(m_keepRunning, &QCheckBox::toggled, m_settings, &Settings::setKeepRunning);
    connect(m_tray, &QCheckBox::toggled, m_settings, &Settings::setTrayIcon);
    connect(m_autostart, &QCheckBox::toggled, this, &SettingsDialog::setAutostart);
    connect(m_settings, &Settings::changed, this, [this] {
        // Without the blockers, setting the boxes would emit toggled and call the setters from
        // within changed.
        const QSignalBlocker keepBlocker(m_keepRunning), trayBlocker(m_tray);
        m_keepRunning->setChecked(m_settings->keepRunning());
        m_tray->setChecked(m_settings->trayIcon());
    });

    m_lookForTray->setInterval(LookForTrayMs);
    connect(m_lookForTray, &QTimer::timeout, this, &SettingsDialog::showTray);
    refresh();
}

void SettingsDialog::addSection(QWidget *section)
{
    section->setParent(this);
    m_sections->addWidget(section);
}

void SettingsDialog::refresh()
{
    showAutostart(m_entry->folderProblem());
    showTray();
}

void SettingsDialog::showEvent(QShowEvent *event)
{
    refresh();
    m_lookForTray->start();
    QDialog::showEvent(event);
}

void SettingsDialog::hideEvent(QHideEvent *event)
{
    m_lookForTray->stop();
    QDialog::hideEvent(event);
}

void SettingsDialog::setAutostart(bool on)
{
    // After a failure the box goes back to whatever state() finds, with the reason in the note.
    const bool done = on ? m_entry->write() : m_entry->remove();
    QString told = m_entry->problem();
    if (done && on && m_entry->madeFolder())
        told = tr("The autostart folder %1 was made for the entry.").arg(m_entry->folder());
    showAutostart(done ? told : m_entry->problem());
}

void SettingsDialog::showAutostart(const QString &note)
{
    const AutostartEntry::State state = m_entry->state();
    // The caller's note comes first; the text about a foreign entry fills in only when there is
    // none.
    QString told = note;
    if (told.isEmpty() && state == AutostartEntry::State::Foreign)
        told = tr("%1 is an autostart entry that Pellumo did not write; it is left as it is.")
                   .arg(m_entry->path());
    {
        // The box shows what is on disk, whatever was asked.
        const QSignalBlocker blocker(m_autostart);
        // Unblocked, this would run setAutostart() and write or remove the entry just for being
        // shown.
        m_autostart->setChecked(state == AutostartEntry::State::Ours);
    }
    // A foreign entry, or a folder that cannot hold one, leaves nothing to choose.
    m_autostart->setEnabled(state != AutostartEntry::State::Foreign &&
                            m_entry->folderProblem().isEmpty());
    m_autostartNote->setText(told);
    m_autostartNote->setVisible(!told.isEmpty());
}

void SettingsDialog::showTray()
{
    const bool available = m_trayAvailable();
    m_tray->setVisible(available);
    m_trayNote->setVisible(!available);
}
