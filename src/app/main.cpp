#include "launcherwindow.h"
#include "programstarter.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pellumo"));

    const std::unique_ptr<ProgramStarter> starter = createProgramStarter();
    LauncherWindow window(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                          starter.get());
    window.startup();
    window.showCentred();
    return app.exec();
}
