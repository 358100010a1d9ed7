/*
 * Checks the dialog that lists installed programs, the ranking behind its search, the refusal of
 * an entry dropped on a launch string box, and the loading of icons for a long list. A small tree
 * of desktop entries is written to a temporary folder once, and the XDG variables are pointed at
 * it before a dialog is built. The tests that open the dialog without a catalog read that tree, so
 * a new entry there changes the lists they expect. The other tests bring their own input: a plain
 * item model, a single entry file, or a catalog of thousands of entries.
 */
#include "catalogreader.h"
#include "commandline.h"
#include "datainputpanel.h"
#include "desktopentry.h"
#include "iconloader.h"
#include "installedprograms.h"
#include "listsframe.h"
#include "programrank.h"
#include "testsupport.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

class TestInstalledPrograms : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the tests, and calls a function ending in _data to give the
    // rows of the test it is named after.
    void initTestCase();
    void listsTheMenusPrograms();
    void searchAndChoose_data();
    void searchAndChoose();
    void cancelChoosesNothing();
    void bestMatchFirst_data();
    void bestMatchFirst();
    void refusedEntrySaysWhy_data();
    void refusedEntrySaysWhy();
    void sharesTheCatalogAndLoadsShownIconsOnly();

private:
    QStringList shownNames(const InstalledProgramsDialog &dialog) const;

    // Shared by the whole run and deleted with the object. Files that later tests add lie outside
    // home and system, so they do not show up in the dialog's default list.
    QTemporaryDir m_dir;
};

namespace {

// Written as the entry file holds it, with two layers of escaping. Reading the value turns each
// double backslash into one, then the Exec quoting turns backslash and quote into a quote, so the
// third word is say "hi". The %F stands for files and gives no word.
constexpr char ViewerExec[] = R"("/opt/Foo Viewer/fooview" --title "say \\"hi\\"" %F)";

} // namespace

void TestInstalledPrograms::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString home = m_dir.filePath(QStringLiteral("home"));
    const QString system = m_dir.filePath(QStringLiteral("system"));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/applications")));
    QVERIFY(QDir().mkpath(system + QStringLiteral("/applications/sub")));
    // Both variables must be set, or the programs of the machine running the test would join the
    // expected lists.
    qputenv("XDG_DATA_HOME", home.toUtf8());
    qputenv("XDG_DATA_DIRS", system.toUtf8());
    // Makes OnlyShowIn=KDE in kdeonly.desktop a reason to leave that entry out.
    qputenv("XDG_CURRENT_DESKTOP", "XFCE");
    qputenv("LC_ALL", "");
    // Selects the Name[de] key, so the viewer is expected as Foo Betrachter and not as Foo Viewer.
    qputenv("LC_MESSAGES", "de_DE.UTF-8");

    // One solid colour, so that a single pixel read back from a list row tells whether this very
    // picture was loaded. The last test uses the file again.
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString iconPath = m_dir.filePath(QStringLiteral("painter.png"));
    QVERIFY(red.save(iconPath));

    const QString apps = system + QStringLiteral("/applications/");
    put(apps + QStringLiteral("viewer.desktop"),
        QByteArray("[Desktop Entry]\nType=Application\nName=Foo Viewer\nName[de]=Foo Betrachter\n"
                   "Exec=") +
            ViewerExec + "\nIcon=fooview\n");
    put(apps + QStringLiteral("painter.desktop"),
        "[Desktop Entry]\nType=Application\nName=Painter\n"
        "Exec=painter --new-window %U\nIcon=" +
            iconPath.toUtf8() + "\n");
    put(apps + QStringLiteral("helper.desktop"),
        "[Desktop Entry]\nType=Application\nName=Helper\nExec=helper\nNoDisplay=true\n");
    put(apps + QStringLiteral("kdeonly.desktop"),
        "[Desktop Entry]\nType=Application\nName=Kde Tool\nExec=kdetool\nOnlyShowIn=KDE;\n");
    put(apps + QStringLiteral("link.desktop"),
        "[Desktop Entry]\nType=Link\nName=Web Site\nURL=https://x\n");
    // Lies one folder down, so it is listed only if subfolders are searched too.
    put(apps + QStringLiteral("sub/editor.desktop"),
        "[Desktop Entry]\nType=Application\nName=Text Editor\nExec=edit %f\n");
    // The user's own file of the same desktop id hides the system's.
    put(apps + QStringLiteral("old.desktop"),
        "[Desktop Entry]\nType=Application\nName=Old Tool\nExec=old\n");
    // Has neither a name nor a command: its file name and Hidden=true must be enough to take Old
    // Tool off the list, with no falling back to the system's entry.
    put(home + QStringLiteral("/applications/old.desktop"),
        "[Desktop Entry]\nType=Application\nHidden=true\n");
}

// Reads the model the view shows, so the names come filtered and in the order on screen.
QStringList TestInstalledPrograms::shownNames(const InstalledProgramsDialog &dialog) const
{
    QStringList names;
    const QAbstractItemModel *model = dialog.list()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names.append(model->index(row, 0).data().toString());
    return names;
}

void TestInstalledPrograms::listsTheMenusPrograms()
{
    InstalledProgramsDialog dialog;
    dialog.show();
    // By name in the user's language, sorted; no NoDisplay, other desktop's, link or hidden.
    QCOMPARE(shownNames(dialog), (QStringList{"Foo Betrachter", "Painter", "Text Editor"}));
    // Row 1 below is Painter, by the order just compared.
    const QAbstractItemModel *model = dialog.list()->model();
    // The icon given by its absolute path is shown.
    const QIcon painter = model->index(1, 0).data(Qt::DecorationRole).value<QIcon>();
    QVERIFY(!painter.isNull());
    QCOMPARE(painter.pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::red));
    // A widget has the focus only in an active window, and the window system may not have
    // activated this one yet, so the focus counts only if it has.
    QVERIFY(dialog.searchBox()->hasFocus() || !dialog.isActiveWindow());
    QVERIFY(!dialog.searchBox()->accessibleName().isEmpty());
    QVERIFY(!dialog.list()->accessibleName().isEmpty());
}

// The downs column counts presses from the first row, which is already current: 0 chooses the
// first name in shown, 2 the third. The last two columns are the name and Exec value of the entry
// that must be chosen.
void TestInstalledPrograms::searchAndChoose_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("downs");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("exec");

    QTest::newRow("quoting and field codes")
        << "betr" << 0 << QStringList{"Foo Betrachter"} << "Foo Betrachter" << ViewerExec;
    // A word that starts with the text comes before the text inside a word.
    QTest::newRow("by command, third one")
        << "e" << 2 << QStringList{"Text Editor", "Foo Betrachter", "Painter"} << "Painter"
        << "painter --new-window %U";
    // Typed in capitals to show that case does not matter.
    QTest::newRow("entry in a subfolder")
        << "EDIT" << 0 << QStringList{"Text Editor"} << "Text Editor"
        << "edit %f";
}

void TestInstalledPrograms::searchAndChoose()
{
    QFETCH(QString, typed);
    QFETCH(int, downs);
    QFETCH(QStringList, shown);
    QFETCH(QString, name);
    QFETCH(QString, exec);

    InstalledProgramsDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    dialog.searchBox()->setFocus();
    QTest::keyClicks(dialog.searchBox(), typed);
    QCOMPARE(shownNames(dialog), shown);
    // The keys go to the search box and not to the list, so the user can type, move and choose
    // without leaving the box.
    for (int i = 0; i < downs; ++i)
        QTest::keyClick(dialog.searchBox(), Qt::Key_Down);
    QTest::keyClick(dialog.searchBox(), Qt::Key_Return);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const std::optional<ProgramChoice> choice = dialog.choice();
    QVERIFY(choice);
    QCOMPARE(choice->name, name);
    // The launch string starts the entry's program with its arguments.
    const std::optional<DesktopEntry> entry =
        parseDesktopEntry(QStringLiteral("[Desktop Entry]\nExec=") + exec);
    QVERIFY(entry);
    // Words are compared rather than text, which leaves the launch string free in its quoting. For
    // Painter both sides must give painter and --new-window, the %U being dropped.
    const std::optional<QStringList> words = execArguments(entry->exec);
    QVERIFY(words);
    QCOMPARE(splitCommandLine(choice->launchString), *words);
}

void TestInstalledPrograms::cancelChoosesNothing()
{
    // The call below does not return until its dialog closes, so the key press is queued first and
    // runs from the dialog's own event loop.
    QTimer::singleShot(0, this, [] {
        auto *dialog = qobject_cast<InstalledProgramsDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QTest::keyClick(dialog->searchBox(), Qt::Key_Escape);
    });
    QVERIFY(!chooseInstalledProgram(nullptr));
}

void TestInstalledPrograms::bestMatchFirst_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("ranked");

    // Neither in alphabetical nor in ranked order, so a result left in source order fails.
    const QStringList terminals{"UXTerm", "XTerm", "Xfce Terminal", "LXTerminal"};
    // LXTerminal and UXTerm both hold the text inside a word and so tie, and the name decides.
    // Xfce Terminal does not contain it and drops out.
    QTest::newRow("exact name first")
        << terminals << "xterm" << QStringList{"XTerm", "LXTerminal", "UXTerm"};
    QTest::newRow("word start before inside")
        << terminals << "term" << QStringList{"Xfce Terminal", "LXTerminal", "UXTerm", "XTerm"};
    // Starting the whole name is worth no more than starting a later word: all three tie, and
    // Toolbox comes last by name.
    QTest::newRow("then by name") << QStringList{"Toolbox", "Beta Tool", "Alpha Tool"} << "tool"
                                  << QStringList{"Alpha Tool", "Beta Tool", "Toolbox"};
    QTest::newRow("word after a sign") << QStringList{"Calculator", "GNU-Calc", "Xcalc"} << "calc"
                                       << QStringList{"Calculator", "GNU-Calc", "Xcalc"};
    QTest::newRow("exact beats word start") << QStringList{"Files Manager", "Files"} << "FILES"
                                            << QStringList{"Files", "Files Manager"};
    // Capitals sort before small letters here: the T of XTerm comes before the f of Xfce Terminal.
    QTest::newRow("nothing typed: by name")
        << terminals << "" << QStringList{"LXTerminal", "UXTerm", "XTerm", "Xfce Terminal"};
}

void TestInstalledPrograms::bestMatchFirst()
{
    QFETCH(QStringList, names);
    QFETCH(QString, typed);
    QFETCH(QStringList, ranked);

    QStandardItemModel programs;
    for (const QString &name : names)
        programs.appendRow(new QStandardItem(name));
    RankedPrograms shown;
    shown.setSourceModel(&programs);
    // Sorting is set up before the search text, so search() itself has to bring the rows into
    // their new order.
    shown.sort(0);
    shown.search(typed);
    QStringList order;
    for (int row = 0; row < shown.rowCount(); ++row)
        order.append(shown.index(row, 0).data().toString());
    QCOMPARE(order, ranked);
}

void TestInstalledPrograms::refusedEntrySaysWhy_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QString>("reason");

    QTest::newRow("working folder")
        << QByteArray("Exec=./start.sh\nPath=/opt/game\n") << "cannot carry a working folder";
    // The byte E9 opens a three-byte sequence in UTF-8, but a line end follows it, so the value
    // cannot be decoded.
    QTest::newRow("not UTF-8") << QByteArray("Exec=/usr/bin/caf\xE9\n") << "not UTF-8";
}

void TestInstalledPrograms::refusedEntrySaysWhy()
{
    QFETCH(QByteArray, keys);
    QFETCH(QString, reason);

    const QString file = m_dir.filePath(QStringLiteral("refused.desktop"));
    put(file, "[Desktop Entry]\nType=Application\nName=Refused\n" + keys);

    // Dropped on the entry box for a launch string: the drop is let in, taken by nothing, and
    // a balloon at the box says why.
    QWidget host;
    host.resize(800, 600);
    // The host owns both children and deletes them at the end of the test. The panel is built
    // second because it needs the frame's two lists.
    auto *lists = new ListsFrame(&host);
    auto *input = new DataInputPanel(lists->names(), lists->launches(), &host);
    lists->move(400, 0);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto *option = host.findChild<QRadioButton *>(QStringLiteral("Option2"));
    QVERIFY(option);
    QTest::mouseClick(option, Qt::LeftButton);
    QLineEdit *box = input->entryBox();
    // Known text, so that a refused drop can be seen to leave the box as it was.
    box->setText(QStringLiteral("old text"));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    const QPoint at = box->rect().center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::LinkAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent dropped(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &dropped);
    QVERIFY(!dropped.isAccepted());
    QCOMPARE(box->text(), "old text");
    // sendEvent returns after the drop has been handled, so the balloon must be up already and no
    // wait is needed.
    auto *balloon = host.findChild<QLabel *>(QStringLiteral("LaunchFeedback"));
    QVERIFY(balloon);
    QVERIFY(balloon->isVisible());
    QVERIFY2(balloon->text().contains(reason), qPrintable(balloon->text()));
}

void TestInstalledPrograms::sharesTheCatalogAndLoadsShownIconsOnly()
{
    // Thousands of programs, each with an icon of its own, in folders the desktop's variables
    // do not name: only the catalog given knows them.
    const QString apps = m_dir.filePath(QStringLiteral("many/applications"));
    QVERIFY(QDir().mkpath(apps));
    const QString red = m_dir.filePath(QStringLiteral("painter.png"));
    for (int i = 0; i < 3000; ++i) {
        // Padded to four digits, 7 becoming 0007. The number also ends the icon path, so no two
        // entries share an icon and one cached picture cannot serve them all.
        const QByteArray number = QByteArray::number(i).rightJustified(4, '0');
        put(apps + QStringLiteral("/p%1.desktop").arg(QLatin1String(number)),
            "[Desktop Entry]\nType=Application\nName=Program " + number + "\nExec=prog" + number +
                "\nIcon=" + m_dir.filePath(QStringLiteral("many/../painter.png")).toUtf8() + "?" +
                number + '\n');
    }
    // The first row's icon is a real one.
    put(apps + QStringLiteral("/a.desktop"),
        "[Desktop Entry]\nType=Application\nName=A First\nExec=afirst\nIcon=" + red.toUtf8() +
            '\n');
    CatalogReader catalog({apps});
    // Connected before start(), so that the signal cannot come unseen.
    QSignalSpy read(&catalog, &CatalogReader::changed);
    catalog.start();
    QVERIFY(read.wait(20000));

    InstalledProgramsDialog dialog(nullptr, &catalog);
    auto *icons = dialog.findChild<IconLoader *>();
    QVERIFY(icons);
    QSignalSpy loaded(icons, &IconLoader::loaded);
    // The 3000 numbered entries and A First, there without a wait because the catalog has already
    // been read.
    QCOMPARE(dialog.list()->model()->rowCount(), 3001);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The loader is also idle before its first icon, so at least one loaded signal is required
    // too.
    QTRY_VERIFY(!icons->isLoading() && loaded.count() > 0);
    // Gives a repaint time to ask for more icons, which the next line then waits for, so the count
    // below is final.
    QTest::qWait(100);
    QTRY_VERIFY(!icons->isLoading());
    // The rows in view, not the thousands.
    QVERIFY2(loaded.count() <= 100, qPrintable(QString::number(loaded.count())));
    // A First sorts before every Program name, so row 0 has the icon whose file exists.
    const QIcon first = dialog.list()->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>();
    QVERIFY(!first.isNull());
    QCOMPARE(first.pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::red));
}

// Creates the QApplication before initTestCase runs, so the variables set there come after the
// application has started.
QTEST_MAIN(TestInstalledPrograms)
#include "tst_installedprograms.moc"
