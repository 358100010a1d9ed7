#include "launcherwindow.h"
#include "programstarter.h"
#include "singleinstance.h"
#include "windowactivator.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char *argv[])
{
    // Read before the application object takes the startup id out of the environment.
    const StartupTokens tokens = StartupTokens::fromEnvironment();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pellumo"));
    const QString listFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);

    // One window per list folder: a later start brings it to the front and ends.
    SingleInstance instance(listFolder,
                            QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    switch (instance.claim(tokens)) {
    case SingleInstance::Outcome::First:
        break;
    case SingleInstance::Outcome::HandedOver:
        return 0;
    case SingleInstance::Outcome::Unanswered:
        return 1;
    }

    const std::unique_ptr<ProgramStarter> starter = createProgramStarter();
    LauncherWindow window(listFolder, starter.get());
    window.startup();
    window.showCentred();
    // Connected once the window is up: a start that asks while the lists are still being read
    // needs nothing, since the window comes up in front anyway.
    const std::unique_ptr<WindowActivator> activator = createWindowActivator();
    QObject::connect(&instance, &SingleInstance::activationRequested, &window,
                     [&](const StartupTokens &request) { activator->activate(&window, request); });
    return app.exec();
}
