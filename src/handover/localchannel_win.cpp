/*
 * Stands in for the socket operations with fixed answers: available() is false, opening a channel
 * gives Invalid, and sending or receiving moves nothing.
 */
#include "localchannel.h"

// Windows has no local sockets here yet: every start opens its own window.
namespace LocalChannel {

namespace {
constexpr char Unavailable[] = "local sockets are not available on this system";
}

bool available()
{
    return false;
}

bool fits(const std::string &)
{
    return false;
}

bool isPrivateFolder(const std::string &, std::string *why)
{
    *why = Unavailable;
    return false;
}

std::string makePrivateFolder(const std::string &, std::string *why)
{
    *why = Unavailable;
    return {};
}

// busy stays false, so a caller sees no listener rather than a full queue.
Handle connectTo(const std::string &, Deadline, bool *busy)
{
    *busy = false;
    return Invalid;
}

Handle listenAt(const std::string &, std::string *error)
{
    *error = Unavailable;
    return Invalid;
}

Handle accept(Handle, bool *failed)
{
    *failed = false;
    // With failed false, this reads as nobody waiting, not as an error.
    return Invalid;
}

bool send(Handle, std::string_view, int)
{
    return false;
}

std::string receive(Handle, int)
{
    return {};
}

void close(Handle) {}

void remove(const std::string &) {}

std::string resolvedPath(const std::string &path)
{
    // Handed back as given: a relative path stays relative here.
    return path;
}

} // namespace LocalChannel
