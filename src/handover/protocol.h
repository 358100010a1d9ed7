#pragma once

#include "localchannel.h"

#include <optional>
#include <string>
#include <string_view>

/// What a later start and the running window say to each other, the same in the small front
/// program and in the window. A request is a first line, lines of KEY=VALUE and an empty line;
/// the answer is one line.
///
/// A plain start sends "activate", which every version of the window has understood. Any other
/// command goes in a request that starts with "pellumo VERSION"; a window that does not know
/// the command answers "unknown", and one from before commands existed closes the connection
/// without a word. Either way the start can tell the user to close the older window.
namespace Handover {

/// The version of the protocol that this build speaks.
inline constexpr int Version = 2;

/// The longest request that the window reads.
inline constexpr size_t MaxRequest = 8192;
/// The longest activation token or startup id passed on.
inline constexpr size_t MaxTokenSize = 256;
/// The longest button name that a start hands over: escaped and with the longest tokens, its
/// request still fits in MaxRequest.
inline constexpr size_t MaxArgument = 3072;

/// Whether value may be handed to the window system as a token: printable ASCII of at most
/// MaxTokenSize bytes. The window system's connection breaks on a message too large for it.
bool acceptableToken(std::string_view value);

/// Background asks a running window for nothing: a start in the background finds one there and
/// leaves it as it is. Settings opens the window's settings.
enum class Command { Activate, Toggle, Start, Page, Background, Settings };

/// The wire name of a command: "activate", "toggle", "start", "page", "background",
/// "settings".
std::string_view commandName(Command command);
std::optional<Command> commandNamed(std::string_view name);

struct Request {
    Command command = Command::Activate;
    /// The button number or name of a start, the page number of a page.
    std::string argument;
    std::string activationToken;
    std::string startupId;
    /// The protocol version of the start that sent the request; 1 for a plain "activate".
    int version = Version;
};

/// The request as sent; tokens that are not acceptable are left out.
std::string encode(const Request &request);

/// What the window makes of the bytes it received so far.
struct Received {
    enum Kind {
        /// The request is not complete yet.
        Incomplete,
        /// A request the window understands: request holds it.
        Understood,
        /// A request from a start of the program with a command this window does not know.
        UnknownCommand,
        /// A request of this program's longer than MaxRequest.
        TooLong,
        /// Not a request of this program's.
        Garbage,
    };
    Kind kind = Incomplete;
    Request request;
};
Received decode(std::string_view bytes);

/// The answers: done, failed for reason, or not understood.
inline constexpr char AnswerOk[] = "ok\n";
inline constexpr char AnswerUnknown[] = "unknown\n";
std::string failureAnswer(std::string_view reason);
/// Why a request that came out TooLong is refused.
inline constexpr char TooLongReason[] = "the request is too long";

/// What a start learned from the running window.
struct Reply {
    enum Kind {
        /// The window did what was asked.
        Done,
        /// The window could not do it; reason says why.
        Failed,
        /// The window does not know the command: it is of another version.
        NotUnderstood,
        /// The window did not answer in time, or hung up without a word on a plain request.
        Unanswered,
    };
    Kind kind = Unanswered;
    std::string reason;
};
Reply decodeReply(std::string_view answer, const Request &request);

/// Sends request on socket and waits for the one-line answer until deadline.
Reply ask(LocalChannel::Handle socket, const Request &request, LocalChannel::Deadline deadline);

/// The folder for the socket: runtimeFolder when it belongs to this user alone, otherwise a
/// folder of this user's own in cacheFolder, made when missing. Empty when neither is private or
/// has room for the socket's name, with the reason in why.
std::string privateFolder(const std::string &runtimeFolder, const std::string &cacheFolder,
                          std::string *why);
/// The socket's path: one per list folder, in the private folder.
std::string serverName(const std::string &listFolder, const std::string &privateFolder);

/// The list folder, the socket's folder and the cache folder that stands in for it, as the
/// program finds them in the environment, where it is started with no display.
struct Places {
    std::string listFolder;
    std::string runtimeFolder;
    /// Empty when the environment names none.
    std::string cacheFolder;
};
Places placesFromEnvironment();

/// text with backslash, tab, line feed and carriage return written as the desktop-entry rules
/// write them in a string value.
std::string escaped(std::string_view text);
/// The text that escaped wrote.
std::string unescaped(std::string_view text);

} // namespace Handover
