#pragma once

#include <QString>

/// What starting a program would run: the file found for program, the first word of a launch
/// string, or why none can run, in words for the user.
struct ProgramLookup {
    /// The file that would run; empty when there is none.
    QString file;
    /// Why nothing would run; empty when file can.
    QString problem;
};

/// Looks program up as a start would: a path as it stands, a bare name on PATH.
ProgramLookup lookUpProgram(const QString &program);

/// The reason a start gives for a launch string that names no program.
QString noProgramReason();
