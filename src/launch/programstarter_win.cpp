#include "programstarter.h"

#include "programcheck.h"

#include "startprocess_win.h"

#include <QObject>

#include <string>

namespace {

class WindowsProgramStarter : public ProgramStarter {
public:
    StartResult start(const QString &commandLine, const LateFailure &) override
    {
        std::wstring reason;
        if (startMaximized(reinterpret_cast<const wchar_t *>(commandLine.utf16()), &reason))
            return StartResult::ok();
        // The start says "program: the system's message", or nothing when no program was named.
        if (reason.empty())
            return StartResult::failed(noProgramReason());
        return StartResult::failed(QString::fromStdWString(reason));
    }
};

} // namespace

std::unique_ptr<ProgramStarter> createProgramStarter()
{
    return std::make_unique<WindowsProgramStarter>();
}
