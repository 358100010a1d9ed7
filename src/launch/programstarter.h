#pragma once

#include "desktopids.h"
#include "placementnotice.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

/// What became of one start: the program runs, or why it does not, in words for the user.
struct StartResult {
    bool started = false;
    /// Why nothing was started; empty when started.
    QString reason;

    static StartResult ok() { return {true, {}}; }
    static StartResult failed(const QString &why) { return {false, why}; }
    explicit operator bool() const { return started; }
};

/// Starts a command line as a new, independent program whose main window should open maximized
/// and in front. The launcher neither waits for the program nor keeps a link to it.
/// A program that ends within this long of its start, failing, is told of.
constexpr int EndedAtOnceMs = 2000;

class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;

    /// Receives why a start that was reported as begun failed after all.
    using LateFailure = std::function<void(const QString &reason)>;
    /// Receives how a started program ended within EndedAtOnceMs of its start, when it ended
    /// failing: "with status 2", or by a signal.
    using EndedAtOnce = std::function<void(const QString &how)>;

    /// How one program is to be started beyond its words.
    struct Options {
        /// Where it starts; empty: where the launcher runs.
        QString workingFolder;
        /// Whether its first window is brought up maximized; it comes up in front either way.
        bool maximized = true;
        LateFailure lateFailure;
        EndedAtOnce endedAtOnce;
    };

    /// Starts commandLine unchanged. Reports nothing itself: the result says why a start failed
    /// and the caller decides whether and how to show it. Where the program is started only after
    /// the return (on Wayland, once the compositor has given its token), the result says it is
    /// under way, and a failure found then goes to lateFailure instead, on the event loop. A start
    /// still held when the starter goes is made then, without its token, and reports nothing.
    virtual StartResult start(const QString &commandLine, const Options &options) = 0;
    StartResult start(const QString &commandLine, const LateFailure &lateFailure = {})
    {
        return start(commandLine, Options{{}, true, lateFailure, {}});
    }
    /// Starts the program words.first() with the other words as its arguments, each as it
    /// stands, under the same rules as a launch string.
    virtual StartResult startWords(const QStringList &words, const Options &options);
    /// Where to tell, later and at most now and then, what the desktop lacks for bringing started
    /// programs up as asked.
    virtual void setNoticeHandler(PlacementNoticeHandler) {}
    /// Where to find the desktop ids of the entries that start a program file, which its
    /// windows may give as app id. Called on the GUI thread at each start: it reads no file.
    virtual void setDesktopIds(DesktopIdsOf) {}
};

class ActivationTokenSource;

/// The system's program starter.
std::unique_ptr<ProgramStarter> createProgramStarter();
/// The system's program starter, with activation tokens from tokens (none: without tokens).
std::unique_ptr<ProgramStarter> createProgramStarter(std::unique_ptr<ActivationTokenSource> tokens);
