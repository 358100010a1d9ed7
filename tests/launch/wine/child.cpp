// A small window program for the Windows start test. It shows its window the way it was asked to,
// waits until the window is active, then writes what it saw to the file named by
// PELLUMO_CHILD_REPORT and closes. The command line is left alone, since it is what is checked.
#include "utf8.h"
#include <windows.h>

#include <shellapi.h>

#include <string>

namespace {

void pumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Written under a second name and then renamed, so the test never reads half a report.
void writeReport(const std::string &text)
{
    wchar_t path[MAX_PATH];
    if (!GetEnvironmentVariableW(L"PELLUMO_CHILD_REPORT", path, MAX_PATH))
        return;
    const std::wstring partial = std::wstring(path) + L".part";
    const HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
    MoveFileExW(partial.c_str(), path, MOVEFILE_REPLACE_EXISTING);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    windowClass.lpszClassName = L"PellumoChild";
    RegisterClassW(&windowClass);
    const HWND window =
        CreateWindowW(L"PellumoChild", L"Pellumo child", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                      CW_USEDEFAULT, 400, 300, nullptr, nullptr, instance, nullptr);
    ShowWindow(window, show);
    UpdateWindow(window);

    // Activation reaches the window through the event queue; give it generous time on a busy
    // machine, and report what is true then.
    for (int tries = 0; tries < 300 && GetForegroundWindow() != window; ++tries) {
        pumpMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    }
    pumpMessages();

    std::string report;
    report += "show=" + std::to_string(show) + "\n";
    report +=
        "startupflags=" + std::to_string(startup.dwFlags & STARTF_USESHOWWINDOW ? 1 : 0) + "\n";
    report += "startupshow=" + std::to_string(startup.wShowWindow) + "\n";
    report += "zoomed=" + std::to_string(IsZoomed(window) ? 1 : 0) + "\n";
    report += "foreground=" + std::to_string(GetForegroundWindow() == window ? 1 : 0) + "\n";
    report += "commandline=" + utf8(GetCommandLineW()) + "\n";
    int count = 0;
    if (wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            report += "arg=" + utf8(arguments[i]) + "\n";
        LocalFree(arguments);
    }
    writeReport(report);
    DestroyWindow(window);
    return 0;
}
