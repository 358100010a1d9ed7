#include "trayicon.h"

#include "trayhostwatch.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

// Looking for a tray asks the X server or the session bus: a few times a minute is enough for
// a panel that was restarted.
constexpr int LookAgainMs = 3000;

} // namespace

TrayIcon::TrayIcon(const QIcon &icon, QObject *parent, std::function<bool()> available)
    : QObject(parent)
    , m_available(available ? std::move(available) : &QSystemTrayIcon::isSystemTrayAvailable)
    , m_picture(icon)
    , m_menu(new QMenu)
    , m_lookAgain(new QTimer(this))
{
    connect(m_menu->addAction(tr("Show Pellumo")), &QAction::triggered, this,
            &TrayIcon::showRequested);
    connect(m_menu->addAction(tr("Find\u2026")), &QAction::triggered, this,
            &TrayIcon::findRequested);
    connect(m_menu->addAction(tr("Settings\u2026")), &QAction::triggered, this,
            &TrayIcon::settingsRequested);
    m_menu->addSeparator();
    connect(m_menu->addAction(tr("Quit")), &QAction::triggered, this, &TrayIcon::quitRequested);
    m_lookAgain->setInterval(LookAgainMs);
    connect(m_lookAgain, &QTimer::timeout, this, &TrayIcon::update);
}

void TrayIcon::makeIcon()
{
    // Made when first wanted: making it asks the session bus for a tray, which a start that
    // shows no icon need not wait for.
    m_icon = new QSystemTrayIcon(m_picture, this);
    m_icon->setToolTip(QStringLiteral("Pellumo"));
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason why) {
                // The menu has its own reason; a click and a double click both toggle.
                if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick ||
                    why == QSystemTrayIcon::MiddleClick)
                    emit clicked();
            });
    connect(new TrayHostWatch(this), &TrayHostWatch::hostStarted, this, [this] {
        if (!m_icon->isVisible())
            return;
        m_icon->hide();
        m_icon->show();
    });
}

TrayIcon::~TrayIcon()
{
    // The menu has no parent: a tray icon's menu is a window of its own.
    delete m_icon;
    delete m_menu;
}

void TrayIcon::setWanted(bool wanted)
{
    m_wanted = wanted;
    update();
}

bool TrayIcon::isShown() const
{
    return m_icon && m_icon->isVisible();
}

void TrayIcon::update()
{
    const bool available = m_wanted && m_available();
    if (available && !m_icon)
        makeIcon();
    if (m_icon)
        m_icon->setVisible(available);
    // Qt brings a shown icon back to a tray that restarts; one never shown waits for a tray.
    if (m_wanted && !available)
        m_lookAgain->start();
    else
        m_lookAgain->stop();
}
