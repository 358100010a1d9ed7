#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

/// The few operations on a local stream socket that the single window needs, in Qt's types. Qt's
/// own local sockets live in QtNetwork, whose loading alone would cost every start more time
/// than the rest of the launcher's own startup.
namespace LocalSocket {

using Handle = qintptr;
inline constexpr Handle Invalid = -1;

/// Whether this system has local sockets at all.
bool available();
/// Whether path fits a socket's address.
bool fits(const QString &path);
/// Whether folder is a folder, not a link, that belongs to this user and that nobody else may
/// read, write or enter; why tells otherwise.
bool isPrivateFolder(const QString &folder, QString *why);
/// This user's own folder in parent, made open to this user only unless it exists, and checked
/// as isPrivateFolder; empty, with why, when it is not private.
QString makePrivateFolder(const QString &parent, QString *why);

/// Connects to the socket at path when it is a socket of this user's served by a process of
/// this user's; Invalid when there is none. Waits at most until deadline while the listener's
/// queue is full; busy tells that it gave up for that reason.
Handle connectTo(const QString &path, QDeadlineTimer deadline, bool *busy);
/// Listens at path, open to this user only; a file left there is replaced. Invalid on failure,
/// with the reason in error.
Handle listenAt(const QString &path, QString *error);
/// A connection from a process of this user's waiting on a listening socket, or Invalid when
/// none waits; failed tells that accepting failed for another reason, such as too many open
/// files. Connections from other users are closed.
Handle accept(Handle server, bool *failed);
/// Writes all of bytes, waiting at most timeoutMs for room.
bool send(Handle socket, QByteArrayView bytes, int timeoutMs);
/// Reads what has arrived, waiting at most timeoutMs for something; empty at the end or on
/// a time-out.
QByteArray receive(Handle socket, int timeoutMs);
void close(Handle socket);
/// Removes the socket file at path.
void remove(const QString &path);

} // namespace LocalSocket
