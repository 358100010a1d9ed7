// The installed pellumo: hands a start over to the running window in the time it takes to open
// a socket, and replaces itself with the window program only when a window has to open. It loads
// no library beyond the C++ runtime: loading Qt alone would take longer than the whole handover.
#include "arguments.h"
#include "protocol.h"
#include "windowprogram.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// As long as the window program itself waits for the running window.
constexpr auto AnswerTime = std::chrono::seconds(15);

int fail(const std::string &problem)
{
    std::fprintf(stderr, "pellumo: %s\n", problem.c_str());
    return 1;
}

int runWindowProgram(char *argv[])
{
    std::string why;
    const std::string program = WindowProgram::find(argv[0], &why);
    if (!program.empty())
        WindowProgram::replaceWith(program, argv, &why);
    return fail(why);
}

// The window program, told that the running window was asked and did not answer: it says so in a
// window at once, since the user has waited the whole deadline here already.
int runWindowProgramUnanswered(int argc, char *argv[])
{
    std::string mark = Arguments::unansweredMark(WindowProgram::processId());
    std::vector<char *> marked{argv[0], mark.data()};
    marked.insert(marked.end(), argv + 1, argv + argc);
    marked.push_back(nullptr);
    return runWindowProgram(marked.data());
}

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

Handover::Command commandOf(Arguments::Invocation::Action action)
{
    switch (action) {
    case Arguments::Invocation::Toggle:
        return Handover::Command::Toggle;
    case Arguments::Invocation::Start:
        return Handover::Command::Start;
    case Arguments::Invocation::Page:
        return Handover::Command::Page;
    case Arguments::Invocation::Background:
        return Handover::Command::Background;
    case Arguments::Invocation::Settings:
        return Handover::Command::Settings;
    default:
        return Handover::Command::Activate;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    const Arguments::Invocation invocation = Arguments::parse(argc, argv);
    if (const int status = Arguments::answerAtOnce(invocation); status >= 0)
        return status;
    switch (invocation.action) {
    case Arguments::Invocation::List:
        // Read by the window program, which reads the list files in their encoding; it opens
        // no window for it.
    case Arguments::Invocation::Shortcut:
        // The key is read and each desktop's settings are reached with Qt; no window either.
        return runWindowProgram(argv);
    default:
        break;
    }

    // Without a private place for the socket, the window program opens a window and says why.
    const Handover::Places places = Handover::placesFromEnvironment();
    std::string why;
    const std::string folder =
        Handover::privateFolder(places.runtimeFolder, places.cacheFolder, &why);
    if (folder.empty())
        return runWindowProgram(argv);

    const auto deadline = std::chrono::steady_clock::now() + AnswerTime;
    bool busy = false;
    const LocalChannel::Handle running =
        LocalChannel::connectTo(Handover::serverName(places.listFolder, folder), deadline, &busy);
    if (running != LocalChannel::Invalid) {
        busy = true;
        Handover::Request request;
        request.command = commandOf(invocation.action);
        request.argument = invocation.value;
        request.activationToken = environment("XDG_ACTIVATION_TOKEN");
        request.startupId = environment("DESKTOP_STARTUP_ID");
        const Handover::Reply reply = Handover::ask(running, request, deadline);
        LocalChannel::close(running);
        switch (reply.kind) {
        case Handover::Reply::Done:
            return 0;
        case Handover::Reply::Failed:
            return fail(reply.reason);
        case Handover::Reply::NotUnderstood:
            // A window of another version runs: one in the background would change nothing.
            if (invocation.action == Arguments::Invocation::Background)
                return 0;
            return fail("the window that is open is of another version of Pellumo and does not "
                        "understand this command; close it and run the command again");
        case Handover::Reply::Unanswered:
            break;
        }
    }
    // A window runs and let the whole deadline pass: this process becomes the window program only
    // to say so in a window. Otherwise no window runs, or the one that ran went away without an
    // answer, and the window program looks again, opening a window when none is there.
    if (busy && LocalChannel::remainingMs(deadline) <= 0)
        return runWindowProgramUnanswered(argc, argv);
    return runWindowProgram(argv);
}
