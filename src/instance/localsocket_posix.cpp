/*
 * Works on non-blocking Unix stream sockets, with poll doing the waiting. A listener is bound with
 * access for this user only, and both connecting and accepting check the user at the other end
 * before a handle is given out. The socket functions do not check the folder that path lies in;
 * the caller has to do that first with the folder functions. A handle given out is the caller's to
 * close.
 */
#include "localsocket.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace LocalSocket {

namespace {

// Fails for an empty path and for one that leaves no room for the closing zero: with a sun_path of
// 108 bytes, 107 encoded bytes fit and 108 do not. The address is cleared first, which supplies
// that zero.
bool toAddress(const QString &path, sockaddr_un &address)
{
    const QByteArray encoded = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (encoded.isEmpty() || encoded.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, encoded.constData(), encoded.size());
    return true;
}

Handle newSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

// True also when the other end hung up or the socket has an error, since poll reports those
// unasked; the call that follows finds out which.
bool waitFor(Handle socket, short events, int timeoutMs)
{
    pollfd entry{int(socket), events, 0};
    int ready;
    do
        ready = ::poll(&entry, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}

// Whether the process at the other end runs as this user.
bool peerIsThisUser(Handle socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(socket), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           size == sizeof peer && peer.uid == ::geteuid();
}

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool available()
{
    return true;
}

bool fits(const QString &path)
{
    sockaddr_un address;
    return toAddress(path, address);
}

bool isPrivateFolder(const QString &folder, QString *why)
{
    if (!folder.startsWith(u'/')) {
        *why = QStringLiteral("%1 is no absolute path").arg(folder);
        return false;
    }
    // Looked at through the folder itself, so that what is checked is what was opened; a link
    // is refused, since whoever owns it may point it elsewhere.
    const int fd = ::open(QFile::encodeName(folder).constData(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *why = QStringLiteral("%1: %2").arg(folder, reason(errno));
        return false;
    }
    struct stat info;
    const bool known = ::fstat(fd, &info) == 0;
    ::close(fd);
    if (!known || !S_ISDIR(info.st_mode)) {
        *why = QStringLiteral("%1 is no folder").arg(folder);
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        *why = QStringLiteral("%1 belongs to another user").arg(folder);
        return false;
    }
    // Compares all the permission bits, the special ones included: 0700 passes, while 0750 and
    // 01700 are refused.
    if ((info.st_mode & 07777) != 0700) {
        *why = QStringLiteral("%1 is open to other users").arg(folder);
        return false;
    }
    return true;
}

QString makePrivateFolder(const QString &parent, QString *why)
{
    if (!parent.startsWith(u'/')) {
        *why = QStringLiteral("%1 is no absolute path").arg(parent);
        return {};
    }
    // Named after the user's number, which the environment cannot misstate as it can the name.
    const QString folder =
        QStringLiteral("%1/pellumo-%2").arg(parent == u"/" ? QString() : parent).arg(::geteuid());
    // Only the last folder is made, so parent has to exist. A folder already there is no error
    // yet, as isPrivateFolder decides below whether it will do. For user 1000 and parent /tmp/a it
    // is /tmp/a/pellumo-1000.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
        *why = QStringLiteral("%1: %2").arg(folder, reason(errno));
        return {};
    }
    return isPrivateFolder(folder, why) ? folder : QString();
}

Handle connectTo(const QString &path, QDeadlineTimer deadline, bool *busy)
{
    *busy = false;
    sockaddr_un address;
    if (!toAddress(path, address))
        return Invalid;
    // Only a socket that this user made is asked; anything else there is in the way, and is
    // replaced when this start listens.
    struct stat info;
    if (::lstat(address.sun_path, &info) != 0 || !S_ISSOCK(info.st_mode) ||
        info.st_uid != ::geteuid())
        return Invalid;
    const Handle socket = newSocket();
    if (socket < 0)
        return Invalid;
    for (;;) {
        if (::connect(int(socket), reinterpret_cast<const sockaddr *>(&address), sizeof address) ==
            0)
            break;
        // Kept because later calls may change errno, and it decides below whether the listener was
        // busy or, as with a refused connection, is not there.
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error == EAGAIN && !deadline.hasExpired()) {
            // The listener's queue is full; a local socket cannot be waited on for room.
            ::poll(nullptr, 0, int(std::min<qint64>(20, deadline.remainingTime())));
            continue;
        }
        if (error == EINPROGRESS && waitFor(socket, POLLOUT, int(deadline.remainingTime()))) {
            // Writable means only that the attempt is over; SO_ERROR tells whether it succeeded.
            int result = 0;
            socklen_t size = sizeof result;
            if (::getsockopt(int(socket), SOL_SOCKET, SO_ERROR, &result, &size) == 0 && result == 0)
                break;
        }
        *busy = error == EAGAIN || error == EINPROGRESS;
        ::close(int(socket));
        return Invalid;
    }
    if (!peerIsThisUser(socket)) {
        ::close(int(socket));
        return Invalid;
    }
    return socket;
}

// Deletes the file at path before binding, because bind fails on a name that exists. The caller
// therefore has to find out first that nobody listens there, as SingleInstance::claim does with
// connectTo.
Handle listenAt(const QString &path, QString *error)
{
    sockaddr_un address;
    if (!toAddress(path, address)) {
        *error = QStringLiteral("the path is too long for a socket");
        return Invalid;
    }
    const Handle socket = newSocket();
    if (socket < 0) {
        *error = reason(errno);
        return Invalid;
    }
    ::unlink(address.sun_path);
    // Created open to this user only: no moment in which another could connect.
    const mode_t mask = ::umask(0077);
    // The mask holds for the whole process, so the outcome is kept and the old mask put back
    // before any return.
    const bool bound =
        ::bind(int(socket), reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::umask(mask);
    if (!bound || ::listen(int(socket), 16) != 0) {
        *error = reason(errno);
        ::close(int(socket));
        return Invalid;
    }
    return socket;
}

Handle accept(Handle server, bool *failed)
{
    *failed = false;
    // Passes over aborted connections and those of other users until one of this user's turns up
    // or the queue is empty. An empty queue is no failure; running out of descriptors is.
    for (;;) {
        const int client = ::accept4(int(server), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            *failed = errno != EAGAIN && errno != EWOULDBLOCK;
            return Invalid;
        }
        if (peerIsThisUser(client))
            return client;
        ::close(client);
    }
}

bool send(Handle socket, QByteArrayView bytes, int timeoutMs)
{
    // The socket may take only a part: if 3000 of 8000 bytes go out, the view shrinks to the other
    // 5000. timeoutMs limits each wait for room, not the whole call. MSG_NOSIGNAL makes a hung-up
    // peer an error here instead of a signal that would end the program.
    while (!bytes.isEmpty()) {
        const ssize_t written =
            ::send(int(socket), bytes.data(), size_t(bytes.size()), MSG_NOSIGNAL);
        if (written > 0) {
            bytes = bytes.sliced(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(socket, POLLOUT, timeoutMs))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// Takes at most 4096 bytes a call; more stays queued for the next one. The end of the stream, a
// time-out and an error all come back as empty.
QByteArray receive(Handle socket, int timeoutMs)
{
    if (!waitFor(socket, POLLIN, timeoutMs))
        return {};
    char buffer[4096];
    ssize_t got;
    do
        got = ::recv(int(socket), buffer, sizeof buffer, 0);
    while (got < 0 && errno == EINTR);
    return got > 0 ? QByteArray(buffer, got) : QByteArray();
}

void close(Handle socket)
{
    if (socket >= 0)
        ::close(int(socket));
}

void remove(const QString &path)
{
    ::unlink(QFile::encodeName(path).constData());
}

} // namespace LocalSocket
