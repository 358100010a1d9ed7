#pragma once

#include "placementnotice.h"

#include <QString>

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
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;

    /// Receives why a start that was reported as begun failed after all.
    using LateFailure = std::function<void(const QString &reason)>;

    /// Starts commandLine unchanged. Reports nothing itself: the result says why a start failed
    /// and the caller decides whether and how to show it. Where the program is started only after
    /// the return (on Wayland, once the compositor has given its token), the result says it is
    /// under way, and a failure found then goes to lateFailure instead, on the event loop. A start
    /// still held when the starter goes is made then, without its token, and reports nothing.
    virtual StartResult start(const QString &commandLine, const LateFailure &lateFailure = {}) = 0;
    /// Where to tell, later and at most now and then, what the desktop lacks for bringing started
    /// programs up as asked.
    virtual void setNoticeHandler(PlacementNoticeHandler) {}
};

class ActivationTokenSource;

/// The system's program starter.
std::unique_ptr<ProgramStarter> createProgramStarter();
/// The system's program starter, with activation tokens from tokens (none: without tokens).
std::unique_ptr<ProgramStarter> createProgramStarter(std::unique_ptr<ActivationTokenSource> tokens);
