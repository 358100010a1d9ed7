/*
 * Hands a QString command line to the plain Win32 starter, behind the interface that
 * createProgramStarter() gives out.
 */
#include "programstarter.h"

#include "startprocess_win.h"

#include <QObject>

namespace {

class WindowsProgramStarter : public ProgramStarter {
public:
    StartResult start(const QString &commandLine) override
    {
        // The cast holds because wchar_t has 16 bits on Windows; utf16() ends in a null.
        if (startMaximized(reinterpret_cast<const wchar_t *>(commandLine.utf16())))
            return StartResult::ok();
        return StartResult::failed(QObject::tr("the program could not be started"));
    }
};

} // namespace

std::unique_ptr<ProgramStarter> createProgramStarter()
{
    return std::make_unique<WindowsProgramStarter>();
}
