#pragma once

#include <QString>

#include <memory>

/// Starts a command line as a new, independent program whose main window should open maximized
/// and in front. The launcher neither waits for the program nor keeps a link to it.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;

    /// Starts commandLine unchanged; returns false when nothing could be started. Reports
    /// nothing itself.
    virtual bool start(const QString &commandLine) = 0;
};

/// The system's program starter.
std::unique_ptr<ProgramStarter> createProgramStarter();
