/*
 * Checks how desktop entries are found, parsed and turned into icons, launch strings and the words
 * of a started command. initTestCase() builds a tree of icon themes, pixmaps, programs and entries
 * in a temporary folder and points the XDG data variables at it, so the later tests depend on it
 * having run. Apart from catalog(), the tests run over data rows, and files written for one row
 * stay in the tree for the next. Where a test needs to control which programs are found on PATH,
 * it passes in a lookup function of its own.
 */
#include "applicationcatalog.h"
#include "commandline.h"
#include "desktopentry.h"
#include "desktoplaunch.h"
#include "desktopprogram.h"
#include "programicons.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestDesktopEntries : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void catalog();
    void iconLookup_data();
    void iconLookup();
    void launchFromEntry_data();
    void launchFromEntry();
    void desktopEntryAsLaunchString_data();
    void desktopEntryAsLaunchString();
    void fieldCodesExpandedOnce_data();
    void fieldCodesExpandedOnce();
    void execQuotedReadsBack_data();
    void execQuotedReadsBack();

private:
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    void icon(const QString &file, const QColor &color);
    void entry(const QString &id, const QByteArray &keys);

    QTemporaryDir m_dir;
};

namespace {

// One colour for each icon file, so a single pixel of the icon found tells which file it came
// from.
const QColor Red(Qt::red), Green(Qt::green), Blue(Qt::blue), Yellow(Qt::yellow), Cyan(Qt::cyan),
    Magenta(Qt::magenta), Gray(Qt::gray), DarkRed(Qt::darkRed), DarkBlue(Qt::darkBlue);

} // namespace

// Makes the folders on the way and writes an image filled with one colour, in the format of the
// file's suffix. A failed QVERIFY leaves only this function: the failure is recorded, but the
// caller goes on.
void TestDesktopEntries::icon(const QString &file, const QColor &color)
{
    QVERIFY(QDir().mkpath(QFileInfo(path(file)).path()));
    // The size that the themes below declare and iconLookup() asks for, so no scaling blurs the
    // colour.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    QVERIFY(image.save(path(file)));
}

// The entry's Name is its id, suffix included. keys follows as it stands, so each of its lines has
// to bring its own newline.
void TestDesktopEntries::entry(const QString &id, const QByteArray &keys)
{
    put(path(QStringLiteral("data/applications/") + id),
        "[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + '\n' + keys);
}

void TestDesktopEntries::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir().mkpath(path(QStringLiteral("data/applications/sub"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("bin"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("data/icons/hicolor"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("data/icons/Adwaita"))));
    // The user's data folder and the system's, both inside the test's tree, so entries installed
    // on the machine stay out. The folder home is only named here; catalog() makes it.
    qputenv("XDG_DATA_HOME", path(QStringLiteral("home")).toUtf8());
    qputenv("XDG_DATA_DIRS", path(QStringLiteral("data")).toUtf8());

    // hicolor and a theme of a desktop that inherits it; pixmaps; a file given by its path.
    put(path(QStringLiteral("data/icons/hicolor/index.theme")),
        "[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps\n\n"
        "[16x16/apps]\nSize=16\nContext=Applications\nType=Fixed\n");
    // This theme gets no icon files of its own, so an icon found under it has to come from
    // elsewhere, such as the hicolor it inherits.
    put(path(QStringLiteral("data/icons/Adwaita/index.theme")),
        "[Icon Theme]\nName=Adwaita\nInherits=hicolor\nDirectories=16x16/apps\n\n"
        "[16x16/apps]\nSize=16\nContext=Applications\nType=Fixed\n");
    icon(QStringLiteral("data/icons/hicolor/16x16/apps/red-app.png"), Red);
    icon(QStringLiteral("data/icons/hicolor/16x16/apps/green-app.png"), Green);
    icon(QStringLiteral("data/icons/hicolor/16x16/apps/blue-app.png"), Blue);
    icon(QStringLiteral("data/icons/hicolor/16x16/apps/yellow-app.png"), Yellow);
    icon(QStringLiteral("data/icons/hicolor/16x16/apps/gray-app.png"), Gray);
    icon(QStringLiteral("data/icons/hicolor/16x16/apps/darkred-app.png"), DarkRed);
    icon(QStringLiteral("data/icons/hicolor/16x16/apps/darkblue-app.png"), DarkBlue);
    icon(QStringLiteral("data/pixmaps/cyan-app.png"), Cyan);
    icon(QStringLiteral("art/magenta.png"), Magenta);

    // These need only exist and be executable, as iconLookup() looks them up but starts none of
    // them.
    for (const char *program : {"pathprog", "tryprog", "envprog"}) {
        put(path(QStringLiteral("bin/") + QLatin1String(program)), "#!/bin/sh\n");
        QVERIFY(QFile::setPermissions(path(QStringLiteral("bin/") + QLatin1String(program)),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    entry(QStringLiteral("absolute.desktop"), "Exec=/opt/abs/absprog %U\nIcon=red-app\n");
    entry(QStringLiteral("onpath.desktop"), "Exec=pathprog --new %F\nIcon=green-app\n");
    // The command proper is sh; only TryExec names tryprog as a program of its own.
    entry(QStringLiteral("tryexec.desktop"),
          "Exec=sh -c \"tryprog --go\"\nTryExec=tryprog\nIcon=blue-app\n");
    // The command's file name is wrapper, so idprog can be matched only through the desktop id.
    entry(QStringLiteral("idprog.desktop"), "Exec=/usr/lib/idprog/wrapper\nIcon=yellow-app\n");
    // The program is envprog: env and its two assignments have to be skipped to get to it.
    entry(QStringLiteral("env.desktop"),
          "Exec=env LANG=C GDK_BACKEND=x11 envprog\nIcon=gray-app\n");
    entry(QStringLiteral("noicon.desktop"), "Exec=noiconprog\n");
    entry(QStringLiteral("abspath.desktop"),
          "Exec=abspathprog\nIcon=" + path(QStringLiteral("art/magenta.png")).toUtf8() + '\n');
    entry(QStringLiteral("pixmaps.desktop"), "Exec=pixprog\nIcon=cyan-app\n");
    // Its icon does exist, so when the row "Hidden entry" finds none, Hidden is the reason and not
    // a missing file.
    entry(QStringLiteral("hiddenprog.desktop"), "Exec=hiddenprog\nIcon=red-app\nHidden=true\n");
    // One interpreter, two programs: only the whole command line tells them apart.
    entry(QStringLiteral("script-a.desktop"), "Exec=python3 /opt/a.py\nIcon=darkred-app\n");
    entry(QStringLiteral("script-b.desktop"), "Exec=python3 /opt/b.py\nIcon=darkblue-app\n");
    entry(QStringLiteral("sub/nested.desktop"), "Exec=nestedprog\nIcon=green-app\n");
}

void TestDesktopEntries::catalog()
{
    const QString home = path(QStringLiteral("home/applications"));
    QVERIFY(QDir().mkpath(home));
    // Has the same id as the noicon.desktop that initTestCase() put into the system's folder.
    put(home + QStringLiteral("/noicon.desktop"),
        "[Desktop Entry]\nType=Application\nName=Mine\nExec=mine\n");
    const QStringList folders = ApplicationCatalog::folders();
    // The order matters: the user's folder comes first, and so its file wins over a later one with
    // the same id.
    QCOMPARE(folders, (QStringList{home, path(QStringLiteral("data/applications"))}));
    const QList<Application> applications = ApplicationCatalog::read(folders);
    QStringList ids;
    for (const Application &application : applications)
        ids.append(application.id);
    // A subfolder becomes part of the id, with a hyphen for the slash: sub/nested.desktop is
    // sub-nested.desktop.
    QVERIFY2(ids.contains(u"sub-nested.desktop"), qPrintable(ids.join(u' ')));
    // The user's file of a desktop id stands for it.
    const auto mine = std::find_if(applications.cbegin(), applications.cend(),
                                   [](const Application &a) { return a.id == u"noicon.desktop"; });
    QVERIFY(mine != applications.cend());
    QCOMPARE(mine->entry.name, "Mine");
    // iconLookup() reads the same folders afterwards. Left in place, this file would hide the
    // system's noicon.desktop, and the row "no Icon" would be testing an unknown program instead.
    QVERIFY(QFile::remove(home + QStringLiteral("/noicon.desktop")));
}

void TestDesktopEntries::iconLookup_data()
{
    // session: the theme and fallback theme Qt names before the set-up (offscreen names none);
    // colour: the icon's, or none when the button is to show its caption alone.
    QTest::addColumn<QString>("launch");
    QTest::addColumn<QStringList>("session");
    QTest::addColumn<QColor>("colour");

    const QStringList offscreen{QString(), QString()};
    const QStringList gnome{QStringLiteral("Adwaita"), QStringLiteral("gnome")};
    const QStringList kde{QStringLiteral("breeze"), QStringLiteral("breeze")};
    const QString bin = path(QStringLiteral("bin/"));
    QTest::newRow("absolute Exec") << "/opt/abs/absprog" << offscreen << Red;
    // The entry names pathprog without a folder and the launch string gives its full path. The
    // arguments differ as well, --other against --new, and must not prevent the match.
    QTest::newRow("name on PATH, launched by path")
        << bin + QStringLiteral("pathprog --other") << offscreen << Green;
    QTest::newRow("TryExec") << "tryprog" << offscreen << Blue;
    // Neither the folder nor the argument fits anything; the file name idprog equals the desktop
    // id without its suffix.
    QTest::newRow("desktop id") << "/somewhere/else/idprog -x" << offscreen << Yellow;
    QTest::newRow("env passed over") << "envprog" << offscreen << Gray;
    QTest::newRow("no Icon") << "noiconprog" << offscreen << QColor();
    QTest::newRow("absolute Icon path") << "abspathprog" << offscreen << Magenta;
    QTest::newRow("name only in hicolor, GNOME") << "/opt/abs/absprog" << gnome << Red;
    QTest::newRow("only in pixmaps") << "pixprog" << offscreen << Cyan;
    QTest::newRow("only in pixmaps, GNOME") << "pixprog" << gnome << Cyan;
    QTest::newRow("KDE without breeze, hicolor") << "/opt/abs/absprog" << kde << Red;
    QTest::newRow("KDE without breeze, pixmaps") << "pixprog" << kde << Cyan;
    QTest::newRow("Hidden entry") << "hiddenprog" << offscreen << QColor();
    QTest::newRow("unknown program") << "/usr/bin/unknownprog" << offscreen << QColor();
    QTest::newRow("shared interpreter, whole line") << "python3 /opt/a.py" << offscreen << DarkRed;
    // The script /opt/c.py fits neither entry, and python3 alone would fit both. Showing no icon
    // is right here, as either one would be a guess.
    QTest::newRow("shared interpreter, other line") << "python3 /opt/c.py" << offscreen << QColor();
    QTest::newRow("entry in a subfolder") << "nestedprog" << offscreen << Green;
}

void TestDesktopEntries::iconLookup()
{
    QFETCH(QString, launch);
    QFETCH(QStringList, session);
    QFETCH(QColor, colour);

    // These settings belong to the whole application and outlast a row, so each row sets all four
    // before the set-up.
    QIcon::setThemeSearchPaths({QStringLiteral(":/icons")});
    QIcon::setFallbackSearchPaths({});
    QIcon::setThemeName(session[0]);
    QIcon::setFallbackThemeName(session[1]);
    if (session[0] == u"breeze") {
        // As measured in such a session: Qt alone finds nothing at all.
        QIcon::setThemeSearchPaths({path(QStringLiteral("data/icons"))});
        // The file is there, in hicolor below this very search path. That Qt finds nothing now
        // shows that a later hit is owed to the set-up.
        QVERIFY(QIcon::fromTheme(QStringLiteral("red-app")).isNull());
    }
    // Has to follow the theme names of the session, as it would find them when a program starts.
    ProgramIcons::setUpThemeLookup();

    const QString bin = path(QStringLiteral("bin"));
    const ProgramIconIndex index(ApplicationCatalog::read(ApplicationCatalog::folders()),
                                 [&bin](const QString &name) {
                                     // Looks in the test's own bin and nowhere else; an empty
                                     // string means that there is no such program.
                                     const QString file = bin + u'/' + name;
                                     return QFileInfo(file).isExecutable() ? file : QString();
                                 });
    // The launch string is split into words, the index picks the icon for them, and load() turns
    // that into a QIcon, which is null when there is none.
    const QIcon found = ProgramIcons::load(index.iconFor(splitCommandLine(launch)));
    // An invalid colour marks the rows in which no icon may be found.
    if (!colour.isValid()) {
        QVERIFY(found.isNull());
        return;
    }
    QVERIFY(!found.isNull());
    QCOMPARE(found.pixmap(16).toImage().pixelColor(8, 8), colour);
}

void TestDesktopEntries::launchFromEntry_data()
{
    // terminals: the known terminals found on PATH; words: the launch string's words, or
    // empty when refused; refusal: a word of the reason.
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QStringList>("terminals");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("plain") << QByteArray("Exec=htop\n") << QStringList{} << QStringList{"htop"}
                           << "";
    // The byte E9 followed by a blank is no valid UTF-8, so the path cannot be put faithfully into
    // a launch string and the entry is refused.
    QTest::newRow("not UTF-8") << QByteArray("Exec=/usr/bin/caf\xE9 --x\n") << QStringList{}
                               << QStringList{} << "UTF-8";
    // Broken bytes in a translated name do no harm as long as Exec itself can be read.
    QTest::newRow("name not UTF-8, Exec is") << QByteArray("Name[fr]=Caf\xE9\nExec=cafe\n")
                                             << QStringList{} << QStringList{"cafe"} << "";
    // xterm is listed first and yet not taken: the choice follows a fixed preference, not the
    // order of this list.
    QTest::newRow("terminal, Debian's")
        << QByteArray("Exec=htop -d 5\nTerminal=true\n")
        << QStringList{"xterm", "x-terminal-emulator"}
        << QStringList{"x-terminal-emulator", "-e", "htop", "-d", "5"} << "";
    // gnome-terminal takes the command after "--", where the other terminals of these rows take it
    // after -e.
    QTest::newRow("terminal, GNOME's")
        << QByteArray("Exec=htop\nTerminal=true\n") << QStringList{"gnome-terminal", "xterm"}
        << QStringList{"gnome-terminal", "--", "htop"} << "";
    QTest::newRow("terminal, xterm")
        << QByteArray("Exec=htop\nTerminal=true\n") << QStringList{"xterm"}
        << QStringList{"xterm", "-e", "htop"} << "";
    QTest::newRow("terminal, none")
        << QByteArray("Exec=htop\nTerminal=true\n") << QStringList{} << QStringList{} << "terminal";
    QTest::newRow("Terminal=false") << QByteArray("Exec=htop\nTerminal=false\n")
                                    << QStringList{"xterm"} << QStringList{"htop"} << "";
    // Refused because a launch string of plain words has no place for a folder. When the entry
    // file itself is the launch string, the folder can be kept: see the row of the same name in
    // desktopEntryAsLaunchString_data().
    QTest::newRow("working folder") << QByteArray("Exec=./start.sh\nPath=/opt/game\n")
                                    << QStringList{"xterm"} << QStringList{} << "working folder";
    // %U stands for files, and with none given it vanishes, leaving no word to start.
    QTest::newRow("no program") << QByteArray("Exec=%U\n") << QStringList{} << QStringList{}
                                << "command line";
}

void TestDesktopEntries::launchFromEntry()
{
    QFETCH(QByteArray, keys);
    QFETCH(QStringList, terminals);
    QFETCH(QStringList, words);
    QFETCH(QString, refusal);

    const QString file = path(QStringLiteral("row.desktop"));
    // The same file is written anew for each row, with Name=Row ahead of the row's own keys.
    put(file, "[Desktop Entry]\nType=Application\nName=Row\n" + keys);
    const DesktopProgram program =
        DesktopProgram::fromFile(file, [&terminals](const QString &name) {
            // Only the terminals of the row are found, whatever the machine has installed.
            return terminals.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
        });
    // The name is given even where the command line is refused.
    QCOMPARE(program.name, "Row");
    // No words expected means refused: there must then be no launch string at all, and a reason
    // that contains the row's word.
    if (words.isEmpty()) {
        QVERIFY(program.launchString.isEmpty());
        QVERIFY2(program.refusal.contains(refusal), qPrintable(program.refusal));
        return;
    }
    QCOMPARE(program.refusal, QString());
    // Compared word by word, so the test does not depend on how the launch string is quoted.
    QCOMPARE(splitCommandLine(program.launchString), words);
}

void TestDesktopEntries::desktopEntryAsLaunchString_data()
{
    // launch: the launch string, <dir> standing for the test's folder; file: where keys are
    // written (none: nothing is); programs: the programs found on PATH; words and folder: what
    // starts and where, or refusal: a word of the reason.
    QTest::addColumn<QString>("launch");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QStringList>("programs");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("refusal");

    // Rows that expect a start build on these keys, since the test then checks for the name Tool
    // and the icon tool-icon.
    const QByteArray app = "[Desktop Entry]\nType=Application\nName=Tool\nIcon=tool-icon\n";
    QTest::newRow("absolute path") << "<dir>/own/tool.desktop"
                                   << "own/tool.desktop" << app + "Exec=tool --x \"a b\"\n"
                                   << QStringList{} << QStringList{"tool", "--x", "a b"} << ""
                                   << "";
    QTest::newRow("desktop id") << "idtool.desktop"
                                << "data/applications/idtool.desktop" << app + "Exec=idtool\n"
                                << QStringList{} << QStringList{"idtool"} << ""
                                << "";
    // The id is given with a hyphen and the file lies in a subfolder, so the lookup has to lead
    // from vendor-subtool back to vendor/subtool.
    QTest::newRow("desktop id of a subfolder")
        << "vendor-subtool.desktop"
        << "data/applications/vendor/subtool.desktop" << app + "Exec=subtool\n"
        << QStringList{} << QStringList{"subtool"} << ""
        << "";
    // The test also puts a mine.desktop that runs "other" into the system's folder, so the words
    // show which of the two files was read.
    QTest::newRow("desktop id of the user's before the system's")
        << "mine.desktop"
        << "home/applications/mine.desktop" << app + "Exec=mine --own\n"
        << QStringList{} << QStringList{"mine", "--own"} << ""
        << "";
    QTest::newRow("id not found") << "nosuch.desktop"
                                  << "" << QByteArray() << QStringList{} << QStringList{} << ""
                                  << "no desktop entry";
    QTest::newRow("path not found") << "<dir>/own/gone.desktop"
                                    << "" << QByteArray() << QStringList{} << QStringList{} << ""
                                    << "missing";
    QTest::newRow("working folder")
        << "<dir>/own/folder.desktop"
        << "own/folder.desktop" << app + "Exec=./start.sh\nPath=<dir>/own\n"
        << QStringList{} << QStringList{"./start.sh"} << "<dir>/own"
        << "";
    // A working folder that does not exist refuses the launch; the program is not started
    // somewhere else instead.
    QTest::newRow("working folder missing")
        << "<dir>/own/nofolder.desktop"
        << "own/nofolder.desktop" << app + "Exec=./start.sh\nPath=<dir>/nowhere\n"
        << QStringList{} << QStringList{} << ""
        << "working folder";
    // xdg-terminal-exec goes before xterm although it is listed after it, and it takes the command
    // directly, without -e.
    QTest::newRow("terminal, the user's")
        << "<dir>/own/term.desktop"
        << "own/term.desktop" << app + "Exec=htop -d 5\nTerminal=true\n"
        << QStringList{"xterm", "xdg-terminal-exec"}
        << QStringList{"xdg-terminal-exec", "htop", "-d", "5"} << ""
        << "";
    QTest::newRow("terminal, Debian's") << "<dir>/own/term2.desktop"
                                        << "own/term2.desktop" << app + "Exec=htop\nTerminal=true\n"
                                        << QStringList{"xterm", "x-terminal-emulator"}
                                        << QStringList{"x-terminal-emulator", "-e", "htop"} << ""
                                        << "";
    QTest::newRow("terminal, none") << "<dir>/own/term3.desktop"
                                    << "own/term3.desktop" << app + "Exec=htop\nTerminal=true\n"
                                    << QStringList{} << QStringList{} << ""
                                    << "terminal";
    // Word by word: %U vanishes as no files are given, %c becomes the name, %i becomes the two
    // words --icon and tool-icon, and %k becomes the entry's path. 100%% gives 100%, and the
    // quoted %%i gives a literal %i, not the icon.
    QTest::newRow("field codes") << "<dir>/own/codes.desktop"
                                 << "own/codes.desktop"
                                 << app + "Exec=viewer %U -n %c %i --from %k 100%% \"%%i\"\n"
                                 << QStringList{} << QStringList{"viewer",
                                                                 "-n",
                                                                 "Tool",
                                                                 "--icon",
                                                                 "tool-icon",
                                                                 "--from",
                                                                 "<dir>/own/codes.desktop",
                                                                 "100%",
                                                                 "%i"}
                                 << ""
                                 << "";
    // No shell reads the line, so the semicolon separates nothing, $HOME is not replaced and the
    // star matches no files.
    QTest::newRow("shell characters stay words")
        << "<dir>/own/shell.desktop"
        << "own/shell.desktop" << app + "Exec=prog ; rm $HOME *\n"
        << QStringList{} << QStringList{"prog", ";", "rm", "$HOME", "*"} << ""
        << "";
    QTest::newRow("TryExec found") << "<dir>/own/try.desktop"
                                   << "own/try.desktop" << app + "TryExec=present\nExec=present\n"
                                   << QStringList{"present"} << QStringList{"present"} << ""
                                   << "";
    // TryExec is looked up with the row's programs. None are given, so the entry counts as not
    // installed and is refused.
    QTest::newRow("TryExec missing") << "<dir>/own/try2.desktop"
                                     << "own/try2.desktop" << app + "TryExec=absent\nExec=absent\n"
                                     << QStringList{} << QStringList{} << ""
                                     << "TryExec";
    QTest::newRow("Hidden=true") << "<dir>/own/hidden.desktop"
                                 << "own/hidden.desktop" << app + "Exec=tool\nHidden=true\n"
                                 << QStringList{} << QStringList{} << ""
                                 << "Hidden";
    QTest::newRow("not UTF-8 Exec") << "<dir>/own/latin.desktop"
                                    << "own/latin.desktop" << app + "Exec=/usr/bin/caf\xE9\n"
                                    << QStringList{} << QStringList{} << ""
                                    << "UTF-8";
    QTest::newRow("a link") << "<dir>/own/link.desktop"
                            << "own/link.desktop"
                            << QByteArray("[Desktop Entry]\nType=Link\nURL=https://example.org\n")
                            << QStringList{} << QStringList{} << ""
                            << "no program";
    QTest::newRow("no group") << "<dir>/own/text.desktop"
                              << "own/text.desktop" << QByteArray("just text\n") << QStringList{}
                              << QStringList{} << ""
                              << "no desktop entry";
    // Opening a FIFO for reading can block until somebody writes to it, so it must be recognised
    // and refused without waiting for data.
    QTest::newRow("FIFO") << "<dir>/own/fifo.desktop"
                          << "<fifo>" << QByteArray() << QStringList{} << QStringList{} << ""
                          << "not a file that can be read";
    // The entry at the start is complete and the rest is a single comment line of 10 << 20 =
    // 10485760 bytes, so nothing but the size can be the reason for the refusal.
    QTest::newRow("10 MB") << "<dir>/own/big.desktop"
                           << "own/big.desktop" << app + "Exec=tool\n" + QByteArray(10 << 20, '#')
                           << QStringList{} << QStringList{} << ""
                           << "too big";
}

void TestDesktopEntries::desktopEntryAsLaunchString()
{
    QFETCH(QString, launch);
    QFETCH(QString, file);
    QFETCH(QByteArray, keys);
    QFETCH(QStringList, programs);
    QFETCH(QStringList, words);
    QFETCH(QString, folder);
    QFETCH(QString, refusal);

    const QString dir = m_dir.path();
    // QFETCH gives copies, so filling in the folder changes this run's values and not the table.
    launch.replace("<dir>", dir);
    folder.replace("<dir>", dir);
    for (QString &word : words)
        word.replace("<dir>", dir);
    keys.replace("<dir>", dir.toUtf8());
    // Needed by the row "FIFO" too, since mkfifo() makes no folders.
    QVERIFY(QDir().mkpath(path("own")));
    if (file == "<fifo>") {
        // Made at the launch path itself, which is absolute by now; the row's file is only a
        // marker.
        QVERIFY(::mkfifo(QFile::encodeName(launch).constData(), 0600) == 0);
    } else if (!file.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(path(file)).path()));
        put(path(file), keys);
    }
    // Nobody's own entry of the same id in a folder that comes later.
    QVERIFY(QDir().mkpath(path("data/applications")));
    put(path("data/applications/mine.desktop"), "[Desktop Entry]\nType=Application\nExec=other\n");

    // Must hold for a path as well as for a bare id, even when no such file exists: whether it can
    // be read is decided afterwards.
    QVERIFY(DesktopLaunch::isEntryName(launch));
    const DesktopLaunch found = DesktopLaunch::read(launch, {}, [&programs](const QString &name) {
        return programs.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
    });
    if (!refusal.isEmpty()) {
        QVERIFY2(found.refusal.contains(refusal), qPrintable(found.refusal));
        // A refused entry gives no words, so a caller has nothing that it could start by mistake.
        QVERIFY(found.words.isEmpty());
        return;
    }
    QCOMPARE(found.refusal, QString());
    QCOMPARE(found.words, words);
    QCOMPARE(found.workingFolder, folder);
    QCOMPARE(found.name, QStringLiteral("Tool"));
    QCOMPARE(found.icon, QStringLiteral("tool-icon"));
}

void TestDesktopEntries::fieldCodesExpandedOnce_data()
{
    // folder: where the entry lies under the test's folder; name, icon, exec: its keys; words:
    // what a click starts, <file> standing for the entry file's path.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("%c, a name with a percent sign")
        << "codes"
        << "50% Off"
        << ""
        << "viewer %c" << QStringList{"viewer", "50% Off"};
    // Expanding the result a second time would drop %d, put the path in for %k and shorten %% to a
    // single percent sign.
    QTest::newRow("%c, a name with a field code in it")
        << "codes"
        << "100%d %k %%"
        << ""
        << "viewer --title %c" << QStringList{"viewer", "--title", "100%d %k %%"};
    // The name contains blanks and quotes and still makes a single word, so it must be put in
    // after the line has been split, not before.
    QTest::newRow("%c, a name with quotes and shell characters")
        << "codes"
        << R"(say "hi" $HOME `x` \ 'y')"
        << ""
        << "viewer %c" << QStringList{"viewer", R"(say "hi" $HOME `x` \ 'y')"};
    QTest::newRow("%c inside an argument")
        << "codes"
        << "50% Off"
        << ""
        << "viewer --title=%c" << QStringList{"viewer", "--title=50% Off"};
    // The folder's name contains %d, which must survive in the path that %k gives.
    QTest::newRow("%k, a folder with a percent sign")
        << "100%dir"
        << "Tool"
        << ""
        << "viewer --from %k" << QStringList{"viewer", "--from", "<file>"};
    QTest::newRow("%k, a folder with a blank and %d")
        << "a %d b"
        << "Tool"
        << ""
        << "viewer %k" << QStringList{"viewer", "<file>"};
    QTest::newRow("%i, an icon file with a percent sign")
        << "codes"
        << "Tool"
        << "<dir>/100%i.png"
        << "viewer %i %c" << QStringList{"viewer", "--icon", "<dir>/100%i.png", "Tool"};
    // Without an icon the code leaves nothing behind: neither --icon nor an empty word.
    QTest::newRow("%i without an icon") << "codes"
                                        << "Tool"
                                        << ""
                                        << "viewer %i --x" << QStringList{"viewer", "--x"};
    // Read from left to right: %% gives a percent sign, and the c after it is then an ordinary
    // letter, so %%c becomes %c and not the name.
    QTest::newRow("%% before a code's letter")
        << "codes"
        << "Tool"
        << ""
        << "viewer %%c 100%%k" << QStringList{"viewer", "%c", "100%k"};
}

void TestDesktopEntries::fieldCodesExpandedOnce()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, icon);
    QFETCH(QString, exec);
    QFETCH(QStringList, words);

    const QString file = path(folder + QStringLiteral("/entry.desktop"));
    icon.replace("<dir>", m_dir.path());
    for (QString &word : words)
        word.replace("<file>", file).replace("<dir>", m_dir.path());
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    // The values as a desktop entry file holds them: a backslash doubled.
    const auto value = [](QString text) {
        // text is the lambda's own copy, so the row's value stays as it is for the comparison with
        // found.name.
        return text.replace(u'\\', QStringLiteral("\\\\")).toUtf8();
    };
    // Exec is written without doubling backslashes, which is enough because no row has one there.
    put(file, "[Desktop Entry]\nType=Application\nName=" + value(name) + "\nIcon=" + value(icon) +
                  "\nExec=" + exec.toUtf8() + '\n');

    const DesktopLaunch found = DesktopLaunch::read(file);
    QCOMPARE(found.refusal, QString());
    // The name has to come back exactly as the row gives it, with the doubled backslash read as
    // one again.
    QCOMPARE(found.name, name);
    QCOMPARE(found.words, words);
}

void TestDesktopEntries::execQuotedReadsBack_data()
{
    QTest::addColumn<QStringList>("words");

    QTest::newRow("plain") << QStringList{"viewer", "--x", "file"};
    // A word such as %c is meant literally here, so quoting has to protect its percent sign or
    // reading would take it for a field code.
    QTest::newRow("percent signs") << QStringList{"viewer", "100%", "%c", "%%", "50% Off", "%"};
    // The empty word has to survive as a word, and blanks at either end must not be trimmed.
    QTest::newRow("blanks and empty") << QStringList{"/opt/My App/run", "", " lead", "trail "};
    QTest::newRow("quotes and escapes")
        << QStringList{"prog", R"(say "hi")", "a$b", "c\\d", "`x`", "it's", "\\"};
    QTest::newRow("shell characters") << QStringList{"prog", ";", "|", "&&", "*", "~", "#x", "(y)"};
}

void TestDesktopEntries::execQuotedReadsBack()
{
    QFETCH(QStringList, words);

    QStringList exec;
    for (const QString &word : words)
        exec.append(execQuoted(word));
    // Each word is quoted by itself, so the blanks put between them here are the only ones that
    // separate words.
    const QString line = exec.join(u' ');
    QCOMPARE(execArguments(line), words);
    // The values of the entry's own codes change nothing that was quoted.
    QCOMPARE(execArguments(line, {QStringLiteral("icon"), QStringLiteral("50% Off"),
                                  QStringLiteral("/a/100%d.desktop")}),
             words);
}

QTEST_MAIN(TestDesktopEntries)
#include "tst_desktopentries.moc"
