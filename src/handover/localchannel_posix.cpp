#include "localchannel.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace LocalChannel {

namespace {

bool toAddress(const std::string &path, sockaddr_un &address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

Handle newSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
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

// Whether the process at the other end runs as this user.
bool peerIsThisUser(Handle socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(socket), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           size == sizeof peer && peer.uid == ::geteuid();
}

std::string reason(int error)
{
    return std::strerror(error);
}

bool exists(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// path and every folder above it, those that are missing made open to this user only, as the
// first program to need a cache folder makes it.
bool makeFolders(const std::string &path, std::string *why)
{
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string folder = path.substr(0, end);
        struct stat info;
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST &&
            !(::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) {
            *why = folder + ": " + reason(errno);
            return false;
        }
        if (end == std::string::npos)
            return true;
    }
}

} // namespace

bool available()
{
    return true;
}

bool fits(const std::string &path)
{
    sockaddr_un address;
    return toAddress(path, address);
}

bool isPrivateFolder(const std::string &folder, std::string *why)
{
    if (folder.empty() || folder.front() != '/') {
        *why = folder + " is no absolute path";
        return false;
    }
    // Looked at through the folder itself, so that what is checked is what was opened; a link
    // is refused, since whoever owns it may point it elsewhere.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *why = folder + ": " + reason(errno);
        return false;
    }
    struct stat info;
    const bool known = ::fstat(fd, &info) == 0;
    ::close(fd);
    if (!known || !S_ISDIR(info.st_mode)) {
        *why = folder + " is no folder";
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        *why = folder + " belongs to another user";
        return false;
    }
    if ((info.st_mode & 07777) != 0700) {
        *why = folder + " is open to other users";
        return false;
    }
    return true;
}

std::string makePrivateFolder(const std::string &parent, std::string *why)
{
    if (parent.empty() || parent.front() != '/') {
        *why = parent + " is no absolute path";
        return {};
    }
    // Named after the user's number, which the environment cannot misstate as it can the name.
    const std::string folder =
        (parent == "/" ? std::string() : parent) + "/pellumo-" + std::to_string(::geteuid());
    if (!makeFolders(folder, why))
        return {};
    return isPrivateFolder(folder, why) ? folder : std::string();
}

Handle connectTo(const std::string &path, Deadline deadline, bool *busy)
{
    *busy = false;
    sockaddr_un address;
    if (!toAddress(path, address))
        return Invalid;
    // Only a socket that this user made is asked; anything else there is in the way, and is
    // replaced when the window listens.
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
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error == EAGAIN && remainingMs(deadline) > 0) {
            // The listener's queue is full; a local socket cannot be waited on for room.
            ::poll(nullptr, 0, std::min(20, remainingMs(deadline)));
            continue;
        }
        if (error == EINPROGRESS && waitFor(socket, POLLOUT, remainingMs(deadline))) {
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

Handle listenAt(const std::string &path, std::string *error)
{
    sockaddr_un address;
    if (!toAddress(path, address)) {
        *error = "the path is too long for a socket";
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

bool send(Handle socket, std::string_view bytes, int timeoutMs)
{
    while (!bytes.empty()) {
        const ssize_t written = ::send(int(socket), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written > 0) {
            bytes.remove_prefix(size_t(written));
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

std::string receive(Handle socket, int timeoutMs)
{
    if (!waitFor(socket, POLLIN, timeoutMs))
        return {};
    char buffer[4096];
    ssize_t got;
    do
        got = ::recv(int(socket), buffer, sizeof buffer, 0);
    while (got < 0 && errno == EINTR);
    return got > 0 ? std::string(buffer, size_t(got)) : std::string();
}

void close(Handle socket)
{
    if (socket >= 0)
        ::close(int(socket));
}

void remove(const std::string &path)
{
    ::unlink(path.c_str());
}

std::string resolvedPath(const std::string &folder)
{
    std::string path = folder;
    if (path.empty() || path.front() != '/') {
        char current[PATH_MAX];
        if (::getcwd(current, sizeof current))
            path = std::string(current) + '/' + path;
    }
    path = cleanPath(path);
    // The list folder is made by the first save: a start before it and one after must meet
    // at the same socket.
    std::vector<std::string> missing;
    while (path != "/" && !exists(path)) {
        const size_t slash = path.rfind('/');
        missing.insert(missing.begin(), path.substr(slash + 1));
        path = slash == 0 ? std::string("/") : path.substr(0, slash);
    }
    if (char *real = ::realpath(path.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    for (const std::string &name : missing)
        path += (path == "/" ? "" : "/") + name;
    return path;
}

} // namespace LocalChannel
