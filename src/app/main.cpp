#include "launcherwindow.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pellumo"));

    LauncherWindow window(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    window.startup();
    window.showCentred();
    return app.exec();
}
