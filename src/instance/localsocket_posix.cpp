#include "localsocket.h"

#include <QFile>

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

bool toAddress(const QString &path, sockaddr_un &address)
{
    const QByteArray encoded = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (encoded.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, encoded.constData(), encoded.size());
    return true;
}

Handle newSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

bool waitFor(Handle socket, short events, int timeoutMs)
{
    pollfd entry{int(socket), events, 0};
    int ready;
    do
        ready = ::poll(&entry, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}

} // namespace

Handle connectTo(const QString &path)
{
    sockaddr_un address;
    if (!toAddress(path, address))
        return Invalid;
    const Handle socket = newSocket();
    if (socket < 0)
        return Invalid;
    int result;
    do
        result =
            ::connect(int(socket), reinterpret_cast<const sockaddr *>(&address), sizeof address);
    while (result < 0 && errno == EINTR);
    if (result < 0) {
        ::close(int(socket));
        return Invalid;
    }
    return socket;
}

Handle listenAt(const QString &path, QString *error)
{
    sockaddr_un address;
    if (!toAddress(path, address)) {
        *error = QStringLiteral("the path is too long for a socket");
        return Invalid;
    }
    const Handle socket = newSocket();
    if (socket < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return Invalid;
    }
    ::unlink(address.sun_path);
    // Created open to this user only: no moment in which another could connect.
    const mode_t mask = ::umask(0077);
    const bool bound =
        ::bind(int(socket), reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::umask(mask);
    if (!bound || ::listen(int(socket), 16) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(int(socket));
        return Invalid;
    }
    ::fcntl(int(socket), F_SETFL, ::fcntl(int(socket), F_GETFL) | O_NONBLOCK);
    return socket;
}

Handle accept(Handle server)
{
    int client;
    do
        client = ::accept4(int(server), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    while (client < 0 && errno == EINTR);
    return client < 0 ? Invalid : client;
}

bool send(Handle socket, QByteArrayView bytes, int timeoutMs)
{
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
