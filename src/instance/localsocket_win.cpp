/*
 * Gives fixed answers in place of sockets: available says no, which makes SingleInstance::claim
 * return First before it locks, connects or listens, and the other operations fail or do nothing.
 */
#include "localsocket.h"

// Windows has no local sockets here yet: every start opens its own window.
namespace LocalSocket {

bool available()
{
    return false;
}

bool fits(const QString &)
{
    return false;
}

bool isPrivateFolder(const QString &, QString *why)
{
    *why = QStringLiteral("local sockets are not available on this system");
    return false;
}

// Called only for the reason it writes to why; the result is empty regardless.
QString makePrivateFolder(const QString &parent, QString *why)
{
    isPrivateFolder(parent, why);
    return {};
}

// busy stays false, so the caller sees no listener rather than one that does not answer.
Handle connectTo(const QString &, QDeadlineTimer, bool *busy)
{
    *busy = false;
    return Invalid;
}

Handle listenAt(const QString &, QString *error)
{
    *error = QStringLiteral("local sockets are not available on this system");
    return Invalid;
}

Handle accept(Handle, bool *failed)
{
    *failed = false;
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
