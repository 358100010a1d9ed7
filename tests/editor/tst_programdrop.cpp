#include "commandline.h"
#include "datainputpanel.h"
#include "desktopentry.h"
#include "listsframe.h"
#include "slotlist.h"
#include "testsupport.h"

#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr Qt::DropActions AnyAction = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

// The panel as the window holds it, with text already in its entry box.
struct Panel {
    QWidget host;
    ListsFrame *lists = new ListsFrame(&host);
    DataInputPanel *input = new DataInputPanel(lists->names(), lists->launches(), &host);

    Panel()
    {
        host.resize(800, 600);
        lists->move(400, 0);
        host.show();
        entry()->setText(QStringLiteral("old text"));
    }
    QLineEdit *entry() const { return input->entryBox(); }
    void choose(const QString &option) const
    {
        auto *button = host.findChild<QRadioButton *>(option);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->isChecked());
    }
};

// Drags data over the entry box and drops it there, as the window system delivers a drop; gives
// the action the box took, or IgnoreAction when it refused the drag or the drop.
Qt::DropAction drop(QLineEdit *box, QMimeData *data, Qt::DropActions actions = AnyAction)
{
    const QPoint at = box->rect().center();
    QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDragMoveEvent move(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &move);
    if (!move.isAccepted())
        return Qt::IgnoreAction;
    QDropEvent dropped(QPointF(at), actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &dropped);
    return dropped.isAccepted() ? dropped.dropAction() : Qt::IgnoreAction;
}

Qt::DropAction dropFiles(QLineEdit *box, const QStringList &paths,
                         Qt::DropActions actions = AnyAction)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    return drop(box, &data, actions);
}

} // namespace

class TestProgramDrop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void execArguments_data();
    void execArguments();
    void desktopEntryKeys();
    void dropFills_data();
    void dropFills();
    void dropIsOneEditAndTakesNoFile();
    void otherDropsAreTheBoxsOwn();
    void fifoSwappedInBeforeTheOpen();

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    void write(const QString &name, const QByteArray &bytes, bool executable) const;
};

namespace {

// The entry as a file manager's desktop folder holds it: quoting, field codes, a translated
// name and an action of its own, whose keys are not the entry's.
const QByteArray ViewerEntry = "[Desktop Entry]\n"
                               "# written by hand\n"
                               R"(Version=1.0
Type=Application
Name[fr]=Visionneuse
Name = Foo Viewer
Comment=The best viewer for Foo objects available!
TryExec=fooview
Exec="/opt/Foo Viewer/fooview" --title "say \"hi\"" --dir=\\$HOME %F
Icon=fooview
Actions=Gallery;

[Desktop Action Gallery]
Exec=fooview --gallery
Name=Browse Gallery
)";

} // namespace

void TestProgramDrop::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("My Tools")));
    write("viewer.desktop", ViewerEntry, false);
    write("launcher.desktop", ViewerEntry, true); // desktops mark trusted entries executable
    write("web.desktop", "[Desktop Entry]\nType=Link\nName=Web site\nURL=https://example.org/\n",
          false);
    write("broken.desktop", "[Desktop Entry]\nType=Application\nName=Broken\nExec=app %x\n", false);
    write("My Tools/run it.sh", "#!/bin/sh\nexit 0\n", true);
    write("tool", "#!/bin/sh\nexit 0\n", true);
    write("notes.txt", "not a program\n", false);
}

void TestProgramDrop::write(const QString &name, const QByteArray &bytes, bool executable) const
{
    put(path(name), bytes);
    QFile file(path(name));
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    QVERIFY(file.setPermissions(permissions));
}

void TestProgramDrop::execArguments_data()
{
    // value: the Exec value as the file holds it; arguments: empty when the entry must be
    // refused; launch: the launch string written for it.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("launch");

    // The standard's example entry and its actions.
    QTest::newRow("file list code") << "fooview %F" << QStringList{"fooview"} << "fooview";
    QTest::newRow("plain arguments")
        << "fooview --gallery" << QStringList{"fooview", "--gallery"} << "fooview --gallery";
    // The quoting rule: ", `, $ and \ escaped inside double quotes.
    QTest::newRow("quoted program and argument")
        << R"("/opt/Foo Viewer/fooview" --title "say \"hi\"" %U)"
        << QStringList{"/opt/Foo Viewer/fooview", "--title", "say \"hi\""}
        << R"("/opt/Foo Viewer/fooview" --title "say ""hi""")";
    QTest::newRow("backslash as four")
        << R"(printf "a\\\\b")" << QStringList{"printf", R"(a\b)"} << R"(printf a\b)";
    QTest::newRow("dollar") << R"(sh -c "echo \\$HOME")" << QStringList{"sh", "-c", "echo $HOME"}
                            << R"(sh -c "echo $HOME")";
    QTest::newRow("backtick") << R"(sh -c "echo \`date\`")"
                              << QStringList{"sh", "-c", "echo `date`"} << R"(sh -c "echo `date`")";
    QTest::newRow("empty quoted argument")
        << R"(app "" x)" << QStringList{"app", "", "x"} << R"(app "" x)";
    // The string escapes come first: \s is a blank, so it separates unless quoted.
    QTest::newRow("escaped blank in quotes")
        << R"(xterm -T "My\sTerm")" << QStringList{"xterm", "-T", "My Term"}
        << R"(xterm -T "My Term")";
    QTest::newRow("escaped blank bare")
        << R"(xterm -T My\sTerm)" << QStringList{"xterm", "-T", "My", "Term"} << "xterm -T My Term";
    QTest::newRow("escaped tab separates")
        << R"(app\t--x)" << QStringList{"app", "--x"} << "app --x";
    QTest::newRow("runs of blanks and tabs")
        << "app \t  --x   y " << QStringList{"app", "--x", "y"} << "app --x y";
    // Field codes.
    QTest::newRow("percent") << "printf 100%%" << QStringList{"printf", "100%"} << "printf 100%";
    QTest::newRow("every code removed")
        << "app %f %F %u %U %i %c %k end" << QStringList{"app", "end"} << "app end";
    QTest::newRow("deprecated codes removed")
        << "app %d %D %n %N %v %m" << QStringList{"app"} << "app";
    QTest::newRow("code inside an argument")
        << "app --file=%f" << QStringList{"app", "--file="} << "app --file=";
    QTest::newRow("percent in quotes")
        << R"(app "50%% off" %u)" << QStringList{"app", "50% off"} << R"(app "50% off")";
    // Shell quoting that desktops accept although the standard does not.
    QTest::newRow("single quotes")
        << R"(sh -c 'echo "hi"; ls')" << QStringList{"sh", "-c", R"(echo "hi"; ls)"}
        << R"(sh -c "echo ""hi""; ls")";
    QTest::newRow("backslash outside quotes")
        << R"(app a\"b)" << QStringList{"app", R"(a"b)"} << R"(app "a""b")";
    QTest::newRow("everything else literal")
        << "env LANG=C app ~/x $HOME a|b;c"
        << QStringList{"env", "LANG=C", "app", "~/x", "$HOME", "a|b;c"}
        << "env LANG=C app ~/x $HOME a|b;c";
    // Refused.
    QTest::newRow("unknown code") << "app %x" << QStringList{} << "";
    QTest::newRow("percent at the end") << "app 5%" << QStringList{} << "";
    QTest::newRow("open quote") << R"("/opt/app --x)" << QStringList{} << "";
    QTest::newRow("open single quote") << "sh -c 'ls" << QStringList{} << "";
    QTest::newRow("empty") << "" << QStringList{} << "";
    QTest::newRow("field codes only") << "%U" << QStringList{} << "";
    QTest::newRow("empty program") << R"("" --x)" << QStringList{} << "";
}

void TestProgramDrop::execArguments()
{
    QFETCH(QString, value);
    QFETCH(QStringList, arguments);
    QFETCH(QString, launch);

    const std::optional<DesktopEntry> entry = parseDesktopEntry(
        QStringLiteral("[Desktop Entry]\nType=Application\nExec=") + value + u'\n');
    QVERIFY(entry);
    const std::optional<QStringList> parsed = ::execArguments(entry->exec);
    if (arguments.isEmpty()) {
        QVERIFY2(!parsed, qPrintable(parsed.value_or(QStringList{}).join(u'|')));
        return;
    }
    QVERIFY(parsed);
    QCOMPARE(*parsed, arguments);
    QCOMPARE(joinCommandLine(*parsed), launch);
    // The launch string starts the same program with the same arguments.
    QCOMPARE(splitCommandLine(launch), arguments);
}

void TestProgramDrop::desktopEntryKeys()
{
    const std::optional<DesktopEntry> viewer = parseDesktopEntry(QString::fromUtf8(ViewerEntry));
    QVERIFY(viewer);
    QCOMPARE(viewer->type, "Application");
    QCOMPARE(viewer->name, "Foo Viewer");
    QCOMPARE(viewer->exec, R"("/opt/Foo Viewer/fooview" --title "say \"hi\"" --dir=\$HOME %F)");

    // Keys before the group or in another group are not the entry's; the first of a key counts.
    const std::optional<DesktopEntry> late = parseDesktopEntry(
        u"Name=Stray\n[Desktop Action New]\nName=New window\nExec=app --new\n"
        u"[Desktop Entry]\r\nName=\\sSpaced\\s\r\nName=Second\r\nExec=app\r\nType=Application\r\n");
    QVERIFY(late);
    QCOMPARE(late->name, " Spaced ");
    QCOMPARE(late->exec, "app");
    QCOMPARE(late->type, "Application");

    QVERIFY(!parseDesktopEntry(u"[Desktop Action New]\nExec=app\n"));
    QVERIFY(!parseDesktopEntry(u""));
}

void TestProgramDrop::dropFills_data()
{
    // expected: the entry box's text after the drop; "old text" when the drop was refused.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");

    const QString viewerLaunch =
        QStringLiteral(R"("/opt/Foo Viewer/fooview" --title "say ""hi""" --dir=$HOME)");
    QTest::newRow("entry, names") << "viewer.desktop"
                                  << "Option1"
                                  << "Foo Viewer";
    QTest::newRow("entry, launch path") << "viewer.desktop"
                                        << "Option2" << viewerLaunch;
    QTest::newRow("executable entry, launch path") << "launcher.desktop"
                                                   << "Option2" << viewerLaunch;
    QTest::newRow("executable with blanks, names") << "My Tools/run it.sh"
                                                   << "Option1"
                                                   << "run it";
    QTest::newRow("executable with blanks, launch path") << "My Tools/run it.sh"
                                                         << "Option2"
                                                         << "\"@DIR@/My Tools/run it.sh\"";
    QTest::newRow("executable, names") << "tool"
                                       << "Option1"
                                       << "tool";
    QTest::newRow("executable, launch path") << "tool"
                                             << "Option2"
                                             << "@DIR@/tool";
    QTest::newRow("link entry, names") << "web.desktop"
                                       << "Option1"
                                       << "old text";
    QTest::newRow("link entry, launch path") << "web.desktop"
                                             << "Option2"
                                             << "old text";
    QTest::newRow("unknown field code, names") << "broken.desktop"
                                               << "Option1"
                                               << "Broken";
    QTest::newRow("unknown field code, launch path") << "broken.desktop"
                                                     << "Option2"
                                                     << "old text";
    QTest::newRow("text file") << "notes.txt"
                               << "Option2"
                               << "old text";
    QTest::newRow("folder") << "My Tools"
                            << "Option2"
                            << "old text";
    QTest::newRow("missing file") << "gone"
                                  << "Option2"
                                  << "old text";
}

void TestProgramDrop::dropFills()
{
    QFETCH(QString, file);
    QFETCH(QString, option);
    QFETCH(QString, expected);

    Panel panel;
    panel.choose(option);
    const Qt::DropAction action = dropFiles(panel.entry(), {path(file)});
    QCOMPARE(panel.entry()->text(), QString(expected).replace("@DIR@", m_dir.path()));
    QCOMPARE(action != Qt::IgnoreAction, expected != "old text");
    // Nothing was added to either list: a drop only fills the box.
    QCOMPARE(panel.lists->names()->count(), 0);
    QCOMPARE(panel.lists->launches()->count(), 0);
}

void TestProgramDrop::dropIsOneEditAndTakesNoFile()
{
    Panel panel;
    panel.choose("Option2");
    // The file is asked for as a link or a copy, never a move, which would delete it where it
    // came from.
    QCOMPARE(dropFiles(panel.entry(), {path("viewer.desktop")}, Qt::MoveAction), Qt::IgnoreAction);
    QCOMPARE(panel.entry()->text(), "old text");
    QCOMPARE(dropFiles(panel.entry(), {path("tool")}), Qt::LinkAction);
    QCOMPARE(panel.entry()->text(), path("tool"));

    panel.entry()->undo();
    QCOMPARE(panel.entry()->text(), "old text");

    QCOMPARE(dropFiles(panel.entry(), {path("tool")}, Qt::CopyAction | Qt::MoveAction),
             Qt::CopyAction);
    QCOMPARE(panel.entry()->text(), path("tool"));
    QVERIFY(QFile::exists(path("tool")));
}

void TestProgramDrop::otherDropsAreTheBoxsOwn()
{
    Panel panel;
    panel.choose("Option2");
    // Two programs at once are not one entry.
    QCOMPARE(dropFiles(panel.entry(), {path("tool"), path("viewer.desktop")}), Qt::IgnoreAction);
    QCOMPARE(panel.entry()->text(), "old text");

    // Dropped text is inserted, as the box always did.
    panel.entry()->clear();
    QMimeData text;
    text.setText(QStringLiteral("typed elsewhere"));
    QVERIFY(drop(panel.entry(), &text) != Qt::IgnoreAction);
    QCOMPARE(panel.entry()->text(), "typed elsewhere");
}

void TestProgramDrop::fifoSwappedInBeforeTheOpen()
{
    // A file in a shared folder that another user's program turns into a pipe and back: the
    // drop looks at a regular file, and a pipe is there by the time it opens it. Opening a pipe
    // for reading waits for a writer, on the window's thread.
    const QByteArray name = QFile::encodeName(path("race.desktop"));
    const QByteArray other = QFile::encodeName(path("race-other"));
    write("race.desktop", ViewerEntry, false);
    QCOMPARE(::mkfifo(other.constData(), 0600), 0);

    std::atomic<bool> done = false, hung = false;
    std::atomic<int> dropped = 0;
    std::thread swapper([&] {
        while (!done)
            ::renameat2(AT_FDCWD, name.constData(), AT_FDCWD, other.constData(), RENAME_EXCHANGE);
    });
    // Only there to end a drop that hangs, by being the writer it waits for.
    std::thread watchdog([&] {
        for (int seen = -1; !done;) {
            for (int i = 0; i < 200 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (done || dropped != seen) {
                seen = dropped;
                continue;
            }
            hung = true;
            for (const QByteArray &fifo : {name, other}) {
                const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        }
    });

    Panel panel;
    panel.choose("Option2");
    for (; dropped < 40000 && !hung; ++dropped)
        dropFiles(panel.entry(), {path("race.desktop")});
    done = true;
    swapper.join();
    watchdog.join();
    QVERIFY2(!hung, qPrintable(QStringLiteral("a drop hung after %1 drops").arg(int(dropped))));
}

QTEST_MAIN(TestProgramDrop)
#include "tst_programdrop.moc"
