#pragma once

#include <string>

/// Starts commandLine, unchanged, as a new process whose main window opens maximized, and keeps
/// no handle to it. Plain Win32, so that it compiles without Qt. When the start fails and reason
/// is given, it receives the system's message naming the program ("program: message"), or stays
/// empty when commandLine names no program at all.
bool startMaximized(const wchar_t *commandLine, std::wstring *reason);

/// Starts commandLine as startMaximized does, in folder when it is given (else where the launcher
/// runs), its window maximized or as the program chooses. When process is given, it receives the
/// process's handle, for the caller to close.
bool startProgram(const wchar_t *commandLine, const wchar_t *folder, bool maximized, void **process,
                  std::wstring *reason);

/// The program that commandLine names, by the system's rule for the first word: up to the closing
/// quote when it begins with one, else up to the first blank. Empty when it names none.
std::wstring programOf(const wchar_t *commandLine);

/// The system's own message for a GetLastError code, as one line without the closing period.
std::wstring systemMessage(unsigned long error);
