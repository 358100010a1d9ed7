#pragma once

#include <QByteArray>
#include <QString>

/// The few operations on a local stream socket that the single window needs. Qt's own local
/// sockets live in QtNetwork, whose loading alone would cost every start more time than the
/// rest of the launcher's own startup.
namespace LocalSocket {

using Handle = qintptr;
inline constexpr Handle Invalid = -1;

/// Connects to the socket at path; Invalid when nobody listens there.
Handle connectTo(const QString &path);
/// Listens at path, open to this user only; a file left there is replaced. Invalid on failure,
/// with the reason in error.
Handle listenAt(const QString &path, QString *error);
/// A connection waiting on a listening socket, or Invalid when none waits.
Handle accept(Handle server);
/// Writes all of bytes, waiting at most timeoutMs for room.
bool send(Handle socket, QByteArrayView bytes, int timeoutMs);
/// Reads what has arrived, waiting at most timeoutMs for something; empty at the end or on
/// a time-out.
QByteArray receive(Handle socket, int timeoutMs);
void close(Handle socket);
/// Removes the socket file at path.
void remove(const QString &path);

} // namespace LocalSocket
