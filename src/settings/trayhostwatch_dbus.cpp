#include "trayhostwatch.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>

TrayHostWatch::TrayHostWatch(QObject *parent)
    : QObject(parent)
{
    // Qt offers a shown icon to a new watcher by itself, but on a busy machine that offer was
    // seen to go missing, leaving the icon out of the restarted panel for good; offering it
    // again costs a message.
    auto *watcher = new QDBusServiceWatcher(QStringLiteral("org.kde.StatusNotifierWatcher"),
                                            QDBusConnection::sessionBus(),
                                            QDBusServiceWatcher::WatchForRegistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &TrayHostWatch::hostStarted);
}
