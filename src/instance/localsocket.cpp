/*
 * Turns Qt arguments into standard-library ones, hands each call to the LocalChannel function of
 * the same name and turns the result back. Nothing is kept between calls, so a handle given out
 * stays open until the caller passes it to close. Reasons come back through a local string and
 * replace the caller's text whether or not the call succeeded.
 */
#include "localsocket.h"

#include "localchannel.h"

#include <QFile>

// The single window's view of the local socket, in Qt's types; the work is done by the code that
// the small front program shares.
namespace LocalSocket {

namespace {

std::string encoded(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString decoded(const std::string &text)
{
    return QString::fromLocal8Bit(text);
}

} // namespace

bool available()
{
    return LocalChannel::available();
}

bool fits(const QString &path)
{
    return LocalChannel::fits(encoded(path));
}

bool isPrivateFolder(const QString &folder, QString *why)
{
    std::string reason;
    const bool result = LocalChannel::isPrivateFolder(encoded(folder), &reason);
    *why = decoded(reason);
    return result;
}

QString makePrivateFolder(const QString &parent, QString *why)
{
    std::string reason;
    const std::string folder = LocalChannel::makePrivateFolder(encoded(parent), &reason);
    *why = decoded(reason);
    // A path goes back through decodeName, the counterpart of encodeName, while reason texts are
    // read in the local 8-bit encoding.
    return QFile::decodeName(QByteArray::fromStdString(folder));
}

Handle connectTo(const QString &path, QDeadlineTimer deadline, bool *busy)
{
    // remainingTime is -1 for a deadline that never expires, which would give a time already past,
    // so for ever becomes a year.
    const auto left = deadline.isForever() ? std::chrono::hours(24 * 365)
                                           : std::chrono::milliseconds(deadline.remainingTime());
    return LocalChannel::connectTo(encoded(path), std::chrono::steady_clock::now() + left, busy);
}

Handle listenAt(const QString &path, QString *error)
{
    std::string reason;
    const Handle socket = LocalChannel::listenAt(encoded(path), &reason);
    *error = decoded(reason);
    return socket;
}

Handle accept(Handle server, bool *failed)
{
    return LocalChannel::accept(server, failed);
}

bool send(Handle socket, QByteArrayView bytes, int timeoutMs)
{
    return LocalChannel::send(socket, std::string_view(bytes.data(), size_t(bytes.size())),
                              timeoutMs);
}

QByteArray receive(Handle socket, int timeoutMs)
{
    return QByteArray::fromStdString(LocalChannel::receive(socket, timeoutMs));
}

void close(Handle socket)
{
    LocalChannel::close(socket);
}

void remove(const QString &path)
{
    LocalChannel::remove(encoded(path));
}

} // namespace LocalSocket
