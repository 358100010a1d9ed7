#include "windowraiser.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWindow>

namespace {

const QString ShellService = QStringLiteral("org.gnome.Shell");
const QString PlacerPath = QStringLiteral("/org/pellumo/WindowPlacer");
const QString PlacerInterface = QStringLiteral("org.pellumo.WindowPlacer1");
// How long the extension keeps trying: the window shown again may come a moment after the call.
constexpr uint ActivateTimeoutMs = 2000;
// What the extension takes as a title.
constexpr qsizetype MaxTitleLength = 1024;

// Mutter offers a program no window-management protocol, and gives a window shown anew the
// focus only as long as the user lets new windows take it: the launcher's shell extension is
// asked to activate the window, as the shell's own task switcher would. The call goes out once
// the window is exposed, when the shell has the window shown again and no longer the one just
// taken away.
class GnomeWindowRaiser : public QObject, public WindowRaiser {
public:
    bool restoresMinimized() const override { return false; }
    void raise(QWindow *window) override;
    std::optional<bool> isActive(const QWindow *) const override { return std::nullopt; }
    void catchUp() override {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ask(QWindow *window);

    QPointer<QWindow> m_waiting;
};

void GnomeWindowRaiser::raise(QWindow *window)
{
    if (m_waiting)
        m_waiting->removeEventFilter(this);
    m_waiting = nullptr;
    if (window->isExposed()) {
        ask(window);
        return;
    }
    m_waiting = window;
    window->installEventFilter(this);
}

bool GnomeWindowRaiser::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && watched == m_waiting && m_waiting->isExposed()) {
        QWindow *window = m_waiting;
        window->removeEventFilter(this);
        m_waiting = nullptr;
        ask(window);
    }
    return QObject::eventFilter(watched, event);
}

void GnomeWindowRaiser::ask(QWindow *window)
{
    QDBusMessage message = QDBusMessage::createMethodCall(ShellService, PlacerPath, PlacerInterface,
                                                          QStringLiteral("ActivateOwnWindow"));
    message << window->title().left(MaxTitleLength) << ActivateTimeoutMs;
    // Whether it worked shows in the window becoming active; the activator tells when it does not.
    message.setAutoStartService(false);
    QDBusConnection::sessionBus().asyncCall(message, int(ActivateTimeoutMs) + 1000);
}

} // namespace

std::unique_ptr<WindowRaiser> createGnomeWindowRaiser()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(ShellService).value())
        return nullptr;
    return std::make_unique<GnomeWindowRaiser>();
}
