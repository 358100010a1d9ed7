#include "appconfig.h"
#include "appstyle.h"
#include "arguments.h"
#include "autostartentry.h"
#include "backgroundmode.h"
#include "buttoncommands.h"
#include "displaycheck.h"
#include "heldshortcut.h"
#include "launchboard.h"
#include "launcherwindow.h"
#include "listfiles.h"
#include "pagekeeper.h"
#include "programstarter.h"
#include "protocol.h"
#include "settings.h"
#include "settingsdialog.h"
#include "shortcutbinder.h"
#include "shortcutcommand.h"
#include "shortcutregistration.h"
#include "shortcutsection.h"
#include "shortcutways.h"
#include "singleinstance.h"
#include "slotlisting.h"
#include "windowactivator.h"
#include "windownotices.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

QString listFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// Whether Qt will find a display for the window: without one, making the application object
// ends the program with a message about its plugins.
bool displayFor(int argc, char *argv[])
{
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    return DisplayCheck::available(Arguments::qtOption(arguments, "platform"),
                                   Arguments::qtOption(arguments, "display"));
}

constexpr char NoDisplay[] = "no display to show the window on";

// Prints the buttons from the list files with no window and no display.
int printList(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pellumo"));
    const QByteArray text = slotListing(ListFiles(listFolder()), LaunchBoard::SlotCount);
    return std::fwrite(text.constData(), 1, size_t(text.size()), stdout) == size_t(text.size()) &&
                   std::fflush(stdout) == 0
               ? 0
               : 1;
}

QString shortcutRecordFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/shortcut");
}

// The front program that started this one: beside it in the build folder, in the programs'
// folder once installed.
QString frontProgram()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const QString beside = folder + QStringLiteral("/pellumo");
    if (QFileInfo(beside).isExecutable() && !QFileInfo(beside).isDir())
        return beside;
    return QDir::cleanPath(folder + u'/' + QStringLiteral(PELLUMO_FRONT_FROM_WINDOW));
}

// Registers the shortcut, or takes it away, in the way the session expects; no window.
int setShortcut(int argc, char *argv[], const QString &keys)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pellumo"));
    return runShortcutCommand(keys, shortcutRecordFile(), frontProgram());
}

WindowRequest requestOf(const Arguments::Invocation &invocation)
{
    WindowRequest request;
    request.argument = QString::fromStdString(invocation.value);
    switch (invocation.action) {
    case Arguments::Invocation::Toggle:
        request.command = Handover::Command::Toggle;
        break;
    case Arguments::Invocation::Start:
        request.command = Handover::Command::Start;
        break;
    case Arguments::Invocation::Page:
        request.command = Handover::Command::Page;
        break;
    case Arguments::Invocation::Background:
        request.command = Handover::Command::Background;
        break;
    case Arguments::Invocation::Settings:
        request.command = Handover::Command::Settings;
        break;
    default:
        break;
    }
    return request;
}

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

// Started by the front, which asked the open window and waited its whole deadline in vain: the
// user has waited enough, so this says so without asking again.
int tellUnansweredAtOnce(int argc, char *argv[])
{
    std::copy(argv + 2, argv + argc + 1, argv + 1);
    --argc;
    std::fputs("pellumo: the window that is open for these list files does not answer\n", stderr);
    if (!displayFor(argc, argv))
        return 1;
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pellumo"));
    QApplication::setStyle(new AppStyle);
    tellUnanswered();
    return 1;
}

int refused(const QString &problem)
{
    std::fprintf(stderr, "pellumo: %s\n", qPrintable(problem));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // The command line is read before Qt sees it, so that a wrong one opens nothing; Qt's own
    // options are let through and read by the application object.
    if (Arguments::markedUnanswered(argc, argv, long(QCoreApplication::applicationPid())))
        return tellUnansweredAtOnce(argc, argv);
    const Arguments::Invocation invocation = Arguments::parse(argc, argv);
    if (const int status = Arguments::answerAtOnce(invocation); status >= 0)
        return status;
    switch (invocation.action) {
    case Arguments::Invocation::List:
        return printList(argc, argv);
    case Arguments::Invocation::Shortcut:
        return setShortcut(argc, argv, QString::fromLocal8Bit(invocation.value.c_str()));
    default:
        break;
    }
    const WindowRequest request = requestOf(invocation);
    if (!displayFor(argc, argv))
        return refused(QString::fromLatin1(NoDisplay));

    // Read before the application object takes the startup id out of the environment.
    const StartupTokens tokens = StartupTokens::fromEnvironment();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pellumo"));
    // Panels group the window with its menu entry and show the entry's icon: on Wayland by this
    // app id; on X11 by the window's class, which is the application name, as the entry's
    // StartupWMClass says.
    QGuiApplication::setDesktopFileName(QStringLiteral(PELLUMO_APP_ID));
    QApplication::setStyle(new AppStyle);
    const QString folder = listFolder();

    // One window per list folder: a later start brings it to the front and ends. Its folders
    // are those the front program finds, which it must meet.
    const Handover::Places places = Handover::placesFromEnvironment();
    SingleInstance instance(folder, QFile::decodeName(places.runtimeFolder.c_str()),
                            QFile::decodeName(places.cacheFolder.c_str()));
    const SingleInstance::Outcome claimed = instance.claim(tokens, request);
    switch (claimed) {
    case SingleInstance::Outcome::First:
    case SingleInstance::Outcome::Unguarded:
        break;
    case SingleInstance::Outcome::HandedOver:
        return 0;
    case SingleInstance::Outcome::Unanswered:
        tellUnanswered();
        return 1;
    case SingleInstance::Outcome::Refused:
        return refused(instance.problem());
    case SingleInstance::Outcome::OtherVersion:
        // A window runs: a start in the background changes nothing, whatever its version.
        if (request.command == Handover::Command::Background)
            return 0;
        return refused(QStringLiteral("the window that is open is of another version of Pellumo "
                                      "and does not understand this command; close it and run "
                                      "the command again"));
    }

    const bool background = request.command == Handover::Command::Background;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    Settings settings(config + QStringLiteral("/settings.ini"));
    AutostartEntry autostart(
        AutostartEntry::folderFromEnvironment(), QStringLiteral(PELLUMO_APP_ID ".desktop"),
        AutostartEntry::commandFor(frontProgram(),
                                   QStandardPaths::findExecutable(QStringLiteral("pellumo"))),
        QDir::homePath());
    const std::unique_ptr<ProgramStarter> starter = createProgramStarter();
    LauncherWindow window(folder, starter.get());
    window.keepPlaceIn(config + QStringLiteral("/window.ini"));
    window.pages()->rememberIn(config + QStringLiteral("/page"));
    window.startup();
    if (background)
        window.startHidden();
    else
        window.showCentred();
    // The program ends when its window closes, not when its last window hides: the window may
    // be hidden with only the settings or the tray's menu shown.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&window, &LauncherWindow::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    if (claimed == SingleInstance::Outcome::Unguarded)
        window.notices()->showNotice(
            QCoreApplication::translate("main",
                                        "Starting Pellumo again will open another window on the "
                                        "same lists, which may then overwrite each other: %1.")
                .arg(instance.problem()));
    // Served once the window is up: a start that asks while the lists are still being read
    // needs nothing, since the window comes up in front anyway.
    const std::unique_ptr<WindowActivator> activator = createWindowActivator();
    auto *commands = new ButtonCommands(&window, activator.get());
    auto *backgroundMode = new BackgroundMode(&window, commands, &settings, &autostart, background);
    backgroundMode->addSectionsWith([](SettingsDialog *dialog) {
        dialog->addSection(new ShortcutSection(
            ShortcutRegistration::forSession(shortcutRecordFile(), frontProgram())));
    });
    commands->serve(&instance);
    // A window opened for a command does it once the lists have been read whole.
    commands->runAtStart(request);
    // Where no desktop registers the shortcut, the window holds the key itself while it runs.
    HeldShortcut shortcut(shortcutRecordFile(), &ShortcutWays::create);
    QObject::connect(&shortcut, &HeldShortcut::pressed, commands, [commands](quint32 time) {
        WindowRequest toggle;
        toggle.command = Handover::Command::Toggle;
        // The key press is the user's request, at that time, as a startup id carries it.
        StartupTokens tokens;
        tokens.startupId = "_TIME" + QByteArray::number(time);
        commands->answer(toggle, tokens);
    });
    shortcut.start();
    const int code = app.exec();
    // Whatever the window still does as it goes, a start from now on opens a window of its own.
    instance.stopListening();
    return code;
}
