#pragma once

#include <string>
#include <string_view>
#include <vector>

/// The program's command line, read the same way by the small front program and the window.
/// Qt's own options (-platform, -style, ...) are let through for Qt to read.
namespace Arguments {

/// The most buttons a start may name by number: every entry of a list is a button, 88 a page.
inline constexpr int ButtonCount = 32767;
/// The most pages there may be: as many as the longest lists fill, and one to grow into.
inline constexpr int PageCount = 373;

struct Invocation {
    enum Action {
        /// Open the window, or bring the running one to the front.
        Open,
        Toggle,
        Start,
        Page,
        /// Start the window program without showing its window, or leave the running one as it
        /// is.
        Background,
        /// Open the settings, in the running window if there is one.
        Settings,
        List,
        /// Register the key that shows and hides the window, or "none" to remove it.
        Shortcut,
        Help,
        Version,
        /// The command line is wrong: problem says why.
        Wrong,
    };
    Action action = Open;
    /// The button number or name of --start, the page of --page, the keys of --shortcut.
    std::string value;
    std::string problem;

    /// Whether the action is one for the running window, or a window opened for it.
    bool needsWindow() const
    {
        return action == Open || action == Toggle || action == Start || action == Page ||
               action == Background || action == Settings;
    }
};

Invocation parse(const std::vector<std::string> &arguments);
Invocation parse(int argc, const char *const *argv);

/// The one usage line, ending in a line break.
std::string usage();
/// What --help prints.
std::string help();
/// What --version prints.
std::string version();

/// Answers what needs neither a window nor the lists (a wrong command line, --help, --version):
/// prints it where it belongs and gives the exit status; -1 for every other action.
int answerAtOnce(const Invocation &invocation);

/// The button number that value names, or 0 when it is a name.
int buttonNumber(const std::string &value);

/// The value of Qt's option name ("platform", "display") in arguments, the last one given;
/// empty when none is.
std::string qtOption(const std::vector<std::string> &arguments, std::string_view name);

/// The first argument with which the front, having waited in vain for the running window, becomes
/// the window program, so that it says so at once instead of waiting again. It names the process,
/// which exec keeps: nobody passes it by chance, and parse() knows no such option.
std::string unansweredMark(long processId);
/// Whether argv carries unansweredMark(processId) first; the window program removes it then.
bool markedUnanswered(int argc, const char *const *argv, long processId);

} // namespace Arguments
