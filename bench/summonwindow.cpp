// The floor for summoning a window kept in the background: a Qt program with a hidden one-label
// window that it shows, in front, when a connection arrives on the socket named by its first
// argument. A close hides the window again and the program runs on. Usage: pellumo_summonwindow
// SOCKET
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

// Hidden on a close, as the launcher kept in the background is: the window itself stays, to be
// mapped again. A close that went ahead would destroy it, and each summons would build it anew.
class KeptLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        event->ignore();
        hide();
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QApplication::setQuitOnLastWindowClosed(false);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, argv[1], sizeof address.sun_path - 1);
    ::unlink(argv[1]);
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::bind(server, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(server, 4) != 0)
        return 1;
    KeptLabel label(QStringLiteral("Pellumo"));
    label.resize(400, 300);
    QSocketNotifier notifier(server, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &label, [&] {
        const int client = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0)
            ::close(client);
        label.show();
        label.raise();
        label.activateWindow();
    });
    return app.exec();
}
