#include "protocol.h"

#include "sha256.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Handover {

namespace {

constexpr char PlainRequest[] = "activate";
constexpr char VersionedRequest[] = "pellumo ";
constexpr char TokenKey[] = "XDG_ACTIVATION_TOKEN=";
constexpr char StartupIdKey[] = "DESKTOP_STARTUP_ID=";
constexpr char CommandKey[] = "command=";
constexpr char ArgumentKey[] = "argument=";
constexpr char FailedAnswer[] = "failed ";

// What a request holds besides its argument, at most: the first line, the command and the keys,
// the two tokens at their longest and the empty line that ends it.
constexpr size_t MostBesidesArgument = 16 + std::size(CommandKey) + 8 + std::size(ArgumentKey) +
                                       std::size(TokenKey) + std::size(StartupIdKey) +
                                       2 * MaxTokenSize + 8;
// Escaping at most doubles the argument.
static_assert(2 * MaxArgument + MostBesidesArgument <= MaxRequest);

std::string field(const char *key, const std::string &value)
{
    if (!acceptableToken(value))
        return {};
    return key + value + '\n';
}

std::vector<std::string_view> lines(std::string_view text)
{
    std::vector<std::string_view> found;
    for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        found.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return found;
}

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

} // namespace

bool acceptableToken(std::string_view value)
{
    return !value.empty() && value.size() <= MaxTokenSize &&
           std::all_of(value.begin(), value.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

std::string_view commandName(Command command)
{
    switch (command) {
    case Command::Activate:
        return "activate";
    case Command::Toggle:
        return "toggle";
    case Command::Start:
        return "start";
    case Command::Page:
        return "page";
    case Command::Background:
        return "background";
    case Command::Settings:
        return "settings";
    }
    return {};
}

std::optional<Command> commandNamed(std::string_view name)
{
    for (const Command command : {Command::Activate, Command::Toggle, Command::Start, Command::Page,
                                  Command::Background, Command::Settings}) {
        if (commandName(command) == name)
            return command;
    }
    return std::nullopt;
}

std::string encode(const Request &request)
{
    std::string text;
    if (request.command == Command::Activate) {
        text = std::string(PlainRequest) + '\n';
    } else {
        text = VersionedRequest + std::to_string(Version) + '\n' + CommandKey +
               std::string(commandName(request.command)) + '\n' + ArgumentKey +
               escaped(request.argument) + '\n';
    }
    return text + field(TokenKey, request.activationToken) +
           field(StartupIdKey, request.startupId) + '\n';
}

Received decode(std::string_view bytes)
{
    Received received;
    const size_t end = bytes.find("\n\n");
    if (end == std::string_view::npos) {
        // A start of this program is told that its request cannot be read, not left to guess.
        if (bytes.size() >= MaxRequest)
            received.kind = bytes.starts_with(VersionedRequest) || bytes.starts_with(PlainRequest)
                                ? Received::TooLong
                                : Received::Garbage;
        return received;
    }
    const std::vector<std::string_view> all = lines(bytes.substr(0, end));
    Request &request = received.request;
    std::string_view command;
    if (all.front() == PlainRequest) {
        request.version = 1;
        command = PlainRequest;
    } else if (all.front().starts_with(VersionedRequest)) {
        request.version = std::atoi(std::string(all.front().substr(8)).c_str());
    } else {
        received.kind = Received::Garbage;
        return received;
    }
    // Whatever another program sent is checked before it reaches the window system.
    for (const std::string_view line : all) {
        const auto value = [line](const char *key) { return line.substr(std::strlen(key)); };
        if (line.starts_with(TokenKey) && acceptableToken(value(TokenKey)))
            request.activationToken = value(TokenKey);
        else if (line.starts_with(StartupIdKey) && acceptableToken(value(StartupIdKey)))
            request.startupId = value(StartupIdKey);
        else if (line.starts_with(CommandKey) && request.version > 1)
            command = value(CommandKey);
        else if (line.starts_with(ArgumentKey))
            request.argument = unescaped(value(ArgumentKey));
    }
    const std::optional<Command> known = commandNamed(command);
    received.kind = known ? Received::Understood : Received::UnknownCommand;
    if (known)
        request.command = *known;
    return received;
}

std::string failureAnswer(std::string_view reason)
{
    return FailedAnswer + escaped(reason) + '\n';
}

Reply decodeReply(std::string_view answer, const Request &request)
{
    if (answer == AnswerOk)
        return {Reply::Done, {}};
    if (answer.starts_with(FailedAnswer) && answer.ends_with('\n'))
        return {Reply::Failed, unescaped(answer.substr(7, answer.size() - 8))};
    // A window from before commands closes a connection with a request it does not know.
    if (answer == AnswerUnknown || (answer.empty() && request.command != Command::Activate))
        return {Reply::NotUnderstood, {}};
    return {Reply::Unanswered, {}};
}

Reply ask(LocalChannel::Handle socket, const Request &request, LocalChannel::Deadline deadline)
{
    std::string answer;
    if (!LocalChannel::send(socket, encode(request), LocalChannel::remainingMs(deadline)))
        return {Reply::Unanswered, {}};
    bool ended = false;
    while (answer.find('\n') == std::string::npos && answer.size() < MaxRequest) {
        const int left = LocalChannel::remainingMs(deadline);
        if (left <= 0)
            break;
        const std::string more = LocalChannel::receive(socket, left);
        if (more.empty()) {
            ended = LocalChannel::remainingMs(deadline) > 0;
            break;
        }
        answer += more;
    }
    // Silence until the deadline is no answer, whatever the request.
    if (answer.empty() && !ended)
        return {Reply::Unanswered, {}};
    return decodeReply(answer, request);
}

std::string privateFolder(const std::string &runtimeFolder, const std::string &cacheFolder,
                          std::string *why)
{
    // Whoever may write to the folder could answer in the window's place, or keep it from
    // listening; a path that does not fit a socket's address cannot be listened on.
    std::vector<std::string> problems;
    const auto fitting = [&problems](const std::string &folder) {
        if (LocalChannel::fits(serverName("/", folder)))
            return true;
        problems.push_back(folder + " is too long for a socket's path");
        return false;
    };
    std::string problem;
    if (runtimeFolder.empty()) {
        problems.push_back("there is no runtime folder");
    } else {
        const std::string folder = LocalChannel::cleanPath(runtimeFolder);
        if (!LocalChannel::isPrivateFolder(folder, &problem))
            problems.push_back(problem);
        else if (fitting(folder))
            return folder;
    }
    // Not the shared temporary folder: another user could make this user's folder there first,
    // and so have each start open a window of its own.
    if (cacheFolder.empty()) {
        problems.push_back("there is no cache folder");
    } else {
        const std::string folder =
            LocalChannel::makePrivateFolder(LocalChannel::cleanPath(cacheFolder), &problem);
        if (folder.empty())
            problems.push_back(problem);
        else if (fitting(folder))
            return folder;
    }
    why->clear();
    for (const std::string &each : problems)
        *why += (why->empty() ? "" : "; ") + each;
    return {};
}

std::string serverName(const std::string &listFolder, const std::string &privateFolder)
{
    // A digest keeps the name short: a socket's path has room for about a hundred bytes. In a
    // private folder any good spread of names would do; SHA-256 it stays, since every version
    // listened at this name: a start after an upgrade finds the window that is open, and is
    // told when that window is too old for its command, instead of opening a second one.
    const std::string digest = sha256Hex(LocalChannel::resolvedPath(listFolder)).substr(0, 16);
    return (privateFolder.ends_with('/') ? privateFolder : privateFolder + '/') + "pellumo-" +
           digest;
}

Places placesFromEnvironment()
{
    Places places;
    std::string data = environment("XDG_DATA_HOME");
    if (data.empty()) {
        const std::string home = environment("HOME");
        data = (home.empty() ? std::string("/") : home) + "/.local/share";
    }
    places.listFolder = data + "/pellumo";
    places.runtimeFolder = environment("XDG_RUNTIME_DIR");
    // Only an absolute cache folder counts: a relative one would differ with the current folder.
    places.cacheFolder = environment("XDG_CACHE_HOME");
    if (!places.cacheFolder.starts_with('/')) {
        const std::string home = environment("HOME");
        places.cacheFolder = home.starts_with('/') ? home + "/.cache" : std::string();
    }
    return places;
}

std::string escaped(std::string_view text)
{
    std::string result;
    for (const char c : text) {
        switch (c) {
        case '\\':
            result += "\\\\";
            break;
        case '\t':
            result += "\\t";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\r':
            result += "\\r";
            break;
        default:
            result += c;
        }
    }
    return result;
}

std::string unescaped(std::string_view text)
{
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            result += text[i];
            continue;
        }
        switch (text[++i]) {
        case 't':
            result += '\t';
            break;
        case 'n':
            result += '\n';
            break;
        case 'r':
            result += '\r';
            break;
        case 's':
            result += ' ';
            break;
        default:
            result += text[i];
        }
    }
    return result;
}

} // namespace Handover
