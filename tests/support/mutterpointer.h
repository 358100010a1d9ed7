#pragma once

// A real pointer through Mutter's remote-desktop service, for the tests that run under a headless
// Mutter or GNOME Shell: the compositor sees a click as from a hand, with its serial.

#include <QAbstractButton>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QTest>

#include <memory>

class MutterPointer {
public:
    /// Starts a remote-desktop session, which lasts as long as this object; false from
    /// start(), with the reason in why, when the service refuses.
    bool start(QString *why)
    {
        const QString service = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
        QDBusInterface desktop(service, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), service,
                               QDBusConnection::sessionBus());
        const QDBusReply<QDBusObjectPath> path = desktop.call(QStringLiteral("CreateSession"));
        if (!path.isValid()) {
            *why = path.error().message();
            return false;
        }
        m_session = std::make_unique<QDBusInterface>(service, path.value().path(),
                                                     service + QStringLiteral(".Session"),
                                                     QDBusConnection::sessionBus());
        const QDBusReply<void> started = m_session->call(QStringLiteral("Start"));
        if (!started.isValid())
            *why = started.error().message();
        return started.isValid();
    }

    ~MutterPointer()
    {
        if (m_session)
            m_session->call(QStringLiteral("Stop"));
    }

    /// Clicks button, whose window fills the screen from its top left corner; false when the
    /// pointer never reached it.
    bool click(QAbstractButton *button)
    {
        const QPoint centre = button->mapTo(button->window(), button->rect().center());
        // Into the corner, where the pointer stops, then onto the button; motion sent before a
        // new pointer is in place may be lost, so again until it lands.
        for (int attempt = 0; attempt < 20 && !button->underMouse(); ++attempt) {
            for (const QPointF step : {QPointF(-5000, -5000), QPointF(centre)}) {
                m_session->call(QStringLiteral("NotifyPointerMotionRelative"), step.x(), step.y());
                QTest::qWait(50);
            }
            if (QTest::qWaitFor([&] { return button->underMouse(); }, 1000))
                break;
        }
        if (!button->underMouse())
            return false;
        constexpr int LeftButton = 0x110;
        m_session->call(QStringLiteral("NotifyPointerButton"), LeftButton, true);
        QTest::qWait(100);
        m_session->call(QStringLiteral("NotifyPointerButton"), LeftButton, false);
        QTest::qWait(100);
        return true;
    }

private:
    std::unique_ptr<QDBusInterface> m_session;
};
