#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

/// The few operations on a local stream socket that a start of the program needs to reach the
/// running window, without any library that would have to be loaded first.
namespace LocalChannel {

using Handle = std::intptr_t;
inline constexpr Handle Invalid = -1;
using Deadline = std::chrono::steady_clock::time_point;

/// Milliseconds left until deadline, 0 once it has passed.
int remainingMs(Deadline deadline);

/// Whether this system has local sockets at all.
bool available();
/// Whether path fits a socket's address.
bool fits(const std::string &path);
/// Whether folder is a folder, not a link, that belongs to this user and that nobody else may
/// read, write or enter; why tells otherwise.
bool isPrivateFolder(const std::string &folder, std::string *why);
/// This user's own folder in parent, made open to this user only unless it exists, and checked
/// as isPrivateFolder; empty, with why, when it is not private. Parent and the folders above it
/// are made, open to this user only, where they are missing.
std::string makePrivateFolder(const std::string &parent, std::string *why);

/// Connects to the socket at path when it is a socket of this user's served by a process of
/// this user's; Invalid when there is none. Waits at most until deadline while the listener's
/// queue is full; busy tells that it gave up for that reason.
Handle connectTo(const std::string &path, Deadline deadline, bool *busy);
/// Listens at path, open to this user only; a file left there is replaced. Invalid on failure,
/// with the reason in error.
Handle listenAt(const std::string &path, std::string *error);
/// A connection from a process of this user's waiting on a listening socket, or Invalid when
/// none waits; failed tells that accepting failed for another reason, such as too many open
/// files. Connections from other users are closed.
Handle accept(Handle server, bool *failed);
/// Writes all of bytes, waiting at most timeoutMs for room.
bool send(Handle socket, std::string_view bytes, int timeoutMs);
/// Reads what has arrived, waiting at most timeoutMs for something; empty at the end or on
/// a time-out.
std::string receive(Handle socket, int timeoutMs);
void close(Handle socket);
/// Removes the socket file at path.
void remove(const std::string &path);

/// path with "." and ".." taken out and no doubled or trailing slashes; a relative path stays
/// relative.
std::string cleanPath(const std::string &path);
/// path made absolute against the current folder, with every symbolic link resolved, also
/// where the end of it does not exist yet.
std::string resolvedPath(const std::string &path);

} // namespace LocalChannel
