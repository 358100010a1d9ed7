#include "localsocket.h"

// Windows has no local sockets here yet: every start opens its own window.
namespace LocalSocket {

Handle connectTo(const QString &)
{
    return Invalid;
}

Handle listenAt(const QString &, QString *error)
{
    *error = QStringLiteral("local sockets are not available on this system");
    return Invalid;
}

Handle accept(Handle)
{
    return Invalid;
}

bool send(Handle, QByteArrayView, int)
{
    return false;
}

QByteArray receive(Handle, int)
{
    return {};
}

void close(Handle) {}

void remove(const QString &) {}

} // namespace LocalSocket
