/*
 * Tests how choices are kept in a settings file, how the settings dialog shows and changes them,
 * and how the autostart entry is written, refused and removed. Each test builds real objects over
 * paths in a temporary folder, which init() replaces before each run, so no state passes from one
 * row to the next. Dialog tests follow one path: a Settings and an AutostartEntry go into a
 * SettingsDialog, the dialog is shown and clicked, and then the objects and the files on disk are
 * compared. The folder's state has to be set up before the dialog is built, because the boxes are
 * checked as they first appear. The last test needs no dialog and compares command lines as text.
 */
#include "autostartentry.h"
#include "settings.h"
#include "settingsdialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "programs.h"

#include <sys/stat.h>
#include <unistd.h>

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row, so a row may
    // leave files, links or changed permissions behind.
    void init();

    void choicesAreKept();
    // Qt Test calls a slot ending in _data first to fill the table, then runs the slot of the same
    // name once for each row.
    void badFileGivesDefaults_data();
    void badFileGivesDefaults();

    void dialogAppliesChoicesAtOnce();
    void trayChoiceFollowsTheTray();
    void addedSectionStandsAboveClose();

    void autostartEntry_data();
    void autostartEntry();
    void commandNamesTheFront_data();
    void commandNamesTheFront();

private:
    // Joins the name to the temporary folder without checking that anything is there, so it serves
    // for files that a test has yet to create.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // A file that cannot be opened reads as empty, so a missing file makes a later contains()
    // check fail instead of stopping the test here.
    static QByteArray read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A failed QVERIFY in here records the failure but leaves only this helper; the calling test
    // goes on. The content reaches the disk when f is closed at the end of the scope.
    static void write(const QString &file, const QByteArray &content)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // Owns the folder of the current run. Assigning a new one destroys the old object, which
    // removes its folder and what is in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Stops at .config on purpose: neither the autostart folder nor the one for the settings
    // exists yet, so tests can start from "missing".
    QVERIFY(QDir().mkpath(path("home/.config")));
}

void TestSettings::choicesAreKept()
{
    // The pellumo folder does not exist at this point, so saving has to create it. A missing file
    // is no problem either: the defaults apply and problem() stays empty.
    const QString file = path("home/.config/pellumo/settings.ini");
    {
        Settings settings(file);
        QCOMPARE(settings.keepRunning(), false);
        QCOMPARE(settings.trayIcon(), true);
        QVERIFY(settings.problem().isEmpty());
        settings.setKeepRunning(true);
        settings.setTrayIcon(false);
        QVERIFY(settings.problem().isEmpty());
    }
    // The first object is gone by now, so these values can come only from the file. Both are the
    // opposite of the defaults, so falling back to defaults would show.
    Settings again(file);
    QCOMPARE(again.keepRunning(), true);
    QCOMPARE(again.trayIcon(), false);
    QVERIFY(again.problem().isEmpty());
}

void TestSettings::badFileGivesDefaults_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("kind");

    // The length is given because the bytes contain a NUL, at which a plain literal would end: 1 +
    // 3 + 5 makes 9. The literal is split after \x7f because E is a hex digit and would otherwise
    // be read as part of the escape.
    QTest::newRow("binary garbage") << QByteArray("\x7f"
                                                  "ELF\x01\x02\x00\xff\xfe",
                                                  9)
                                    << "file";
    QTest::newRow("a value that is no choice")
        << QByteArray("[settings]\nkeep-running=maybe\n") << "file";
    QTest::newRow("a line without a key") << QByteArray("[settings]\nkeep-running\n") << "file";
    // 11 bytes of header and 8192 of one line make 8203 bytes in all.
    QTest::newRow("longer than any of ours")
        << QByteArray("[settings]\n") + QByteArray(8192, '#') << "file";
    // The content column is not used for this row or the next; the kind decides what is created.
    QTest::newRow("a folder in its place") << QByteArray() << "folder";
    // Opening a FIFO for reading normally blocks until somebody writes to it, so a plain open
    // would hang the test instead of failing it.
    QTest::newRow("a FIFO in its place") << QByteArray() << "fifo";
}

void TestSettings::badFileGivesDefaults()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, kind);
    const QString file = path("settings.ini");
    if (kind == "folder")
        QVERIFY(QDir().mkdir(file));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    else
        write(file, content);

    Settings settings(file);
    // Whatever stands at the path, the result is the same as with no file at all, except that
    // problem() now names the path.
    QCOMPARE(settings.keepRunning(), false);
    QCOMPARE(settings.trayIcon(), true);
    QVERIFY2(settings.problem().contains(file), qPrintable(settings.problem()));
    // Overwriting is tried for regular files alone; the folder and the FIFO are not asked to give
    // way to a settings file.
    if (kind == "file") {
        // The next choice writes a whole file of ours in its place.
        settings.setKeepRunning(true);
        // A successful save also clears the problem that loading had reported on the same object.
        QVERIFY(settings.problem().isEmpty());
        Settings again(file);
        QVERIFY(again.problem().isEmpty());
        QCOMPARE(again.keepRunning(), true);
    }
}

void TestSettings::dialogAppliesChoicesAtOnce()
{
    const QString file = path("settings.ini");
    Settings settings(file);
    AutostartEntry autostart(path("home/.config/autostart"), "org.pellumo.Pellumo.desktop",
                             "pellumo --background", path("home"));
    // The callback answers whether there is a tray. Here it says yes throughout, so the tray box
    // stays on offer.
    SettingsDialog dialog(&settings, &autostart, [] { return true; });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QString("Pellumo Settings"));
    QCOMPARE(dialog.keepRunningBox()->text(),
             QString("Keep running in the background when the window is closed"));
    QCOMPARE(dialog.autostartBox()->text(), QString("Start with the session, in the background"));
    QCOMPARE(dialog.trayBox()->text(), QString("Show an icon in the panel's tray"));
    QCOMPARE(dialog.closeButton()->text(), QString("Close"));
    // The boxes start from the defaults: no background running, a tray icon, and no autostart
    // entry since its folder is still missing.
    QVERIFY(!dialog.keepRunningBox()->isChecked());
    QVERIFY(dialog.trayBox()->isChecked());
    QVERIFY(!dialog.autostartBox()->isChecked());

    QTest::mouseClick(dialog.keepRunningBox(), Qt::LeftButton);
    QVERIFY(settings.keepRunning());
    // The file is read while the dialog is still open: a choice is saved by the click itself, not
    // by Close.
    QVERIFY(read(file).contains("keep-running=true"));
    QTest::mouseClick(dialog.trayBox(), Qt::LeftButton);
    QVERIFY(!settings.trayIcon());
    QVERIFY(read(file).contains("tray-icon=false"));
    QTest::mouseClick(dialog.autostartBox(), Qt::LeftButton);
    QCOMPARE(autostart.state(), AutostartEntry::State::Ours);
    QVERIFY(dialog.autostartBox()->isChecked());

    QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    // Opened again, it shows what was chosen.
    SettingsDialog again(&settings, &autostart, [] { return true; });
    QVERIFY(again.keepRunningBox()->isChecked());
    QVERIFY(!again.trayBox()->isChecked());
    QVERIFY(again.autostartBox()->isChecked());
}

void TestSettings::trayChoiceFollowsTheTray()
{
    Settings settings(path("settings.ini"));
    AutostartEntry autostart(path("home/.config/autostart"), "org.pellumo.Pellumo.desktop",
                             "pellumo --background", path("home"));
    // Captured by reference below, so changing this variable changes the answer the dialog gets
    // the next time it asks.
    bool tray = false;
    SettingsDialog dialog(&settings, &autostart, [&tray] { return tray; });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // No choice that would do nothing: the dialog says why instead.
    QVERIFY(!dialog.trayBox()->isVisible());
    QVERIFY(dialog.trayNote()->isVisible());
    QVERIFY(dialog.trayNote()->text().contains("no tray"));
    // The panel comes back: so does the choice, while the dialog shows.
    tray = true;
    // Nothing tells the dialog of the change, so it has to ask again by itself. The macro keeps
    // the event loop running while it waits, for up to 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.trayBox()->isVisible(), 30000);
    QVERIFY(!dialog.trayNote()->isVisible());
}

void TestSettings::addedSectionStandsAboveClose()
{
    Settings settings(path("settings.ini"));
    AutostartEntry autostart(path("home/.config/autostart"), "org.pellumo.Pellumo.desktop",
                             "pellumo --background", path("home"));
    SettingsDialog dialog(&settings, &autostart, [] { return true; });
    // Created without a parent. The check on window() below shows that addSection() puts it inside
    // the dialog; otherwise the label would be a window of its own.
    auto *section = new QLabel("another section");
    dialog.addSection(section);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(section->isVisible());
    QCOMPARE(section->window(), &dialog);
    // bottom() is the last row inside a widget, so direct neighbours pass: a section ending at 99
    // and a button starting at 100 give 99 < 100.
    QVERIFY(section->geometry().bottom() < dialog.closeButton()->geometry().top());
    QVERIFY(section->geometry().top() > dialog.trayBox()->geometry().bottom());
}

void TestSettings::autostartEntry_data()
{
    // Names the state of the disk that the test prepares before the dialog is built, not a path.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("tick");
    // What the box starts as and whether it can be used.
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("enabled");
    // The entry afterwards: "ours", "foreign" (left byte for byte) or "none".
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("note");

    QTest::newRow("written") << "folder" << true << false << true << "ours"
                             << "";
    QTest::newRow("removed") << "ours" << false << true << true << "none"
                             << "";
    // The box is disabled in this row and the next, so the test calls write() or remove() directly
    // and expects a refusal.
    QTest::newRow("a foreign entry is not overwritten")
        << "foreign" << true << false << false << "foreign"
        << "did not write";
    QTest::newRow("a foreign entry is not removed")
        << "foreign" << false << false << false << "foreign"
        << "did not write";
    // Creating the folder counts as success, but the user is told of it, so this row has both an
    // entry and a note.
    QTest::newRow("a folder that is missing is made")
        << "missing" << true << false << true << "ours"
        << "was made";
    QTest::newRow("a file in the folder's place") << "file" << true << false << false << "none"
                                                  << "is a file";
    QTest::newRow("a link out of the home") << "link out" << true << false << false << "none"
                                            << "outside your home folder";
    // A link is judged by where it leads: this one stays below the home folder and is used, while
    // the one above leads out and is refused.
    QTest::newRow("a link within the home") << "link in" << true << false << true << "ours"
                                            << "";
    QTest::newRow("a read-only folder") << "read-only" << true << false << false << "none"
                                        << "read-only";
}

void TestSettings::autostartEntry()
{
    QFETCH(QString, folder);
    QFETCH(bool, tick);
    QFETCH(bool, checked);
    QFETCH(bool, enabled);
    QFETCH(QString, after);
    QFETCH(QString, note);

    const QString autostartFolder = path("home/.config/autostart");
    const QString entry = autostartFolder + "/org.pellumo.Pellumo.desktop";
    const QByteArray foreign = "[Desktop Entry]\nType=Application\nName=Mine\nExec=pellumo\n";
    const QString outside = path("elsewhere");
    // Made for each row, since the check near the end lists this folder whether or not a link
    // leads to it.
    QVERIFY(QDir().mkpath(outside));
    // For the other states the folder must stay absent here, because a file or a link is about to
    // take its name, or because it is meant to be missing.
    if (folder == "folder" || folder == "ours" || folder == "foreign" || folder == "read-only")
        QVERIFY(QDir().mkpath(autostartFolder));
    if (folder == "foreign")
        write(entry, foreign);
    if (folder == "file")
        write(autostartFolder, "not a folder");
    if (folder == "link out")
        QVERIFY(QFile::link(outside, autostartFolder));
    if (folder == "link in") {
        QVERIFY(QDir().mkpath(path("home/dotfiles/autostart")));
        QVERIFY(QFile::link(path("home/dotfiles/autostart"), autostartFolder));
    }
    if (folder == "read-only") {
        // Root writes into read-only folders: the row is played by another user.
        if (::geteuid() == 0) {
            if (!havePrograms({"setpriv"}))
                return;
            QProcess other;
            other.setProcessChannelMode(QProcess::ForwardedChannels);
            // Starts this same test program as user 65534 with one function and one row as its
            // argument. The child is not root, so it skips this branch and does not start another.
            // Its own init() gives it a temporary folder that it owns.
            other.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                    QCoreApplication::applicationFilePath(),
                                    "autostartEntry:a read-only folder"});
            QVERIFY(other.waitForFinished(60000));
            // The exit code means something only after a normal exit, so that is checked first. A
            // Qt Test program returns 0 when nothing failed.
            QCOMPARE(other.exitStatus(), QProcess::NormalExit);
            QCOMPARE(other.exitCode(), 0);
            return;
        }
        // Leaves the owner able to list and enter the folder but not to create files in it.
        QVERIFY(QFile::setPermissions(autostartFolder, QFile::ReadOwner | QFile::ExeOwner));
    }

    Settings settings(path("settings.ini"));
    AutostartEntry autostart(autostartFolder, "org.pellumo.Pellumo.desktop",
                             "/opt/pellumo/bin/pellumo --background", path("home"));
    // Our own entry is made by the code under test, and before the dialog exists, so that the box
    // starts out ticked.
    if (folder == "ours")
        QVERIFY(autostart.write());
    SettingsDialog dialog(&settings, &autostart, [] { return true; });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.autostartBox()->isChecked(), checked);
    QCOMPARE(dialog.autostartBox()->isEnabled(), enabled);
    // A usable box that differs from the wanted state is clicked. For "written", tick is true and
    // checked false, so it is clicked; for "link out" the box is disabled, so write() is called
    // directly and has to return false.
    if (enabled && tick != checked)
        QTest::mouseClick(dialog.autostartBox(), Qt::LeftButton);
    else if (tick)
        QVERIFY(!autostart.write()); // asked all the same, it still writes nothing
    else
        QVERIFY(!autostart.remove());

    if (after == "ours") {
        const QByteArray text = read(entry);
        // The newlines on both sides make this match a whole line, so extra text before or after
        // the command would fail.
        QVERIFY2(text.contains("\nExec=/opt/pellumo/bin/pellumo --background\n"), text);
        QVERIFY(text.contains(AutostartEntry::Mark));
        QCOMPARE(autostart.state(), AutostartEntry::State::Ours);
        QVERIFY(dialog.autostartBox()->isChecked());
    } else if (after == "foreign") {
        QCOMPARE(read(entry), foreign);
        QCOMPARE(autostart.state(), AutostartEntry::State::Foreign);
    } else {
        // Goes through the link in the "link out" row, so an entry written to the link's target
        // would be found here too.
        QVERIFY(!QFileInfo(entry).exists());
        QVERIFY(!dialog.autostartBox()->isChecked());
    }
    // Nothing lands where the link leads.
    QCOMPARE(QDir(outside).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    // An empty note column means that the label must be hidden, not merely without text. Otherwise
    // the column holds just a fragment of the message.
    if (note.isEmpty()) {
        QVERIFY2(!dialog.autostartNote()->isVisible(), qPrintable(dialog.autostartNote()->text()));
    } else {
        QVERIFY(dialog.autostartNote()->isVisible());
        QVERIFY2(dialog.autostartNote()->text().contains(note),
                 qPrintable(dialog.autostartNote()->text()));
    }
}

void TestSettings::commandNamesTheFront_data()
{
    QTest::addColumn<QString>("front");
    QTest::addColumn<QString>("onPath");
    // An @ stands for the temporary folder, whose path is not known until the test runs.
    QTest::addColumn<QString>("command");

    QTest::newRow("the one on PATH") << "bin/pellumo"
                                     << "bin/pellumo"
                                     << "pellumo --background";
    // The bare name would start the other program, so the full path is used as soon as PATH leads
    // elsewhere.
    QTest::newRow("another one on PATH") << "build/pellumo"
                                         << "bin/pellumo"
                                         << "@/build/pellumo --background";
    QTest::newRow("none on PATH") << "build/pellumo"
                                  << ""
                                  << "@/build/pellumo --background";
    QTest::newRow("a path with a space") << "my build/pellumo"
                                         << ""
                                         << "\"@/my build/pellumo\" --background";
    // Once C++ has read the literal, two backslashes stand before the dollar sign. In a desktop
    // entry, one escapes the dollar inside quotes and the other escapes that backslash in the
    // string value. A doubled percent sign means a plain one, since a single one starts a field
    // code.
    QTest::newRow("a path with a dollar and a percent sign")
        << "a$b%c/pellumo"
        << ""
        << "\"@/a\\\\$b%%c/pellumo\" --background";
}

void TestSettings::commandNamesTheFront()
{
    QFETCH(QString, front);
    QFETCH(QString, onPath);
    QFETCH(QString, command);
    // In the first row both names are the same, so the one file is simply written twice.
    for (const QString &program : {front, onPath}) {
        if (program.isEmpty())
            continue;
        QVERIFY(QDir().mkpath(QFileInfo(path(program)).path()));
        write(path(program), "#!/bin/sh\n");
    }
    // The temporary folder may be reached through a symbolic link, so the expected text is built
    // from the resolved path.
    const QString root = QFileInfo(m_dir->path()).canonicalFilePath();
    // A null string stands for "nothing found on PATH". The command is copied first because
    // replace() changes the string it is called on.
    QCOMPARE(AutostartEntry::commandFor(path(front), onPath.isEmpty() ? QString() : path(onPath)),
             QString(command).replace('@', root));
}

// Creates the application object with GUI support that the widgets need before any test runs.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
