#pragma once

/// Starts commandLine, unchanged, as a new process whose main window opens maximized, and keeps
/// no handle to it. Plain Win32, so that it compiles without Qt.
bool startMaximized(const wchar_t *commandLine);
