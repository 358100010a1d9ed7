/*
 * Drives a real LauncherWindow over a temporary folder and checks what it shows, reads, writes and
 * starts. A test that needs list files puts them in the folder first, then builds the window,
 * calls startup() to fill the lists and showCentred() to bring it up, and acts through menu
 * actions, mouse clicks or drops. Results are read back from the widgets, the two slot lists, the
 * files on disk and the recording starter, which takes the place of really running programs. Part
 * of the reading goes on after the window is shown, so checks that depend on it poll with the QTRY
 * macros instead of comparing once.
 */
#include "launchboard.h"
#include "launchbutton.h"
#include "launcherwindow.h"
#include "launchfeedback.h"
#include "layout.h"
#include "listsframe.h"
#include "liststore.h"
#include "pagekeeper.h"
#include "programstarter.h"
#include "slotgestures.h"
#include "slotlist.h"

#include "numberedlists.h"
#include "specialfile.h"
#include "testsupport.h"
#include "watchdog.h"
#include "windowstate.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

// Gives the controls table one way to read a caption, whatever the widget's kind: a title for
// group boxes, the text for buttons, labels and line edits. Other kinds, such as the list views,
// fall through to a null QString, which compares equal to the table's empty caption.
QString captionOf(const QWidget *widget)
{
    if (auto *box = qobject_cast<const QGroupBox *>(widget))
        return box->title();
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text();
    return {};
}

// Looks a menu action up by its object name, such as "da1", so the tests do not depend on menu
// texts. It returns null for a name the window does not have, and callers trigger the result
// unchecked, so renaming an action means changing the names here too.
QAction *item(const QWidget &window, const char *name)
{
    return window.findChild<QAction *>(QLatin1String(name));
}

} // namespace

// Qt Test calls the private slots in the order they are declared; a slot ending in _data supplies
// the rows for the slot of the same name and is not a test itself. init() and cleanup() run around
// every test function, and around every row of one that has data.
class TestLauncherWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    // The starter lives as long as the test object, so without this the launch strings recorded by
    // one test would still be in the list that the next one compares.
    void cleanup() { m_starter.started.clear(); }
    void controls_data();
    void controls();
    void launchButtonGrid();
    void screenReadersNameEachControl();
    void menus();
    void windowAsItOpens();
    void keepsItsPlace();
    void showsOnThePointersScreen();
    void keptFilesOfAnotherKindHoldNothingUp_data();
    void keptFilesOfAnotherKindHoldNothingUp();
    void startup_data();
    void startup();
    void failedWritesShowOneMessage_data();
    void failedWritesShowOneMessage();
    void exitSavesAndCloses();
    void closingDuringAReadStopsIt();
    void slotEditsDuringAReadKeepThePairs_data();
    void slotEditsDuringAReadKeepThePairs();
    void menusReachTheTable();
    void launchButtonsStartTheirSlot();
    void failedStartShowsWhyAtTheButton();
    void toolTipsSayWhatAClickStarts();
    void megabyteEntriesStayWholeButAreShownShort();

private:
    // Replaced by init() for every test and row, so no list file or kept place carries over from
    // one to the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Windows hold a pointer to it. They are locals of the test functions, so the starter outlives
    // them.
    RecordingStarter m_starter;
};

void TestLauncherWindow::init()
{
    // Assigning the new folder destroys the previous QTemporaryDir, which removes its files from
    // disk.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// One row per control, with its place in twips relative to its parent. controls() divides by 15 to
// get pixels: the width 11415 of Frame1 becomes 761 and its height 5775 becomes 385. The divisions
// are whole-numbered, so a value that is no multiple of 15 would be rounded down.
void TestLauncherWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<qreal>("points");
    QTest::addColumn<bool>("bold");

    // The name serves both as the row's tag and as the object name to look up, so a failing row
    // tells which control it is about.
    const auto row = [](const char *name, const char *parent, const char *kind, const char *caption,
                        QRect twips, qreal points, bool bold) {
        QTest::newRow(name) << QString(name) << QString(parent) << QString(kind) << QString(caption)
                            << twips << points << bold;
    };
    // An empty parent name stands for the window's central widget, which controls() looks up
    // without a name.
    const char *client = "";
    row("Frame1", client, "QGroupBox", "Data Commands", {240, 120, 11415, 5775}, 9.75, true);
    row("Frame2", client, "QGroupBox", "Data Input", {240, 6000, 5655, 1815}, 9.75, true);
    // Captions are compared letter for letter, so this spelling has to match the one in the
    // window.
    row("Frame3", client, "QGroupBox", "Data Specificatios", {6000, 6000, 5655, 1815}, 9.75, true);
    // The four corners of the grid stand for it here, with font and parent as well as place;
    // launchButtonGrid() checks the places of all 88. Command8 is seven columns along, 480 + 7 *
    // 1320 = 9720, and Command81 is ten rows down, 360 + 10 * 480 = 5160.
    row("Command1", "Frame1", "QPushButton", "Command1", {480, 360, 1095, 375}, 8.25, false);
    row("Command8", "Frame1", "QPushButton", "Command8", {9720, 360, 1095, 375}, 8.25, false);
    row("Command81", "Frame1", "QPushButton", "Command81", {480, 5160, 1095, 375}, 8.25, false);
    row("Command88", "Frame1", "QPushButton", "Command88", {9720, 5160, 1095, 375}, 8.25, false);
    row("Label1", "Frame2", "QLabel", "Button Name", {360, 240, 4935, 255}, 8.25, true);
    row("Text13", "Frame2", "QLineEdit", "", {360, 480, 4935, 315}, 9.75, true);
    row("Command89", "Frame2", "QPushButton", "Add", {360, 960, 975, 300}, 8.25, true);
    row("Command90", "Frame2", "QPushButton", "Delete", {1440, 960, 975, 300}, 8.25, true);
    row("Command91", "Frame2", "QPushButton", "Edit", {2520, 960, 975, 300}, 8.25, true);
    row("Option1", "Frame2", "QRadioButton", "Button Names", {3720, 960, 1575, 195}, 8.25, true);
    row("Command92", "Frame2", "QPushButton", "Clear", {360, 1320, 975, 300}, 8.25, true);
    row("Command93", "Frame2", "QPushButton", "Clear All", {1440, 1320, 975, 300}, 8.25, true);
    row("Command94", "Frame2", "QPushButton", "Rev", {2520, 1320, 975, 300}, 8.25, true);
    row("Option2", "Frame2", "QRadioButton", "Launch Path", {3720, 1320, 1575, 195}, 8.25, true);
    row("Label15", "Frame3", "QLabel", "Button Names", {240, 240, 4455, 255}, 9.75, true);
    row("List1", "Frame3", "QListView", "", {240, 480, 4455, 300}, 9.75, true);
    row("Text1", "Frame3", "QLineEdit", "", {4920, 480, 495, 285}, 8.25, true);
    row("Label16", "Frame3", "QLabel", "Program Launch String", {240, 840, 4455, 255}, 9.75, true);
    row("List2", "Frame3", "QListView", "", {240, 1080, 4455, 300}, 9.75, true);
    row("Text2", "Frame3", "QLineEdit", "", {4920, 1080, 495, 285}, 8.25, true);
}

// The window is neither started nor shown here, so this checks the controls as the constructor
// leaves them, before any list file or window manager can change a caption or a size.
void TestLauncherWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, parentName);
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    QFETCH(qreal, points);
    QFETCH(bool, bold);

    LauncherWindow window(m_dir->path(), &m_starter);
    // Collecting every match, and not just the first, makes a second widget of the same name fail
    // the test.
    const auto matches = window.findChildren<QWidget *>(name);
    QCOMPARE(matches.size(), 1);
    QWidget *widget = matches.first();
    // inherits() accepts subclasses, so a control may be a class derived from the kind in the
    // table. On failure the message gives the class that was found.
    QVERIFY2(widget->inherits(kind.toLatin1()), widget->metaObject()->className());
    QWidget *container =
        parentName.isEmpty() ? window.centralWidget() : window.findChild<QWidget *>(parentName);
    QCOMPARE(widget->parentWidget(), container);
    QCOMPARE(captionOf(widget), caption);
    QCOMPARE(widget->geometry(),
             QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15));
    QCOMPARE(widget->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(widget->font().pointSizeF(), points);
    QCOMPARE(widget->font().bold(), bold);
    // isVisible() would be false for everything in a window that has not been shown. isVisibleTo()
    // asks whether the control would appear once the window does.
    QVERIFY(widget->isVisibleTo(&window));
    QVERIFY(widget->isEnabled());
}

// Checks that the numbers run along the rows, eight to a row. Button 10 has column 1 and row 1, so
// it stands at (480 + 1320) / 15 = 120 and (360 + 480) / 15 = 56; button 88 has column 7 and row
// 10, at 648 and 344. The size 73 by 25 is 1095 by 375 twips.
void TestLauncherWindow::launchButtonGrid()
{
    LauncherWindow window(m_dir->path(), &m_starter);
    // Counted inside Frame1, so a button too many, or one with another parent, shows up even
    // though the loop below finds buttons by name anywhere in the window.
    QCOMPARE(window.findChild<QWidget *>("Frame1")->findChildren<QPushButton *>().size(), 88);
    for (int k = 1; k <= 88; ++k) {
        const auto *button = window.findChild<QPushButton *>(QStringLiteral("Command%1").arg(k));
        QVERIFY(button);
        const int column = (k - 1) % 8;
        const int row = (k - 1) / 8;
        QCOMPARE(button->geometry(),
                 QRect((480 + 1320 * column) / 15, (360 + 480 * row) / 15, 73, 25));
        QCOMPARE(button->text(), QStringLiteral("Command%1").arg(k));
    }
}

// Reads the window through QAccessible as a screen reader would: names, roles, descriptions and
// label relations. The later steps change the chosen list, a caption and the page, and check that
// what is said follows.
void TestLauncherWindow::screenReadersNameEachControl()
{
    // The third entry is a pair of quotes with nothing between them, so slot 3 has an entry but an
    // empty caption. Slots from 4 on have no entry and keep their Command captions, which is why
    // button 88 still has a name below.
    put(m_dir->filePath("list1dat.dat"), "Files\r\nTom & Jerry\r\n\"\"\r\n");
    LauncherWindow window(m_dir->path(), &m_starter);
    window.startup();
    window.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto accessible = [&window](const char *name) {
        QObject *object = window.findChild<QWidget *>(QLatin1String(name));
        return object ? QAccessible::queryAccessibleInterface(object) : nullptr;
    };
    // A missing control yields a text that no expectation matches, so the comparison fails with a
    // readable message where a null pointer would have ended the whole run.
    const auto text = [&](const char *name, QAccessible::Text which) {
        QAccessibleInterface *control = accessible(name);
        return control ? control->text(which) : QStringLiteral("(no such control)");
    };

    // The lists and the entry box by their headings; the index boxes by what they show, still
    // editable.
    QCOMPARE(accessible("List1")->role(), QAccessible::List);
    // The lists have no caption of their own, so their names must come from the headings Label15
    // and Label16.
    QCOMPARE(text("List1", QAccessible::Name), "Button Names");
    QCOMPARE(text("List2", QAccessible::Name), "Program Launch String");
    QCOMPARE(text("Text1", QAccessible::Name), "Position in Button Names");
    QCOMPARE(text("Text2", QAccessible::Name), "Position in Program Launch String");
    for (const char *index : {"Text1", "Text2"}) {
        QCOMPARE(accessible(index)->role(), QAccessible::EditableText);
        QVERIFY(!accessible(index)->state().readOnly);
    }
    QCOMPARE(text("Text13", QAccessible::Name), "Button Name");
    // The heading labels its control.
    QStringList labels;
    // relations() gives pairs of an interface and a relation. Filtering by Label leaves the
    // objects that label the entry box, and one of them must read as its heading.
    for (const auto &[label, relation] : accessible("Text13")->relations(QAccessible::Label))
        labels.append(label->text(QAccessible::Name));
    QVERIFY2(labels.contains("Button Name"), qPrintable(labels.join(", ")));
    // The entry box's name follows its heading.
    QTest::mouseClick(window.findChild<QRadioButton *>("Option2"), Qt::LeftButton);
    QCOMPARE(text("Text13", QAccessible::Name), "Program Path");

    // Each panel button says what it does.
    const QList<QPair<const char *, QString>> buttons{
        {"Command89", "Adds the entry box's text as the last entry of the chosen list"},
        {"Command90", "Removes the selected entry of the chosen list"},
        {"Command91", "Copies the selected entry of the chosen list into the entry box"},
        {"Command92", "Does nothing"},
        {"Command93", "Removes every entry of the chosen list"},
        {"Command94", "Does nothing"}};
    for (const auto &[name, description] : buttons) {
        QCOMPARE(accessible(name)->role(), QAccessible::Button);
        QCOMPARE(text(name, QAccessible::Description), description);
    }

    // The grid is a group of its 88 push buttons named by its title as seen, and described as
    // what it is; each button is named by its caption and described with where it stands and
    // what it starts.
    QAccessibleInterface *grid = accessible("Frame1");
    QCOMPARE(grid->role(), QAccessible::Grouping);
    QCOMPARE(grid->text(QAccessible::Name), "Data Commands");
    QCOMPARE(grid->text(QAccessible::Description), "Launch buttons, 11 rows of 8, page 1 of 2");
    QCOMPARE(grid->childCount(), 88);
    QAccessibleInterface *second = grid->child(1);
    QCOMPARE(second->role(), QAccessible::Button);
    QCOMPARE(second->text(QAccessible::Name), "Tom & Jerry");
    // Polled because the part after the row and column is the button's tool tip, which may be
    // filled in after the window is on the screen.
    QTRY_VERIFY(second->text(QAccessible::Description)
                    .startsWith("Row 1, column 2\nButton 2\nName: Tom & Jerry\n"));
    // An empty button takes no name from the grid's title; it is said to be empty.
    QAccessibleInterface *empty = grid->child(2);
    QCOMPARE(empty->role(), QAccessible::Button);
    QCOMPARE(empty->text(QAccessible::Name), QString());
    QVERIFY2(empty->text(QAccessible::Description).startsWith("Empty, row 1, column 3\nButton 3\n"),
             qPrintable(empty->text(QAccessible::Description)));
    // Nor is the title a label that readers would say with it.
    QVERIFY(empty->relations(QAccessible::Label).isEmpty());
    // Named once it has a caption, and empty again without one.
    window.board()->setCaption(3, QStringLiteral("Notes"));
    QCOMPARE(empty->text(QAccessible::Name), "Notes");
    QVERIFY(empty->text(QAccessible::Description).startsWith("Row 1, column 3\n"));
    window.board()->setCaption(3, QString());
    QCOMPARE(empty->text(QAccessible::Name), QString());
    QVERIFY(empty->text(QAccessible::Description).startsWith("Empty, row 1, column 3\n"));
    QAccessibleInterface *last = grid->child(87);
    QCOMPARE(last->text(QAccessible::Name), "Command88");
    QVERIFY(last->text(QAccessible::Description).startsWith("Row 11, column 8\nButton 88\n"));
    // The page is said with the grid, and follows the page shown; a button says its own number.
    QCOMPARE(grid->childCount(), 88);
    QTest::mouseClick(window.findChild<QAbstractButton *>("nextPage"), Qt::LeftButton);
    QCOMPARE(window.board()->page(), 2);
    QCOMPARE(grid->text(QAccessible::Description), "Launch buttons, 11 rows of 8, page 2 of 2");
    // The same 88 children now stand for the second page: its first place is slot 88 + 1 = 89, and
    // with no name entry that button shows its default caption.
    QCOMPARE(grid->child(0)->text(QAccessible::Name), "Command89");
    QTRY_VERIFY(
        grid->child(0)->text(QAccessible::Description).startsWith("Row 1, column 1\nButton 89\n"));
}

// Compares object names and texts together, in menu order. Other tests trigger the actions by
// these object names, so this is also where a renamed or moved action shows up first.
void TestLauncherWindow::menus()
{
    LauncherWindow window(m_dir->path(), &m_starter);
    // Each string is the object name, a space and the text. Texts are compared exactly, so the
    // space at the end of "Load " counts.
    const QList<QPair<QString, QStringList>> expected = {
        {"da0 Data",
         {"da1 Load ", "da2 Clear", "da3 Save", "da6 UpDate", "da4 Default", "da5 Exit"}},
        {"dt0 Defaults", {"dt4 Clear All", "dt5 Load All", "dt2 Buttons", "dt1 Refresh"}},
        {"pl0 PreLoad", {"pl1 Win95/98/ME", "pl2 WinNT/XP"}},
        {"bu0 Backups", {"bu2 Load", "bu1 Save"}},
        {"ab0 About", {"ab2 Usage", "ab3 Website", "ab1 Pellumo"}},
    };
    const QList<QAction *> menuActions = window.menuBar()->actions();
    // Must come before the loop, which uses the same index for the actions and the expected list.
    QCOMPARE(menuActions.size(), expected.size());
    for (int m = 0; m < expected.size(); ++m) {
        QMenu *menu = menuActions[m]->menu();
        QVERIFY(menu);
        QCOMPARE(menu->objectName() + ' ' + menu->title(), expected[m].first);
        QStringList items;
        for (QAction *item : menu->actions()) {
            QVERIFY(item->isVisible() && item->isEnabled() && !item->isCheckable());
            QVERIFY(item->shortcut().isEmpty());
            items.append(item->objectName() + ' ' + item->text());
        }
        QCOMPARE(items, expected[m].second);
    }
}

// Runs the full opening in an empty folder and checks title, size, icon, position and focus.
void TestLauncherWindow::windowAsItOpens()
{
    LauncherWindow window(m_dir->path(), &m_starter);
    window.startup();
    window.showCentred();
    // Waits for activation and not just exposure: QApplication::focusWidget() is null while none
    // of the application's windows is active, so the focus check below would fail too early.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QCOMPARE(window.objectName(), QStringLiteral("Form1"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Pellumo    "));
    QCOMPARE(window.centralWidget()->size(), QSize(792, 554));
    QCOMPARE(window.windowIcon().pixmap(32, 32).size(), QSize(32, 32));
    // The larger pictures, for task bars and window switchers, join it once the window is up.
    const QList<QSize> iconSizes{{32, 32}, {48, 48}, {64, 64}, {128, 128}};
    QTRY_COMPARE(window.windowIcon().availableSizes(), iconSizes);
    QCOMPARE(window.windowIcon().pixmap(128, 128).size(), QSize(128, 128));
    // Compares the centre of the frame, title bar included, with the centre of the area that task
    // bars leave free. The window manager gets 8 pixels of leeway across and 16 down.
    const QRect screen = window.screen()->availableGeometry();
    QVERIFY(qAbs(window.frameGeometry().center().x() - screen.center().x()) <= 8);
    QVERIFY(qAbs(window.frameGeometry().center().y() - screen.center().y()) <= 16);
    QCOMPARE(QApplication::focusWidget(), window.findChild<QWidget *>("Text13"));
    QVERIFY(window.findChild<QRadioButton *>("Option1")->isChecked());
    QVERIFY(!window.findChild<QRadioButton *>("Option2")->isChecked());
}

// Opens one window after another on the same place file. The first three live in blocks of their
// own, so each is closed and destroyed before the next one reads what it left. keepPlaceIn() has
// to come before showCentred(), which is where the kept place takes effect.
void TestLauncherWindow::keepsItsPlace()
{
    // The config folder does not exist yet. The test never makes it, so the file found after the
    // first close shows that the window made the folder as well.
    const QString file = m_dir->filePath("config/window.ini");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The first start opens centred, as designed; the place is kept when the window closes.
    QRect moved;
    {
        LauncherWindow window(m_dir->path(), &m_starter);
        window.keepPlaceIn(file);
        window.startup();
        window.showCentred();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.centralWidget()->size(), QSize(792, 554));
        QVERIFY(qAbs(window.frameGeometry().center().x() - screen.center().x()) <= 8);
        // A size and a corner that differ from the centred opening, so coming back to them cannot
        // be chance.
        moved = QRect(screen.topLeft() + QPoint(40, 50), window.size() * 0.8);
        window.setGeometry(moved);
        // The window manager applies a new geometry in its own time. Closing before it has arrived
        // could keep the old place, so this waits first.
        QTRY_COMPARE(window.geometry(), moved);
        QVERIFY(window.close());
    }
    QVERIFY(QFile::exists(file));
    {
        LauncherWindow window(m_dir->path(), &m_starter);
        window.keepPlaceIn(file);
        window.startup();
        window.showCentred();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(window.geometry(), moved);
        // Smaller than designed: the controls follow.
        QVERIFY(window.board()->width() < Layout::twips(11415));
        // Closed while maximized, so the file must hold two things for the next block: that the
        // window was maximized, and the normal geometry underneath.
        window.showMaximized();
        QTRY_VERIFY(window.isMaximized());
        QVERIFY(window.close());
    }
    {
        LauncherWindow window(m_dir->path(), &m_starter);
        window.keepPlaceIn(file);
        window.showCentred();
        QTRY_VERIFY(window.isMaximized());
        // Back to normal, it goes where it was before it was maximized.
        window.showNormal();
        QTRY_COMPARE(window.geometry(), moved);
        QVERIFY(window.close());
    }

    // Kept on a larger screen than there is now: shrunk onto it, its title bar reachable.
    WindowState(file).write({QRect(screen.right() - 100, screen.top() - 200, screen.width() + 400,
                                   screen.height() + 300),
                             false, true});
    LauncherWindow window(m_dir->path(), &m_starter);
    window.keepPlaceIn(file);
    window.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The whole frame has to fit, not just the client area, since a title bar above the screen
    // could not be grabbed. The message shows where the window ended up.
    QTRY_VERIFY2(screen.contains(window.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(window.frameGeometry().x())
                                .arg(window.frameGeometry().y())
                                .arg(window.frameGeometry().width())
                                .arg(window.frameGeometry().height())));
    // As large as the screen, less the frame assumed before the window manager drew one.
    QVERIFY(window.frameGeometry().width() >= screen.width() - 50);
    QVERIFY(window.frameGeometry().height() >= screen.height() - 50);
}

// The pointer is moved before every show, as the window looks at it at that moment. Opening,
// showing after a hide, restoring from minimized and starting with a kept place must all land on
// the pointer's screen without changing the size.
void TestLauncherWindow::showsOnThePointersScreen()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.size() < 2)
        QSKIP("run with two screens (tst_launcherwindow_twoscreens)");
    // Takes the first screen as the left one and the second as the right one, so the two-screen
    // setup has to list them in that order.
    const QRect left = screens[0]->availableGeometry();
    const QRect right = screens[1]->availableGeometry();
    const QString file = m_dir->filePath("config/window.ini");
    // Goes by the centre of the frame, so a window whose edge reaches over onto the other screen
    // still counts as being on the one that holds its middle.
    const auto on = [](const QWidget &window, const QRect &area) {
        return area.contains(window.frameGeometry().center());
    };
    QSize size;
    {
        // The first start opens centred on the pointer's screen.
        QCursor::setPos(right.center());
        LauncherWindow window(m_dir->path(), &m_starter);
        window.keepPlaceIn(file);
        window.startup();
        window.showCentred();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(on(window, right));
        size = window.size();
        // Hidden, and shown again with the pointer on the other screen: it comes there, as it
        // is.
        window.hide();
        QCursor::setPos(left.center());
        window.show();
        QTRY_VERIFY(on(window, left));
        QCOMPARE(window.size(), size);
        // Minimized and brought back: the same.
        QCursor::setPos(right.center());
        window.showMinimized();
        // Clears the minimized bit and keeps the others, so a maximized state, had there been one,
        // would survive.
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.show();
        QTRY_VERIFY(on(window, right));
        QCOMPARE(window.size(), size);
        QVERIFY(window.close());
    }
    // Kept on the right-hand screen, started with the pointer on the left: there, at its size.
    QCursor::setPos(left.center());
    LauncherWindow window(m_dir->path(), &m_starter);
    window.keepPlaceIn(file);
    window.startup();
    window.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(on(window, left));
    QCOMPARE(window.size(), size);
}

// Pairs a file the window keeps, the page or its place, with a kind of thing that is not a regular
// file. The kind is passed on to makeSpecialFile().
void TestLauncherWindow::keptFilesOfAnotherKindHoldNothingUp_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::newRow("the page file is a FIFO") << "page"
                                             << "fifo";
    QTest::newRow("window.ini is a FIFO") << "window.ini"
                                          << "fifo";
    QTest::newRow("window.ini links to the zero device") << "window.ini"
                                                         << "zero";
    QTest::newRow("the page file is a folder") << "page"
                                               << "folder";
}

void TestLauncherWindow::keptFilesOfAnotherKindHoldNothingUp()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    const QString config = m_dir->filePath("config");
    QVERIFY(QDir().mkpath(config));
    const QString path = config + u'/' + file;
    // Not every system can make each of these, and a row that could not set up its obstacle would
    // prove nothing, so it is skipped and not passed.
    if (!makeSpecialFile(kind, path))
        QSKIP("this system has no such kind of file");
    // Gives the window real entries to read, so the caption of button 2 below shows that start-up
    // went on to the end in spite of the obstacle.
    put(m_dir->filePath("list1dat.dat"), "alpha\r\nbeta\r\n");
    // Opening a FIFO waits for a writer for good, and the zero device never ends: the window
    // would never show, or never close.
    const Watchdog watchdog(60, "the window over a page file or window.ini of another kind");
    {
        LauncherWindow window(m_dir->path(), &m_starter);
        window.keepPlaceIn(config + QStringLiteral("/window.ini"));
        window.pages()->rememberIn(config + QStringLiteral("/page"));
        window.startup();
        window.showCentred();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Reading goes on after the window is shown. Captions and page are checked once it has
        // ended and the events it left behind are handled.
        QTRY_VERIFY(!window.findChild<ListStore *>()->isReading());
        QCoreApplication::processEvents();
        // Opened where a window opens without a kept place, on the first page.
        const QRect screen = window.screen()->availableGeometry();
        QVERIFY(qAbs(window.frameGeometry().center().x() - screen.center().x()) <= 8);
        QCOMPARE(window.board()->page(), 1);
        QCOMPARE(window.board()->caption(2), QStringLiteral("beta"));
        QVERIFY(window.close());
    }
    // What stands there is somebody else's and stays as it was.
    QVERIFY(QFileInfo::exists(path));
    // isFile() follows links, so it is false for a FIFO, a folder and a link to a device. It would
    // turn true if the window had replaced the thing with a regular file of its own.
    QVERIFY(!QFileInfo(path).isFile());
}

void TestLauncherWindow::startup_data()
{
    QTest::addColumn<QByteArray>("namesFile");
    QTest::addColumn<QByteArray>("launchFile");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("launches");

    // A marker for no file at all, kept apart from an empty QByteArray, which would mean a file
    // with nothing in it.
    const QByteArray none = "<none>";
    QTest::newRow("no files") << none << none << QStringList() << QStringList();
    // Names without launch strings: buttons 1 to 5 take the names, button 6 onwards stay as they
    // were, and the launch list stays empty.
    QTest::newRow("5 names only") << QByteArray("a\r\nb\r\nc\r\nd\r\ne\r\n") << none
                                  << QStringList{"a", "b", "c", "d", "e"} << QStringList();
    // The quotes around the second name belong to the file format and are not part of the entry.
    // The launch string with spaces and no quotes is read as one entry.
    QTest::newRow("both files") << QByteArray("Editor\r\n\"Tom & Jerry\"\r\n")
                                << QByteArray("/usr/bin/xed\r\nxterm -e top\r\n")
                                << QStringList{"Editor", "Tom & Jerry"}
                                << QStringList{"/usr/bin/xed", "xterm -e top"};
}

// Checks the state right after opening: entries as in the files, nothing selected, the index and
// entry boxes empty, and no file made.
void TestLauncherWindow::startup()
{
    QFETCH(QByteArray, namesFile);
    QFETCH(QByteArray, launchFile);
    QFETCH(QStringList, names);
    QFETCH(QStringList, launches);

    if (namesFile != "<none>")
        put(m_dir->filePath("list1dat.dat"), namesFile);
    if (launchFile != "<none>")
        put(m_dir->filePath("list2dat.dat"), launchFile);

    LauncherWindow window(m_dir->path(), &m_starter);
    window.startup();
    window.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.lists()->names()->entries(), names);
    QCOMPARE(window.lists()->launches()->entries(), launches);
    QCOMPARE(window.lists()->names()->selection(), -1);
    QCOMPARE(window.lists()->launches()->selection(), -1);
    // Slots count from 1 and entries from 0. With two names, button 2 shows names[1], "Tom &
    // Jerry", and button 3 goes back to "Command3".
    for (int k = 1; k <= 88; ++k) {
        const QString expected =
            k <= names.size() ? names[k - 1] : QStringLiteral("Command%1").arg(k);
        QCOMPARE(window.board()->caption(k), expected);
    }
    for (const char *box : {"Text1", "Text2", "Text13"})
        QCOMPARE(window.findChild<QLineEdit *>(box)->text(), QString());
    QCOMPARE(window.findChild<QGroupBox *>("Frame2")->title(), QStringLiteral("Data Input"));
    QCOMPARE(window.findChild<QLabel *>("Label1")->text(), QStringLiteral("Button Name"));
    // Reading the files writes nothing.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(),
             int(namesFile != "<none>") + int(launchFile != "<none>"));
}

void TestLauncherWindow::failedWritesShowOneMessage_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Save") << "da3";
    QTest::newRow("UpDate") << "da6";
    QTest::newRow("Exit") << "da5";
    QTest::newRow("Backups, Save") << "bu1";
}

// Every one of these commands writes two files, and both writes fail. The user must get one
// message that names both files, not one message for each.
void TestLauncherWindow::failedWritesShowOneMessage()
{
    QFETCH(QString, command);
    // The list folder cannot be made: a plain file stands where it should be.
    const QString folder = m_dir->filePath("pellumo");
    put(folder, "plain");
    LauncherWindow window(folder, &m_starter);
    window.startup();
    window.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // An entry that has not reached a button yet: the caption of button 1 later tells whether the
    // command refreshed the buttons.
    window.lists()->names()->append("renamed");

    // The trigger runs inside modalBoxAfter(), since a modal box keeps trigger() from returning
    // until it is answered.
    const ModalBox box = modalBoxAfter([&] { item(window, command.toLatin1())->trigger(); });
    QCOMPARE(box.buttons.size(), 1);
    const QString text = box.text + '\n' + box.informativeText;
    const bool backups = command == "bu1";
    QVERIFY2(text.contains(backups ? "list1bkup.dat" : "list1dat.dat"), qPrintable(text));
    QVERIFY2(text.contains(backups ? "list2bkup.dat" : "list2dat.dat"), qPrintable(text));
    // Holds for Exit as well: when saving fails, the window stays open and the entries are not
    // lost with it.
    QVERIFY(window.isVisible());
    // UpDate refreshes the buttons even though its write failed. The other commands leave them
    // alone.
    QCOMPARE(window.board()->caption(1),
             command == "da6" ? QStringLiteral("renamed") : QStringLiteral("Command1"));
    QCOMPARE(contents(folder), QByteArray("plain"));

    // Nothing is shown when the writes succeed.
    QFile::remove(folder);
    // Exit is left out because a successful one closes the window; exitSavesAndCloses() covers it.
    if (command != "da5")
        QVERIFY(!modalBoxAfter([&] { item(window, command.toLatin1())->trigger(); }).seen);
}

// The names list is empty and is saved as an empty file; the launch list has one entry and becomes
// one line ending in CR LF.
void TestLauncherWindow::exitSavesAndCloses()
{
    LauncherWindow window(m_dir->path(), &m_starter);
    window.startup();
    window.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.lists()->launches()->append("xterm");
    QVERIFY(!modalBoxAfter([&] { item(window, "da5")->trigger(); }).seen);
    QVERIFY(!window.isVisible());
    QCOMPARE(contents(m_dir->filePath("list1dat.dat")), QByteArray());
    QCOMPARE(contents(m_dir->filePath("list2dat.dat")), QByteArray("xterm\r\n"));
}

// Data, Load adds to the entries already there, so a second read of the same file would end at
// 40000 names if nothing stopped it. Closing must end it partway and save nothing.
void TestLauncherWindow::closingDuringAReadStopsIt()
{
    const QByteArray names = numberedListFile("name ", 20000, 0);
    put(m_dir->filePath("list1dat.dat"), names);
    put(m_dir->filePath("list2dat.dat"), "launch\r\n");
    LauncherWindow window(m_dir->path(), &m_starter);
    window.startup();
    window.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Beyond the buttons' names, the lists are read once the window is on the screen.
    QTRY_COMPARE(window.lists()->names()->count(), 20000);

    // Close at the first yield that follows entries of the Load: on a slow machine the first
    // yield may come before the read has added any.
    const OnceReady closer([&] { return window.lists()->names()->count() > 20000; },
                           [&] { window.close(); });
    // Returns once the read has ended, here because the window was closed in the middle of it.
    item(window, "da1")->trigger();
    QVERIFY(!window.isVisible());
    const int count = window.lists()->names()->count();
    // More than 20000 shows that the Load had begun, less than 40000 that it did not finish.
    QVERIFY2(count > 20000 && count < 40000, qPrintable(QString::number(count)));
    // The read stopped before the launch file, and nothing was saved.
    QCOMPARE(window.lists()->launches()->count(), 1);
    // The names list now holds part of a second copy. Saving on close would have written that over
    // the file.
    QCOMPARE(contents(m_dir->filePath("list1dat.dat")), names);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 2);
}

void TestLauncherWindow::slotEditsDuringAReadKeepThePairs_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::newRow("Empty Button") << "empty";
    QTest::newRow("swap by dragging") << "drag";
    QTest::newRow("a program dropped") << "drop";
}

// Names and launch strings belong together by position alone. An edit of a slot while one list is
// partly read could shift one against the other, so the window must refuse it; here each kind of
// edit is tried in the middle of a Load.
void TestLauncherWindow::slotEditsDuringAReadKeepThePairs()
{
    QFETCH(QString, gesture);
    // Each name and its launch string carry the same number: any shift shows.
    const QByteArray names = numberedListFile("N", 20000, 0);
    const QByteArray launches = numberedListFile("L", 20000, 0);
    const QString namesFile = m_dir->filePath("list1dat.dat");
    const QString launchesFile = m_dir->filePath("list2dat.dat");
    LauncherWindow window(m_dir->path(), &m_starter);
    window.startup();
    window.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Written after startup(), so the lists are still empty and the first names to appear come
    // from the Load below.
    put(namesFile, names);
    put(launchesFile, launches);
    SlotList *nameList = window.lists()->names();
    SlotList *launchList = window.lists()->launches();
    const QString program = m_dir->filePath("tool");
    put(program, "#!/bin/sh\n");
    // Executable, so the dropped file really is a program and the refusal comes from the read that
    // is going on.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Sends the events straight to the button, first the enter and then the drop, in the order a
    // real drag delivers them. The handlers run inside sendEvent(), so no drag loop starts in the
    // middle of the read.
    const auto dropOn = [](QAbstractButton *target, const QMimeData *data,
                           Qt::DropActions actions) {
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(at), actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    };
    // The gesture comes at the first yield of Data, Load that follows entries of the names.
    const int slot = 5;
    // Filled while the gesture runs: the message goes away by itself and may be gone when the Load
    // returns.
    QString told;
    const OnceReady during(
        [&] { return nameList->count() > 0; },
        [&] {
            if (gesture.startsWith("empty")) {
                // The action is triggered directly and the menu then closed, so no open menu is
                // left behind while the read goes on.
                QMenu *menu = window.board()->gestures()->showMenu(
                    slot, window.board()->button(slot)->mapToGlobal(QPoint()));
                menu->findChild<QAction *>("emptyButton")->trigger();
                menu->close();
            } else if (gesture == "drag") {
                // The drag data of slot 7 dropped on slot 5 asks for a swap of the two. The test
                // owns the data, since no QDrag takes it over.
                std::unique_ptr<QMimeData> dragged(window.board()->gestures()->dragData(7));
                dropOn(window.board()->button(slot), dragged.get(), Qt::MoveAction);
            } else {
                QMimeData data;
                data.setUrls({QUrl::fromLocalFile(program)});
                dropOn(window.board()->button(slot), &data, Qt::CopyAction | Qt::LinkAction);
            }
            // Notes the text of a balloon that is visible now, which is the answer to the gesture
            // just made.
            for (const auto *balloon : window.findChildren<LaunchFeedback *>())
                if (balloon->isVisible())
                    told = balloon->text();
        });
    item(window, "da1")->trigger();
    // Without this a read too quick for the condition would let the test pass with no gesture made
    // at all.
    QVERIFY(during.ran);
    // Load is disabled while a read goes on, so its coming back marks the end.
    QTRY_VERIFY(item(window, "da1")->isEnabled());

    // Both lists must match entry for entry: a slot emptied, swapped or overwritten, or a row
    // lost, would change at least one of them.
    QCOMPARE(nameList->entries(), numberedEntries("N", 20000, 0));
    QCOMPARE(launchList->entries(), numberedEntries("L", 20000, 0));
    // Refused, saying why at the button.
    QVERIFY2(told.contains("still being read"), qPrintable(told));
}

// Goes from the menu actions through to the buttons and lists without showing the window or
// needing any file. The three actions run in a row and the checks look at their joint result.
void TestLauncherWindow::menusReachTheTable()
{
    LauncherWindow window(m_dir->path(), &m_starter);
    window.startup();
    item(window, "dt2")->trigger();
    item(window, "pl2")->trigger();
    item(window, "dt1")->trigger();
    QCOMPARE(window.board()->caption(88), QStringLiteral("Button 88"));
    QCOMPARE(window.findChild<QLineEdit *>("Text1")->text(), QStringLiteral("1"));
    // Each doubled backslash is one character, so the entry reads c:\windows\explorer.exe.
    QCOMPARE(window.lists()->launches()->entry(0), QStringLiteral("c:\\windows\\explorer.exe"));
    item(window, "dt4")->trigger();
    // After Clear All the buttons are blank. They do not go back to the Command captions that a
    // window without names opens with.
    QCOMPARE(window.board()->caption(1), QString());
}

void TestLauncherWindow::launchButtonsStartTheirSlot()
{
    put(m_dir->filePath("list1dat.dat"), "a\r\nb\r\nc\r\n");
    // In a quoted entry a doubled quote stands for one, and the last quote closes the entry, so
    // the third line is read as sh -c "top".
    put(m_dir->filePath("list2dat.dat"), "xterm\r\ngedit\r\n\"sh -c \"\"top\"\"\"\r\n");
    LauncherWindow window(m_dir->path(), &m_starter);
    window.startup();
    window.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // A click also selects the slot in both lists, and the two index boxes show its number.
    QTest::mouseClick(window.findChild<QPushButton *>("Command3"), Qt::LeftButton);
    QCOMPARE(m_starter.started, QStringList{"sh -c \"top\""});
    QCOMPARE(window.findChild<QLineEdit *>("Text1")->text(), QStringLiteral("3"));
    QCOMPARE(window.findChild<QLineEdit *>("Text2")->text(), QStringLiteral("3"));
    // Slot 40 has no launch string, so the click starts the selected one, still entry 3, and
    // leaves the selection where it was.
    QTest::mouseClick(window.findChild<QPushButton *>("Command40"), Qt::LeftButton);
    QCOMPARE(m_starter.started.size(), 2);
    QCOMPARE(m_starter.started.last(), QStringLiteral("sh -c \"top\""));
    QCOMPARE(window.findChild<QLineEdit *>("Text1")->text(), QStringLiteral("3"));
}

// Follows the message balloon from appearing to going away. It must never take focus or
// activation, because the user may go on clicking or typing in the window while it is up.
void TestLauncherWindow::failedStartShowsWhyAtTheButton()
{
    put(m_dir->filePath("list1dat.dat"), "Broken\r\nGood\r\nBlank\r\n");
    // The third launch string is a single space in quotes. It is an entry, but one that names no
    // program.
    put(m_dir->filePath("list2dat.dat"), "foo --bar\r\nxterm\r\n\" \"\r\n");
    // Keyed by the exact launch string: the starter answers these two with the given reason and
    // lets others, such as xterm, succeed.
    m_starter.failures.insert("foo --bar", "foo: no such program on PATH");
    m_starter.failures.insert(" ", "the launch string names no program");
    LauncherWindow window(m_dir->path(), &m_starter);
    window.startup();
    window.showCentred();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *feedback = window.findChild<LaunchFeedback *>();
    QVERIFY(feedback);

    // A good start shows nothing.
    QTest::mouseClick(window.board()->button(2), Qt::LeftButton);
    QCOMPARE(m_starter.started, QStringList{"xterm"});
    // Leaves time for a message that might come late; checking at once could miss it.
    QTest::qWait(100);
    QVERIFY(!feedback->isVisible());

    QAbstractButton *broken = window.board()->button(1);
    QTest::mouseClick(broken, Qt::LeftButton);
    // The click itself focuses the button; the message leaves focus and activation there.
    QCOMPARE(QApplication::focusWidget(), broken);
    // The reason "foo: no such program on PATH" is reworded, with the program's name in quotes
    // after "Cannot start".
    QCOMPARE(feedback->text(), QStringLiteral("Cannot start \"foo\": no such program on PATH"));
    QVERIFY(feedback->isVisible());
    QVERIFY(feedback->isWindow());
    // At the button: just above it, across its middle.
    const QRect button(broken->mapToGlobal(QPoint(0, 0)), broken->size());
    const QRect balloon = feedback->frameGeometry();
    QVERIFY2(balloon.left() <= button.center().x() && balloon.right() >= button.center().x(),
             qPrintable(QStringLiteral("%1 %2").arg(balloon.x()).arg(button.x())));
    // For a button whose top is at 100 the balloon's bottom must lie between 91 and 99: above the
    // button, without covering it or floating away from it.
    QVERIFY(balloon.bottom() < button.top() && balloon.bottom() > button.top() - 10);
    QVERIFY(!feedback->hasFocus());
    QCOMPARE(QApplication::focusWidget(), broken);
    QCOMPARE(QApplication::activeWindow(), &window);
    // Assistive technology finds it as a tool tip that reads the message.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(feedback);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::ToolTip);
    QCOMPARE(accessible->text(QAccessible::Name), feedback->text());

    // Release and leave events do not take it away: it stays for its seconds.
    QTest::mouseMove(window.board()->button(9));
    QTest::qWait(1000);
    QVERIFY(feedback->isVisible());

    // The next click is not blocked; a good start takes the message away.
    QTest::mouseClick(window.board()->button(2), Qt::LeftButton);
    // The recorder lists failed starts too, so "foo --bar" stands between the two good ones.
    QCOMPARE(m_starter.started, (QStringList{"xterm", "foo --bar", "xterm"}));
    QVERIFY(!feedback->isVisible());

    // An empty launch string, and a slot with none while nothing is selected, say so.
    QTest::mouseClick(window.board()->button(3), Qt::LeftButton);
    QCOMPARE(feedback->text(),
             QStringLiteral("Nothing is set for this button to start: the launch string is empty"));
    // Emptying the list also takes away the selected entry that the earlier clicks left. Otherwise
    // button 4 would start that one and show no such message.
    window.lists()->launches()->removeAll();
    QTest::mouseClick(window.board()->button(4), Qt::LeftButton);
    QCOMPARE(feedback->text(), QStringLiteral("Nothing is set for this button to start"));
    QVERIFY(feedback->isVisible());
    // It goes away by itself.
    QTRY_VERIFY_WITH_TIMEOUT(!feedback->isVisible(), 20000);
    QCOMPARE(QApplication::focusWidget(), window.board()->button(4));
    QCOMPARE(QApplication::activeWindow(), &window);
}

// A tool tip must foretell what a click would do, and that depends on the slot's own launch string
// and on the entry selected at the moment. The steps change the selection and both lists and check
// the tips after each.
void TestLauncherWindow::toolTipsSayWhatAClickStarts()
{
    put(m_dir->filePath("list1dat.dat"), "Files\r\nEditor\r\n");
    put(m_dir->filePath("list2dat.dat"), "nautilus\r\n");
    LauncherWindow window(m_dir->path(), &m_starter);
    window.startup();
    window.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto toolTip = [&window](int slot) { return window.board()->button(slot)->toolTip(); };
    const QString noneSet = "Starts nothing: no launch string is set for this button";

    // Tips may be brought up to date after the change that affects them, so the first check of
    // each step polls; those after it compare at once.
    QTRY_COMPARE(toolTip(1), QStringLiteral("Button 1\nName: Files\nStarts: nautilus"));
    QCOMPARE(toolTip(2), "Button 2\nName: Editor\n" + noneSet);
    QCOMPARE(toolTip(88), "Button 88\nNo name entry\n" + noneSet);
    // Screen readers read it as the button's description, after where the button stands.
    QCOMPARE(QAccessible::queryAccessibleInterface(window.board()->button(1))
                 ->text(QAccessible::Description),
             "Row 1, column 1\n" + toolTip(1));

    // After a click, a slot without a launch string starts what that click selected.
    QTest::mouseClick(window.board()->button(1), Qt::LeftButton);
    // Slot 2 is past the end of the one-entry launch list, so it falls back on the selection,
    // which the click on button 1 has put on entry 1.
    QTRY_COMPARE(toolTip(2), QStringLiteral("Button 2\nName: Editor\nHas no launch string; "
                                            "starts the selected one, entry 1: nautilus"));

    // UpDate: new entries, written and refreshed.
    window.lists()->names()->append("Terminal");
    // The launch list becomes nautilus, gedit, xterm. Slot 2 now has a launch string of its own
    // and no longer depends on the selection, and slot 3 gets xterm.
    window.lists()->launches()->append(QStringList{"gedit", "xterm"});
    QVERIFY(!modalBoxAfter([&] { item(window, "da6")->trigger(); }).seen);
    QCOMPARE(window.board()->caption(3), QStringLiteral("Terminal"));
    QTRY_COMPARE(toolTip(3), QStringLiteral("Button 3\nName: Terminal\nStarts: xterm"));
    QCOMPARE(toolTip(2), QStringLiteral("Button 2\nName: Editor\nStarts: gedit"));

    // Defaults, Buttons names every slot; Clear All empties both lists.
    item(window, "dt2")->trigger();
    // Slot 88 gets a name but no launch string. Entry 1 is still selected, so the tip names that
    // one.
    QTRY_COMPARE(toolTip(88), QStringLiteral("Button 88\nName: Button 88\nHas no launch string; "
                                             "starts the selected one, entry 1: nautilus"));
    item(window, "dt4")->trigger();
    // Slots 1 to 3 had launch strings and 88 relied on the selection. With both lists empty there
    // is nothing for any of the four to start.
    for (const int slot : {1, 2, 3, 88})
        QTRY_COMPARE(toolTip(slot),
                     QStringLiteral("Button %1\nNo name entry\n").arg(slot) + noneSet);
}

// Entries of about a megabyte must be kept, saved and read back whole, while the list rows,
// buttons and tool tips show a shortened form.
void TestLauncherWindow::megabyteEntriesStayWholeButAreShownShort()
{
    QByteArray names;
    QByteArray launches;
    QStringList nameEntries;
    for (int i = 0; i < 3; ++i) {
        // 1 << 20 is 1048576 letters, so with "Name 0 " in front the first name has 1048583
        // characters.
        const QByteArray name = "Name " + QByteArray::number(i) + ' ' + QByteArray(1 << 20, 'n');
        // Each launch string ends in the bytes C3 A9, the UTF-8 form of U+00E9. They have to come
        // out as one character at the very end of a long line, and go back to the file as the same
        // two bytes.
        const QByteArray launch =
            "/usr/bin/x" + QByteArray::number(i) + ' ' + QByteArray(1 << 20, 'a') + "\xc3\xa9";
        names += name + "\r\n";
        launches += launch + "\r\n";
        nameEntries.append(QString::fromLatin1(name));
    }
    put(m_dir->filePath("list1dat.dat"), names);
    put(m_dir->filePath("list2dat.dat"), launches);

    LauncherWindow window(m_dir->path(), &m_starter);
    window.startup();
    window.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Entries this long are read once the window is up.
    QTRY_VERIFY(item(window, "da1")->isEnabled());
    SlotList *nameList = window.lists()->names();
    // Names are plain ASCII, so the Latin-1 conversion above gives the same text as reading them
    // from the file.
    QCOMPARE(nameList->entries(), nameEntries);
    QVERIFY(window.lists()->launches()->entry(2).endsWith(QStringLiteral("aaa\u00e9")));

    const QString row = nameList->model()->index(0, 0).data(Qt::DisplayRole).toString();
    // Room for 1000 characters and the ellipsis, which is a single one. The row is what the view
    // would draw; entries() above still gave the full text.
    QVERIFY2(row.size() <= 1001, qPrintable(QString::number(row.size())));
    QVERIFY(row.endsWith(u'\u2026'));
    auto *button = qobject_cast<LaunchButton *>(window.board()->button(1));
    QVERIFY(button);
    // text() keeps the whole caption, which is what a screen reader is given, and shownText() is
    // the shortened one that is drawn.
    QCOMPARE(button->text(), nameEntries.first());
    QVERIFY(button->shownText().startsWith("Name 0 n"));
    QVERIFY(button->shownText().endsWith(u'\u2026'));
    QTRY_VERIFY(button->toolTip().startsWith("Button 1\nName: Name 0 nnn"));
    QVERIFY(button->toolTip().size() < 1000);

    // Save writes every entry back byte for byte, and they read back whole. The files emptied by
    // hand are another program's change: Save asks before it overwrites them.
    put(m_dir->filePath("list1dat.dat"), "");
    put(m_dir->filePath("list2dat.dat"), "");
    // The box is modal and holds up trigger(), so the answer has to be given from the second
    // function while the first is still running. The button is found by its text, "Overwrite".
    answerModal<QMessageBox>([&] { item(window, "da3")->trigger(); },
                             [](QMessageBox *box) {
                                 for (QAbstractButton *button : box->buttons())
                                     if (button->text() == QStringLiteral("Overwrite"))
                                         button->click();
                             });
    QCOMPARE(contents(m_dir->filePath("list1dat.dat")), names);
    QCOMPARE(contents(m_dir->filePath("list2dat.dat")), launches);
    // A second window on the same folder reads what the first one saved, which checks the writing
    // and the reading against each other and not just the bytes.
    LauncherWindow second(m_dir->path(), &m_starter);
    second.startup();
    second.showCentred();
    QTRY_VERIFY(item(second, "da1")->isEnabled());
    QCOMPARE(second.lists()->names()->entries(), nameEntries);
    QCOMPARE(second.lists()->launches()->entries(), window.lists()->launches()->entries());
}

// Makes a main() that creates a QApplication, which widgets need. The class has Q_OBJECT in a
// source file and not a header, so its moc output has to be included after it.
QTEST_MAIN(TestLauncherWindow)
#include "tst_launcherwindow.moc"
