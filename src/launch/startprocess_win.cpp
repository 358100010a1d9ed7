#include "startprocess_win.h"

#include <windows.h>

namespace {

bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// Some messages name the file themselves through an insert ("%1 is not a valid Win32
// application"); it is filled in here rather than by FormatMessageW, which would read it from an
// argument list. The others are put after the program's name.
std::wstring namingProgram(std::wstring message, const std::wstring &program)
{
    const std::wstring insert = L"%1";
    std::size_t at = message.find(insert);
    if (at == std::wstring::npos)
        return program + L": " + message;
    for (; at != std::wstring::npos; at = message.find(insert, at + program.size()))
        message.replace(at, insert.size(), program);
    return message;
}

} // namespace

std::wstring programOf(const wchar_t *commandLine)
{
    const std::wstring line(commandLine ? commandLine : L"");
    std::size_t begin = 0;
    while (begin < line.size() && isBlank(line[begin]))
        ++begin;
    if (begin < line.size() && line[begin] == L'"') {
        const std::size_t end = line.find(L'"', begin + 1);
        return line.substr(begin + 1, end == std::wstring::npos ? end : end - begin - 1);
    }
    std::size_t end = begin;
    while (end < line.size() && !isBlank(line[end]))
        ++end;
    return line.substr(begin, end - begin);
}

std::wstring systemMessage(unsigned long error)
{
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    // The system ends its messages with a period and CR LF, and a few run over several lines;
    // the reason is shown after a colon within one line.
    std::wstring message;
    for (DWORD i = 0; buffer && i < length; ++i) {
        const bool lineEnd = buffer[i] == L'\r' || buffer[i] == L'\n';
        if (!lineEnd)
            message += buffer[i];
        else if (!message.empty() && message.back() != L' ')
            message += L' ';
    }
    LocalFree(buffer);
    while (!message.empty() && (isBlank(message.back()) || message.back() == L'.'))
        message.pop_back();
    if (message.empty())
        message = L"error " + std::to_wstring(error);
    return message;
}

bool startMaximized(const wchar_t *commandLine, std::wstring *reason)
{
    return startProgram(commandLine, nullptr, true, nullptr, reason);
}

bool startProgram(const wchar_t *commandLine, const wchar_t *folder, bool maximized,
                  void **processHandle, std::wstring *reason)
{
    if (processHandle)
        *processHandle = nullptr;
    if (reason)
        reason->clear();
    const std::wstring program = programOf(commandLine);
    if (program.empty())
        return false;
    // CreateProcessW may write into the command line, so it gets a copy of its own.
    std::wstring line(commandLine);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Without the flag the program's window opens as it chooses; it comes in front either way,
    // as the program was started by the user's own doing.
    startup.dwFlags = maximized ? STARTF_USESHOWWINDOW : 0;
    startup.wShowWindow = SW_SHOWMAXIMIZED;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder && *folder ? folder : nullptr, &startup, &process)) {
        const DWORD error = GetLastError();
        if (reason)
            *reason = namingProgram(systemMessage(error), program);
        return false;
    }
    CloseHandle(process.hThread);
    if (processHandle)
        *processHandle = process.hProcess;
    else
        CloseHandle(process.hProcess);
    return true;
}
