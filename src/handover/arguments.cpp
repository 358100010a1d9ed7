/*
 * Turns the command line into one action with at most one value. parse() walks the arguments once
 * from the left, steps over Qt's options together with their values, and settles on one option of
 * the program's own; the first error ends the walk and becomes the result. answerAtOnce() takes
 * that result, prints what a wrong line, help or version calls for and gives the exit status, or
 * -1 when the caller has to go on. Nothing is kept between calls, so the same arguments give the
 * same result in whichever program reads them.
 */
#include "arguments.h"

#include "protocol.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

namespace Arguments {

namespace {

// Qt's options that take a value, and those that take none; each also written with two dashes.
constexpr std::array<std::string_view, 27> QtValueOptions = {"platform",
                                                             "platformpluginpath",
                                                             "platformtheme",
                                                             "plugin",
                                                             "qwindowgeometry",
                                                             "qwindowicon",
                                                             "qwindowtitle",
                                                             "session",
                                                             "style",
                                                             "stylesheet",
                                                             "display",
                                                             "geometry",
                                                             "name",
                                                             "title",
                                                             "visual",
                                                             "ncols",
                                                             "cmap",
                                                             "im",
                                                             "inputstyle",
                                                             "fn",
                                                             "font",
                                                             "bg",
                                                             "background",
                                                             "fg",
                                                             "foreground",
                                                             "btn",
                                                             "button"};
constexpr std::array<std::string_view, 6> QtFlagOptions = {"reverse", "widgetcount", "nograb",
                                                           "dograb",  "sync",        "testability"};
// Qt's options that are only written with their value after "=".
constexpr std::array<std::string_view, 2> QtJoinedOptions = {"qmljsdebugger", "dialogs"};

template <size_t N> bool among(const std::array<std::string_view, N> &names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Empty text gives false, so a missing value never counts as a number. The plain comparison keeps
// out signs and spaces: "+5" and " 5" are names, not numbers.
bool allDigits(const std::string &text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Starts from a fresh Invocation, so nothing gathered before the error, such as an earlier --page,
// reaches the caller.
Invocation wrong(std::string problem)
{
    Invocation invocation;
    invocation.action = Invocation::Wrong;
    invocation.problem = std::move(problem);
    return invocation;
}

} // namespace

// Zero itself and empty text give 0 just as a name does, so a caller that must tell them apart
// asks allDigits() as well, as parse() does. "0042" loses its zeros and gives 42, "000" has
// nothing left and gives 0, and "1234567" gives -1, which fails a range check that starts at 1.
int buttonNumber(const std::string &value)
{
    if (!allDigits(value))
        return 0;
    // Leading zeros are no part of the number; kept from overflowing: any number this long is
    // out of range anyway.
    const std::string digits = value.substr(std::min(value.find_first_not_of('0'), value.size()));
    // Six digits make at most 999999, which fits an int, so std::stoi cannot throw here.
    return digits.size() > 6 ? -1 : digits.empty() ? 0 : std::stoi(digits);
}

// The order of the checks decides which answer wins: the form of an option comes first, then help,
// then conflicts, then ranges. So "--help --page 0" gives Help, since the range is not reached,
// while "--page 0 --help" is wrong at its first option, and "--help --page" is wrong because the
// value is missing.
Invocation parse(const std::vector<std::string> &arguments)
{
    Invocation result;
    // The program's own option accepted so far, as "--name"; help and version do not set it, since
    // they conflict with nothing.
    std::string given;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        // Refuses an empty argument and a lone "-" too, so at least one character follows the
        // first dash below.
        if (argument.size() < 2 || argument.front() != '-')
            return wrong("unexpected argument '" + argument + "'");
        std::string name = argument.substr(argument.starts_with("--") ? 2 : 1);
        std::string value;
        bool joined = false;
        // Splits at the first "=", so the value may hold more of them: "--start=a=b" gives "start"
        // and "a=b". joined tells "--start=", whose value is empty, from "--start", whose value is
        // the next argument.
        if (const size_t equals = name.find('='); equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
            joined = true;
        }
        // The X11 colour option keeps its one-dash spelling; with two dashes it is ours.
        const bool ours = argument.starts_with("--") && name == "background";
        if (among(QtValueOptions, name) && !ours) {
            // A separate value is skipped whatever it looks like: in "-style --toggle" the second
            // word belongs to Qt. When the value is joined, the test stops before ++i, so the
            // argument that follows is not lost.
            if (!joined && ++i == arguments.size())
                return wrong("option '" + argument + "' needs a value");
            continue;
        }
        // A flag with "=" or a joined option without it is not let through; it falls to the checks
        // below and ends as an unknown option.
        if ((among(QtFlagOptions, name) && !joined) || (among(QtJoinedOptions, name) && joined))
            continue;
        // Our options need two dashes, -h excepted. Qt's have to be matched before this point, or
        // "-platform" would be refused.
        if (!argument.starts_with("--") && argument != "-h")
            return wrong("unknown option '" + argument + "'");

        Invocation::Action action;
        bool takesValue = false;
        if (name == "toggle") {
            action = Invocation::Toggle;
        } else if (name == "start") {
            action = Invocation::Start;
            takesValue = true;
        } else if (name == "page") {
            action = Invocation::Page;
            takesValue = true;
        } else if (name == "background") {
            action = Invocation::Background;
        } else if (name == "settings") {
            action = Invocation::Settings;
        } else if (name == "list") {
            action = Invocation::List;
        } else if (name == "shortcut") {
            action = Invocation::Shortcut;
            takesValue = true;
        } else if (name == "help" || name == "h") {
            action = Invocation::Help;
        } else if (name == "version") {
            action = Invocation::Version;
        } else {
            return wrong("unknown option '" + argument + "'");
        }
        // Rebuilt without the value, so "--page=2" and "--page 3" count as the same option in the
        // conflict check below.
        const std::string option = "--" + name;
        if (takesValue && !joined) {
            // The next argument is the value even when it begins with a dash, so "--start -x" asks
            // for a button named "-x".
            if (++i == arguments.size())
                return wrong("option '" + option + "' needs a value");
            value = arguments[i];
        } else if (!takesValue && joined) {
            return wrong("option '" + option + "' takes no value");
        }
        // Asked for help, the rest of a well-formed line does not matter.
        const auto helps = [](Invocation::Action action) {
            return action == Invocation::Help || action == Invocation::Version;
        };
        // Help or version replaces an earlier action and its value. Of the two, the first given
        // wins, and later options are checked for their form but not stored.
        if (helps(action) || helps(result.action)) {
            if (!helps(result.action)) {
                result.action = action;
                result.value.clear();
            }
            continue;
        }
        // Repeating one option is allowed and the last value wins: "--page 2 --page 3" gives page
        // 3.
        if (!given.empty() && given != option)
            return wrong("options '" + given + "' and '" + option + "' cannot be given together");
        if (action == Invocation::Start) {
            const int number = buttonNumber(value);
            if (value.empty())
                return wrong("option '--start' needs a button number or name");
            // A name also gives number 0, so allDigits() keeps it out of this check; a number too
            // long to convert arrives as -1 and is refused.
            if (allDigits(value) && (number < 1 || number > ButtonCount))
                return wrong("button " + value + " is out of range: the buttons are 1 to " +
                             std::to_string(ButtonCount));
            // The window reads requests of a bounded size: a name that cannot reach it is
            // refused here, where the reason can be told.
            if (!allDigits(value) && value.size() > Handover::MaxArgument)
                return wrong("the button name is too long: at most " +
                             std::to_string(Handover::MaxArgument) + " bytes");
            // Passes a number on in one spelling, "007" as "7"; a name has number 0 here and stays
            // as typed.
            if (number > 0)
                value = std::to_string(number);
        } else if (action == Invocation::Page) {
            const int number = buttonNumber(value);
            if (!allDigits(value))
                return wrong("page '" + value + "' is no page number");
            // Zero and the -1 of a very long number both end here, after text and an empty value
            // were turned away as no number.
            if (number < 1 || number > PageCount)
                return wrong("page " + value + " is out of range: the pages are 1 to " +
                             std::to_string(PageCount) + " at most");
            value = std::to_string(number);
        } else if (action == Invocation::Shortcut && value.empty()) {
            return wrong("option '--shortcut' needs keys, such as Ctrl+Alt+Space, or none");
        }
        given = option;
        result.action = action;
        result.value = value;
    }
    return result;
}

// Takes both spellings, "-platform xcb" and "--platform=xcb", and a later one overwrites an
// earlier one. A name at the very end with no value after it is ignored.
std::string qtOption(const std::vector<std::string> &arguments, std::string_view name)
{
    std::string value;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (!argument.starts_with('-'))
            continue;
        const std::string_view given =
            std::string_view(argument).substr(argument.starts_with("--") ? 2 : 1);
        // The character after the name must be "=", so a search for "platform" does not take
        // "-platformtheme=x", where "theme=x" is left.
        if (given == name && i + 1 < arguments.size())
            value = arguments[++i];
        else if (given.starts_with(name) && given.substr(name.size()).starts_with('='))
            value = given.substr(name.size() + 1);
    }
    return value;
}

std::string unansweredMark(long processId)
{
    return "--pellumo-unanswered=" + std::to_string(processId);
}

bool markedUnanswered(int argc, const char *const *argv, long processId)
{
    // Without the argc test, a start with no arguments would compare against a null pointer.
    return argc > 1 && argv[1] == unansweredMark(processId);
}

Invocation parse(int argc, const char *const *argv)
{
    // Skips the program's name, but with argc 0 the range stays empty instead of starting beyond
    // its end.
    return parse(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
}

std::string usage()
{
    return "Usage: pellumo [--toggle | --start BUTTON | --page PAGE | --background | --settings | "
           "--list | --shortcut KEYS | --help | --version]\n";
}

std::string help()
{
    return usage() + R"(
Opens the launcher's window, or brings the one that runs to the front.

  --toggle          bring the window to the front, or minimize it when it is the
                    active window already
  --start BUTTON    start a button's program as a click on it does, without
                    bringing the window to the front; BUTTON is a number from 1
                    to 32767 (88 a page: page 2 begins with 89) or the name on
                    the button (letter case does not matter)
  --page PAGE       show page PAGE of the buttons, without bringing the window
                    to the front
  --background      start without showing the window, ready for the next start;
                    with a window running already, nothing changes
  --settings        open the settings, in the window that runs if there is one
  --list            print each button's number, name and launch string, one
                    button a line, separated by tabs: the 88 of page 1, and on
                    to the end of the longer list; no window is opened
  --shortcut KEYS   make KEYS, such as Ctrl+Alt+Space, show and hide the window
                    on this desktop, replacing the key set before; "none" takes
                    it away; on sway and Hyprland, prints the line to add to
                    their configuration instead
  --help            print this help
  --version         print the version

Qt's own options, such as -platform and -style, are passed on to Qt.
Exit status: 0 when done, 1 when it could not be done, 2 for a wrong command line.
)";
}

std::string version()
{
    // PELLUMO_VERSION has to be a string literal, since it is joined with its neighbours at
    // compile time.
    return "pellumo " PELLUMO_VERSION "\n";
}

// A wrong line goes to stderr, so whoever reads stdout gets nothing but the text asked for.
int answerAtOnce(const Invocation &invocation)
{
    switch (invocation.action) {
    case Invocation::Wrong:
        std::fputs(usage().c_str(), stderr);
        std::fprintf(stderr, "pellumo: %s\n", invocation.problem.c_str());
        return 2;
    case Invocation::Help:
        std::fputs(help().c_str(), stdout);
        return 0;
    case Invocation::Version:
        std::fputs(version().c_str(), stdout);
        return 0;
    default:
        return -1;
    }
}

} // namespace Arguments
