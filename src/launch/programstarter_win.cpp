#include "programstarter.h"

#include "programcheck.h"

#include "startprocess_win.h"

#include <QFileInfo>
#include <QObject>
#include <QTimer>
#include <QWinEventNotifier>

#include <string>

#include <windows.h>

namespace {

// Tells how a program ended, when it ended failing within moments of its start. Its handle is
// let go of then, or once those moments are over: a program still running is left to itself.
void watchEarlyEnd(HANDLE process, const ProgramStarter::EndedAtOnce &endedAtOnce, QObject *context)
{
    auto *notifier = new QWinEventNotifier(process, context);
    const auto finish = [notifier, process] {
        if (!notifier->isEnabled())
            return;
        notifier->setEnabled(false);
        notifier->deleteLater();
        CloseHandle(process);
    };
    QObject::connect(
        notifier, &QWinEventNotifier::activated, context, [finish, process, endedAtOnce] {
            DWORD code = 0;
            if (GetExitCodeProcess(process, &code) && code != 0)
                endedAtOnce(code >= 0xC0000000u ? QObject::tr("with status 0x%1").arg(code, 8, 16)
                                                : QObject::tr("with status %1").arg(code));
            finish();
        });
    QTimer::singleShot(EndedAtOnceMs, notifier, finish);
}

class WindowsProgramStarter : public QObject, public ProgramStarter {
public:
    using ProgramStarter::start;
    StartResult start(const QString &commandLine, const Options &options) override
    {
        if (!options.workingFolder.isEmpty() && !QFileInfo(options.workingFolder).isDir())
            return StartResult::failed(
                QObject::tr("%1: the working folder %2 is missing")
                    .arg(QString::fromStdWString(
                             programOf(reinterpret_cast<const wchar_t *>(commandLine.utf16()))),
                         options.workingFolder));
        std::wstring reason;
        void *process = nullptr;
        const std::wstring folder = options.workingFolder.toStdWString();
        if (startProgram(reinterpret_cast<const wchar_t *>(commandLine.utf16()),
                         folder.empty() ? nullptr : folder.c_str(), options.maximized,
                         options.endedAtOnce ? &process : nullptr, &reason)) {
            if (process)
                watchEarlyEnd(HANDLE(process), options.endedAtOnce, this);
            return StartResult::ok();
        }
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
