#include "appstyle.h"
#include "launcherwindow.h"
#include "programstarter.h"
#include "singleinstance.h"
#include "windowactivator.h"

#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>

namespace {

// A start that ends because the open window does not answer says so where the user looks: a
// program started from a menu has no terminal for its standard error.
void tellUnanswered()
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Pellumo"),
                    QCoreApplication::translate("main",
                                                "Pellumo is already open for these lists, but "
                                                "its window does not answer."),
                    QMessageBox::Close);
    box.setObjectName(QStringLiteral("unanswered"));
    box.setInformativeText(QCoreApplication::translate(
        "main", "Wait until it answers again, or end it, then start Pellumo again. No second "
                "window is opened: both would write the same list files."));
    box.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    // Read before the application object takes the startup id out of the environment.
    const StartupTokens tokens = StartupTokens::fromEnvironment();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pellumo"));
    QApplication::setStyle(new AppStyle);
    const QString listFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);

    // One window per list folder: a later start brings it to the front and ends.
    // The temporary folder as given: Qt's would make a relative one absolute against the
    // current folder, which differs from start to start.
    const QString temp = qEnvironmentVariable("TMPDIR");
    SingleInstance instance(listFolder, qEnvironmentVariable("XDG_RUNTIME_DIR"),
                            temp.isEmpty() ? QStringLiteral("/tmp") : temp);
    const SingleInstance::Outcome claimed = instance.claim(tokens);
    switch (claimed) {
    case SingleInstance::Outcome::First:
    case SingleInstance::Outcome::Unguarded:
        break;
    case SingleInstance::Outcome::HandedOver:
        return 0;
    case SingleInstance::Outcome::Unanswered:
        tellUnanswered();
        return 1;
    }

    const std::unique_ptr<ProgramStarter> starter = createProgramStarter();
    LauncherWindow window(listFolder, starter.get());
    window.startup();
    window.showCentred();
    if (claimed == SingleInstance::Outcome::Unguarded)
        window.showNotice(QCoreApplication::translate(
                              "main", "Starting Pellumo again will open another window on the "
                                      "same lists, which may then overwrite each other: %1.")
                              .arg(instance.problem()));
    // Connected once the window is up: a start that asks while the lists are still being read
    // needs nothing, since the window comes up in front anyway.
    const std::unique_ptr<WindowActivator> activator = createWindowActivator();
    QObject::connect(&instance, &SingleInstance::activationRequested, &window,
                     [&](const StartupTokens &request) { activator->activate(&window, request); });
    return app.exec();
}
