// Drives the launcher's Windows program start under test: starts child.exe, which lies beside it,
// through startMaximized with several command lines, reads what the child saw, and checks that
// starts which cannot work fail with the system's reason. Prints one line per check and exits
// non-zero when any failed.
#include "startprocess_win.h"
#include "utf8.h"

#include <windows.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

int failures = 0;

void print(const std::string &line)
{
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), DWORD(text.size()), &written, nullptr);
}

// Records a failure and carries on, so a caller must return by itself when later steps need this
// one to have worked, as checkStart does.
void check(bool ok, const std::string &what, const std::string &detail = {})
{
    if (!ok)
        ++failures;
    print(std::string(ok ? "PASS " : "FAIL ") + what + (detail.empty() ? "" : ": " + detail));
}

void checkEqual(const std::string &actual, const std::string &expected, const std::string &what)
{
    check(actual == expected, what,
          actual == expected ? actual : "got [" + actual + "], expected [" + expected + "]");
}

// Gives no trailing backslash, so callers add one themselves: C:\t\driver.exe becomes C:\t.
std::wstring folderOfThisProgram()
{
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), DWORD(path.size())));
    return path.substr(0, path.find_last_of(L'\\'));
}

// What the child wrote: its key=value lines, with the arguments kept in order.
struct Report {
    bool arrived = false;
    // A list rather than a map, because the key arg comes once per argument and their order
    // matters.
    std::vector<std::pair<std::string, std::string>> lines;

    // The first match wins. A missing key gives a text no check expects, so the comparison fails
    // and shows it.
    std::string value(const std::string &key) const
    {
        for (const auto &[k, v] : lines)
            if (k == key)
                return v;
        return "(none)";
    }
    std::vector<std::string> arguments() const
    {
        std::vector<std::string> result;
        for (const auto &[k, v] : lines)
            if (k == "arg")
                result.push_back(v);
        return result;
    }
};

Report waitForReport(const std::wstring &path)
{
    // Gives up after 1200 waits of 100 ms, about two minutes; the open below then fails and leaves
    // arrived false. The child renames its finished file into place, so once the path exists the
    // report is complete.
    Report report;
    // The child writes once its window is up; Wine may take long to start it on a busy machine.
    for (int tries = 0; tries < 1200 && GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
         ++tries)
        Sleep(100);
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return report;
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        text.append(buffer, read);
    CloseHandle(file);
    report.arrived = true;
    // Splits at the first equals sign only, so arg=a=b keeps the value a=b. Lines without one are
    // dropped, and a last line without a newline runs to the end of the text.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            report.lines.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        start = end + 1;
    }
    return report;
}

// Starts commandLine and checks that the child came up maximized, in front, and with the
// command line exactly as given.
void checkStart(const std::string &name, const std::wstring &folder,
                const std::wstring &commandLine, const std::vector<std::string> &arguments)
{
    // Each start gets its own file, report-1.txt, report-2.txt and so on. One left from an earlier
    // run must go first, or waitForReport would take it for the new answer.
    static int number = 0;
    const std::wstring reportPath = folder + L"\\report-" + std::to_wstring(++number) + L".txt";
    DeleteFileW(reportPath.c_str());
    // The child looks up its report path in this variable, so it has to be set before the start.
    SetEnvironmentVariableW(L"PELLUMO_CHILD_REPORT", reportPath.c_str());

    // Filled beforehand, so that an empty reason afterwards proves startMaximized cleared it.
    std::wstring reason = L"(untouched)";
    const bool started = startMaximized(commandLine.c_str(), &reason);
    check(started, name + ": started", utf8(commandLine));
    check(reason.empty(), name + ": no reason after a start", utf8(reason));
    if (!started)
        return;
    const Report report = waitForReport(reportPath);
    check(report.arrived, name + ": the child reported");
    if (!report.arrived)
        return;
    print("     child: show=" + report.value("show") + " startupflags=" +
          report.value("startupflags") + " startupshow=" + report.value("startupshow") +
          " zoomed=" + report.value("zoomed") + " foreground=" + report.value("foreground"));
    checkEqual(report.value("show"), std::to_string(SW_SHOWMAXIMIZED), name + ": nCmdShow");
    checkEqual(report.value("startupflags"), "1", name + ": STARTF_USESHOWWINDOW");
    checkEqual(report.value("startupshow"), std::to_string(SW_SHOWMAXIMIZED),
               name + ": wShowWindow");
    checkEqual(report.value("zoomed"), "1", name + ": IsZoomed");
    checkEqual(report.value("foreground"), "1", name + ": in front");
    checkEqual(report.value("commandline"), utf8(commandLine), name + ": command line unchanged");
    const std::vector<std::string> got = report.arguments();
    check(got.size() == arguments.size(), name + ": argument count",
          std::to_string(got.size()) + " of " + std::to_string(arguments.size()));
    // Argument 0, the program's own path, is counted but not compared here; the command line check
    // covers its text. Both bounds are needed because a wrong count does not end the function.
    for (std::size_t i = 1; i < got.size() && i < arguments.size(); ++i)
        checkEqual(got[i], arguments[i], name + ": argument " + std::to_string(i));
}

// Starts commandLine, which cannot work, and checks that it fails with the expected reason.
void checkFailure(const std::string &name, const std::wstring &commandLine,
                  const std::wstring &expectedReason)
{
    std::wstring reason = L"(untouched)";
    const bool started = startMaximized(commandLine.c_str(), &reason);
    check(!started, name + ": fails", "[" + utf8(commandLine) + "]");
    checkEqual(utf8(reason), utf8(expectedReason), name + ": reason");
    check(!startMaximized(commandLine.c_str(), nullptr), name + ": fails without a reason asked");
}

// The system's message as FormatMessageW gives it, untouched.
std::wstring rawSystemMessage(DWORD error)
{
    // Inserts are ignored so that placeholders such as %1 stay in the text. Without a message the
    // length is 0 and the result is empty.
    wchar_t buffer[1024] = {};
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       0, buffer, DWORD(std::size(buffer)), nullptr);
    return std::wstring(buffer, length);
}

void checkSystemMessages()
{
    for (const DWORD error :
         {DWORD(ERROR_FILE_NOT_FOUND), DWORD(ERROR_ACCESS_DENIED), DWORD(ERROR_BAD_EXE_FORMAT)}) {
        const std::wstring raw = rawSystemMessage(error);
        const std::wstring message = systemMessage(error);
        const std::string name = "message " + std::to_string(error);
        std::wstring shown = raw;
        while (!shown.empty() && (shown.back() == L'\r' || shown.back() == L'\n'))
            shown.pop_back();
        check(!raw.empty(), name + ": the system has one", "[" + utf8(shown) + "]");
        // The message has to be a beginning of the raw text, which allows a trimmed end but no
        // rewording. An empty message would also match as a beginning, so it is ruled out first.
        check(!message.empty() && raw.compare(0, message.size(), message) == 0,
              name + ": the system's own words", "[" + utf8(message) + "]");
        check(message.find_first_of(L"\r\n") == std::wstring::npos && message.back() != L'.' &&
                  message.back() != L' ',
              name + ": one line, no closing period");
    }
    // With no text to show, the code itself is given in decimal: 0x2000FFFF is 536936447.
    check(systemMessage(0x2000FFFF) == L"error 536936447", "a code the system has no words for",
          utf8(systemMessage(0x2000FFFF)));
}

void checkProgramOf()
{
    // Leading blanks and tabs are skipped. A quoted program runs to the closing quote, or to the
    // end when there is none; an unquoted one stops at the first blank or tab. Empty quotes give
    // an empty program even when more text follows.
    const std::pair<const wchar_t *, const wchar_t *> cases[] = {
        {L"C:\\tools\\edit.exe notes.txt", L"C:\\tools\\edit.exe"},
        {L"\"C:\\two words\\edit.exe\" \"a b\"", L"C:\\two words\\edit.exe"},
        {L"  \t edit.exe", L"edit.exe"},
        {L"\"C:\\unclosed quote", L"C:\\unclosed quote"},
        {L"edit.exe\t-x", L"edit.exe"},
        {L"", L""},
        {L"   ", L""},
        {L"\"\" edit.exe", L""},
    };
    for (const auto &[line, program] : cases)
        checkEqual(utf8(programOf(line)), utf8(program), "program of [" + utf8(line) + "]");
}

} // namespace

int main()
{
    const std::wstring folder = folderOfThisProgram();
    const std::wstring child = folder + L"\\child.exe";

    checkProgramOf();
    checkSystemMessages();

    checkStart("plain", folder, L"\"" + child + L"\"", {utf8(child)});

    // A program in a folder with a blank in its name, and arguments that need the system's
    // quoting rules: the text must reach the program as it was written.
    const std::wstring blankFolder = folder + L"\\two words";
    // The result is not looked at, since the folder may exist from an earlier run; the copy below
    // likewise replaces an existing file.
    CreateDirectoryW(blankFolder.c_str(), nullptr);
    const std::wstring blankChild = blankFolder + L"\\child.exe";
    check(CopyFileW(child.c_str(), blankChild.c_str(), FALSE), "copy the child into [two words]");
    // The child splits this into eight arguments: an escaped quote inside quotes becomes a plain
    // quote, the double blank separates only once, the backslash before s stays, and the bare pair
    // of quotes is an empty argument.
    checkStart(
        "quotes and blanks", folder,
        L"\"" + blankChild +
            L"\" plain \"two words\" \"say \\\"hi\\\"\"  back\\slash \"\" Gr\u00fc\u00dfe end",
        {utf8(blankChild), "plain", "two words", "say \"hi\"", "back\\slash", "",
         utf8(L"Gr\u00fc\u00dfe"), "end"});

    const std::wstring missing = folder + L"\\no such program.exe";
    checkFailure("missing program", L"\"" + missing + L"\" argument",
                 missing + L": " + systemMessage(ERROR_FILE_NOT_FOUND));
    checkFailure("folder", L"\"" + blankFolder + L"\"",
                 blankFolder + L": " + systemMessage(ERROR_ACCESS_DENIED));
    // A document is no program; the system's message for that names the file itself.
    const std::wstring document = folder + L"\\notes.txt";
    const HANDLE file = CreateFileW(document.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    check(file != INVALID_HANDLE_VALUE, "write a document");
    // The handle shares nothing, so while it is open the start could not open the document and
    // would fail for another reason.
    CloseHandle(file);
    // Where the message holds %1, the path takes the place of those two characters; otherwise the
    // path goes in front, as in the checks above.
    std::wstring notProgram = systemMessage(ERROR_BAD_EXE_FORMAT);
    if (const std::size_t at = notProgram.find(L"%1"); at != std::wstring::npos)
        notProgram.replace(at, 2, document);
    else
        notProgram = document + L": " + notProgram;
    checkFailure("document", document, notProgram);
    // These three name no program at all, so the start fails with an empty reason instead of a
    // system message.
    checkFailure("empty", L"", L"");
    checkFailure("blanks", L"  \t ", L"");
    checkFailure("empty quotes", L"\"\" argument", L"");

    print(failures == 0 ? "all checks passed" : std::to_string(failures) + " checks failed");
    return failures == 0 ? 0 : 1;
}
