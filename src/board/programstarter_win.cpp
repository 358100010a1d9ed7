#include "programstarter.h"

#include "startprocess_win.h"

namespace {

class WindowsProgramStarter : public ProgramStarter {
public:
    bool start(const QString &commandLine) override
    {
        return startMaximized(reinterpret_cast<const wchar_t *>(commandLine.utf16()));
    }
};

} // namespace

std::unique_ptr<ProgramStarter> createProgramStarter()
{
    return std::make_unique<WindowsProgramStarter>();
}
