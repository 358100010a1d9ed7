/*
 * Drives a real launcher window with simulated keys and clicks and checks which slots the find bar
 * finds, how it lists and marks them, and what it starts. One window, built over 300 generated
 * slots and a small set of desktop entries, serves most tests; a recording starter stands in for
 * running programs, so a start shows up as a launch string. After each test the bar is closed,
 * page 1 is shown and the recorded starts are dropped, because the tests count on that state.
 * Tests that change the lists, or need a finder that has not searched yet, build a window of their
 * own.
 */
#include "catalogreader.h"
#include "findbar.h"
#include "launchboard.h"
#include "launchbutton.h"
#include "launcherwindow.h"
#include "launchicons.h"
#include "listsframe.h"
#include "liststore.h"
#include "slotfinder.h"
#include "slotlist.h"

#include "testsupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

// Slots with something to find among numbered ones; the rest are "n<slot>" and "p<slot>".
const QHash<int, std::pair<QString, QString>> Special{
    {5, {"Firefox", "/opt/web/browser --new"}},
    {120, {"Keeper", "/opt/books/keeper --open"}},
    {150, {QStringLiteral("Écran Café"), "/usr/bin/cafe-screen"}},
    {200, {"Text Editor", "/opt/edit/editor"}},
    {201, {"Notepad", "/bin/notes-app --x"}},
    {230, {"Work", "editor.desktop"}},
    {250, {"browse", "/bin/true"}},
    {260, {"Unbrowsed", "/bin/false"}},
    {270, {"zzz", "/opt/MyBrowser"}},
    {281, {"Subledger", "/bin/true"}},
    {282, {QStringLiteral("«Ledger»"), "/bin/true"}},
    {284, {QStringLiteral("Микропример"), "/bin/true"}},
    {285, {QStringLiteral("Тест пример"), "/bin/true"}},
    {286, {QStringLiteral("Пример"), "/bin/true"}},
};

// Encodes entries as a list file: UTF-8, with CR LF after each entry, the last one included. An
// empty list gives an empty file.
QByteArray lines(const QStringList &entries)
{
    QByteArray bytes;
    for (const QString &entry : entries)
        bytes += entry.toUtf8() + "\r\n";
    return bytes;
}

// Builds one of the two parallel list files for the shared window; launches picks the half of the
// pair and the letter for the plain slots. Slot 5 gives "Firefox" in one file and
// "/opt/web/browser --new" in the other, slot 6 gives "n6" and "p6". The differing letters let a
// query such as "p29" match launch strings alone.
QByteArray listFile(bool launches)
{
    QByteArray bytes;
    // Slots count from 1 and follow file order, so slot s is entry s - 1 of a list. At 88 buttons
    // a page, 300 slots fill pages 1 to 3 and leave 36 on page 4.
    for (int slot = 1; slot <= 300; ++slot) {
        const auto special = Special.constFind(slot);
        const QString entry = special == Special.cend()
                                  ? (launches ? u'p' : u'n') + QString::number(slot)
                                  : (launches ? special->second : special->first);
        bytes += entry.toUtf8() + "\r\n";
    }
    return bytes;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a function ending in _data
// supplies the rows for the one it is named after. initTestCase() fills the members once, before
// the first test.
class TestFind : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Destroys the window while the starter it points to and the folder it reads still exist.
    void cleanupTestCase() { m_window.reset(); }
    void cleanup();
    void queries_data();
    void queries();
    void typingOnTheGridOpensTheFieldAndEscapeRestores();
    void enterStartsTheMatchOnItsPage();
    void downChoosesAndAClickStarts();
    void foldsAfterTheFirstPaintAndAfterEachChange();
    void aNameThatFoldsToManyCharactersIsBounded();
    void everyMatchListedThePageShownFirst();
    void theBarHidesNoMarkedButton_data();
    void theBarHidesNoMarkedButton();
    void searchesAgainWhenTheListsChange_data();
    void searchesAgainWhenTheListsChange();

private:
    /// A window of its own on lists of names and launches in folder, shown, its lists read, and
    /// its find bar opened by typing text on its first button.
    static void openOwn(std::unique_ptr<LauncherWindow> &window, const QString &folder,
                        const QStringList &names, const QStringList &launches,
                        ProgramStarter *starter, const QString &text);
    // Looks the bar up each time and gives null until the window has made one. Tests use the
    // result unchecked, since initTestCase() has opened the bar before they run.
    FindBar *bar() const { return m_window->findChild<FindBar *>(); }
    // place counts from 1 on the page now shown and is not a slot: slot 200 is place 24 of page 3.
    // The cast relies on the board holding LaunchButton objects.
    LaunchButton *button(int place) const
    {
        return static_cast<LaunchButton *>(m_window->board()->button(place));
    }
    // Text of the line edit with this object name. The name must exist in the window, as the
    // lookup is not checked for null.
    QString index(const char *name) const
    {
        return m_window->findChild<QLineEdit *>(QLatin1String(name))->text();
    }

    // Members are destroyed in reverse order, so the folder and the starter stay declared ahead of
    // the window that uses them.
    QTemporaryDir m_dir;
    RecordingStarter m_starter;
    std::unique_ptr<LauncherWindow> m_window;
};

void TestFind::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The desktop's applications: only those of this folder.
    const QString data = m_dir.filePath("data");
    // The environment is set before the window is built, so that reading the applications at
    // start-up sees these folders and not those of the machine running the test. Otherwise
    // installed programs could add matches.
    QVERIFY(QDir().mkpath(data + "/applications"));
    qputenv("XDG_DATA_HOME", data.toUtf8());
    qputenv("XDG_DATA_DIRS", m_dir.filePath("none").toUtf8());
    // The Exec line names the same program as the launch string of slot 5, with other arguments.
    // That ties the entry to the slot, so "www" and "firefox web" find slot 5 although neither is
    // in its own two strings.
    put(data + "/applications/web.desktop",
        "[Desktop Entry]\nType=Application\nName=Firefox Web Browser\nGenericName=Web Browser\n"
        "Keywords=Internet;WWW;Browser;\nExec=/opt/web/browser %u\nIcon=web-browser\n");
    put(data + "/applications/editor.desktop",
        "[Desktop Entry]\nType=Application\nName=Editor\nGenericName=Text Editor\n"
        "Keywords=notes;write;\nExec=/opt/edit/editor %F\nIcon=editor\n");
    // Its words count although it has no icon.
    put(data + "/applications/keeper.desktop",
        "[Desktop Entry]\nType=Application\nName=Books\nGenericName=Finance Manager\n"
        "Keywords=accounting;invoices;\nExec=/opt/books/keeper %f\n");

    const QString lists = m_dir.filePath("lists");
    QVERIFY(QDir().mkpath(lists));
    // The first file holds the names and the second the launch strings, paired by position.
    put(lists + "/list1dat.dat", listFile(false));
    put(lists + "/list2dat.dat", listFile(true));
    m_window = std::make_unique<LauncherWindow>(lists, &m_starter);
    m_window->startup();
    m_window->showCentred();
    // Active, not merely exposed: a widget reports focus only in an active window, and several
    // tests check hasFocus().
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    const auto *store = m_window->findChild<ListStore *>();
    // Lists and catalog are read while the event loop runs. Without waiting for both, the keyword
    // queries would pass or fail by timing.
    QTRY_VERIFY(!store->isReading());
    const auto *catalog = m_window->findChild<CatalogReader *>();
    QTRY_VERIFY(catalog->catalog() && !catalog->isReading());
    // The bar is made when first asked for.
    QVERIFY(!bar());
    // This also leaves the bar in place for every later bar() call, the one in cleanup() included.
    QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar());
}

// A failed check in here returns from this function alone, so callers test
// QTest::currentTestFailed() before they use the window. text needs at least one character, and
// its first must be in Latin-1, as it is sent as a single key.
void TestFind::openOwn(std::unique_ptr<LauncherWindow> &window, const QString &folder,
                       const QStringList &names, const QStringList &launches,
                       ProgramStarter *starter, const QString &text)
{
    QVERIFY(QDir().mkpath(folder));
    // Written before the window is built, so that its start-up finds both files complete.
    put(folder + "/list1dat.dat", lines(names));
    put(folder + "/list2dat.dat", lines(launches));
    window = std::make_unique<LauncherWindow>(folder, starter);
    window->startup();
    window->showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(!window->findChild<ListStore *>()->isReading());
    QAbstractButton *first = window->board()->button(1);
    first->setFocus();
    // The first character goes to the button and opens the bar; the rest goes to the field. For
    // "alpha" that is "a" and then "lpha", and the comparison at the end shows that the opening
    // key was neither lost nor doubled.
    QTest::keyClick(first, text.front().toLatin1());
    auto *bar = window->findChild<FindBar *>();
    QVERIFY(bar && bar->isVisible());
    QTest::keyClicks(bar->field(), text.mid(1));
    QCOMPARE(bar->field()->text(), text);
}

// Runs after each test and after each data row. Without it a page left open would change the order
// of the next list, and old starts would break the exact comparisons of started.
void TestFind::cleanup()
{
    bar()->close();
    m_window->board()->showPage(1);
    m_starter.started.clear();
}

void TestFind::queries_data()
{
    // found holds the expected slots in order of rank, which is not always slot order.
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<int>>("found");

    // The exact name first, then a desktop entry's GenericName, then a name and a launch
    // string that hold the text inside a word.
    QTest::newRow("ranking") << "browse" << QList<int>{250, 5, 260, 270};
    // One letter more than the row above: "browse" and "Unbrowsed" no longer hold the text, so
    // slots 250 and 260 drop out.
    QTest::newRow("case") << "BROWSER" << QList<int>{5, 270};
    QTest::newRow("keyword") << "www" << QList<int>{5};
    QTest::newRow("keyword of an application without an icon") << "invoices" << QList<int>{120};
    QTest::newRow("generic name of an application without an icon") << "finance" << QList<int>{120};
    QTest::newRow("accent in the name") << "cafe" << QList<int>{150};
    QTest::newRow("accent in the query") << QStringLiteral("ÉCRAN") << QList<int>{150};
    // Slot 201 has the text in its launch string. Slots 200 and 230 get it from the keywords of
    // the editor entry, one through its Exec program and the other through its file name. All
    // three rank alike, so slot order decides.
    QTest::newRow("launch string and keyword, in slot order")
        << "notes" << QList<int>{200, 201, 230};
    // Slot 200 bears this name itself; slot 230 has it only as the GenericName of the desktop
    // entry it launches.
    QTest::newRow("exact name before a word") << "text editor" << QList<int>{200, 230};
    QTest::newRow("launch strings")
        << "p29" << QList<int>{29, 290, 291, 292, 293, 294, 295, 296, 297, 298, 299};
    QTest::newRow("desktop entry name") << "firefox web" << QList<int>{5};
    QTest::newRow("keyword of a desktop entry a launch string names")
        << "write" << QList<int>{200, 230};
    // In "«Ledger»" the word starts after the quotation mark, while "Subledger" holds it inside a
    // word. The better match has the higher slot, so slot order alone would fail here.
    QTest::newRow("a word begins after a sign that is no letter")
        << "ledger" << QList<int>{282, 281};
    // The slots run against the expected rank: 286 is the whole name, 285 has it as a word and 284
    // inside one. The query is in capitals, so case folding beyond Latin letters is covered too.
    QTest::newRow("another script: exact, word, inside")
        << QStringLiteral("ПРИМЕР") << QList<int>{286, 285, 284};
    QTest::newRow("capitals of a launch string") << "mybrowser" << QList<int>{270};
    QTest::newRow("nothing") << "xyz" << QList<int>{};
}

void TestFind::queries()
{
    QFETCH(QString, query);
    QFETCH(QList<int>, found);
    bar()->open(query);
    // found() keeps the order of rank whatever page is shown; listed() moves the matches of the
    // shown page to the front.
    QCOMPARE(bar()->found(), found);
    // Every match is listed, those of page 1 first.
    QList<int> listed;
    // Two passes keep the order of rank within each group. For "browse", 250, 5, 260, 270 becomes
    // 5, 250, 260, 270.
    for (const int slot : found) {
        if (slot <= LaunchBoard::SlotCount)
            listed.append(slot);
    }
    for (const int slot : found) {
        if (slot > LaunchBoard::SlotCount)
            listed.append(slot);
    }
    QCOMPARE(bar()->listed(), listed);
    const QAbstractItemModel *results = bar()->results()->model();
    QCOMPARE(results->rowCount(), found.size());
    const QString count = found.isEmpty()     ? QStringLiteral("No match")
                          : found.size() == 1 ? QStringLiteral("1 match")
                                              : QStringLiteral("%1 matches").arg(found.size());
    QCOMPARE(bar()->findChild<QLabel *>("findCount")->text(), count);
    QCOMPARE(bar()->field()->accessibleDescription(), count);
    for (int row = 0; row < listed.size(); ++row) {
        const int slot = listed.at(row);
        const QString text = results->index(row, 0).data().toString();
        // Turns a slot into page and button, both from 1. Slot 270: 269 / 88 + 1 is page 4, and
        // 269 % 88 + 1 is button 6.
        QVERIFY2(text.endsWith(QStringLiteral("page %1, button %2")
                                   .arg((slot - 1) / 88 + 1)
                                   .arg((slot - 1) % 88 + 1)),
                 qPrintable(text));
    }
    // On page 1, its matches are marked and the rest dimmed.
    for (int place = 1; place <= LaunchBoard::SlotCount; ++place) {
        // Place and slot are the same number on page 1 alone, so found can be asked for a place
        // directly. With no match at all, every button is expected to be dimmed.
        const auto mark =
            found.contains(place) ? LaunchButton::FindMark::Match : LaunchButton::FindMark::Other;
        QCOMPARE(button(place)->findMark(), mark);
    }
}

void TestFind::typingOnTheGridOpensTheFieldAndEscapeRestores()
{
    LaunchBoard *board = m_window->board();
    // The captions are kept from before the search, to show that Escape leaves each one as it was.
    QStringList captions;
    for (int place = 1; place <= LaunchBoard::SlotCount; ++place)
        captions.append(button(place)->text());
    button(9)->setFocus();
    QTest::keyClick(button(9), 'F');
    QVERIFY(bar()->isVisible());
    QCOMPARE(bar()->field()->text(), QStringLiteral("F"));
    QVERIFY(bar()->field()->hasFocus());
    QTest::keyClicks(bar()->field(), "irefox");
    QCOMPARE(bar()->found(), QList<int>{5});
    QCOMPARE(button(5)->findMark(), LaunchButton::FindMark::Match);
    QCOMPARE(button(9)->findMark(), LaunchButton::FindMark::Other);

    QTest::keyClick(bar()->field(), Qt::Key_Escape);
    QVERIFY(!bar()->isVisible());
    // Focus goes back to where it was before the bar opened: here a button, at the end of the test
    // a line edit.
    QVERIFY(button(9)->hasFocus());
    QCOMPARE(board->page(), 1);
    for (int place = 1; place <= LaunchBoard::SlotCount; ++place) {
        QCOMPARE(button(place)->findMark(), LaunchButton::FindMark::None);
        QCOMPARE(button(place)->text(), captions.at(place - 1));
    }
    QVERIFY(m_starter.started.isEmpty());
    // Starting a button puts its slot in this field, so an empty field shows that neither typing
    // nor Escape started anything.
    QCOMPARE(index("Text1"), QString());

    // Space and Enter on a button still start it; '/' and Ctrl+F open the field empty.
    QTest::keyClick(button(9), Qt::Key_Space);
    QCOMPARE(m_starter.started, QStringList{"p9"});
    QVERIFY(!bar()->isVisible());
    // The slash only opens the bar and is not taken as the first character of the query, unlike a
    // letter.
    QTest::keyClick(button(9), Qt::Key_Slash);
    QVERIFY(bar()->isVisible());
    QCOMPARE(bar()->field()->text(), QString());
    QTest::keyClick(bar()->field(), Qt::Key_Escape);
    QLineEdit *entry = m_window->findChild<QLineEdit *>("Text13");
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar()->isVisible());
    QVERIFY(bar()->field()->hasFocus());
    QTest::keyClick(bar()->field(), Qt::Key_Escape);
    QVERIFY(entry->hasFocus());
}

void TestFind::enterStartsTheMatchOnItsPage()
{
    button(1)->setFocus();
    // The key code without Shift types a small "t", hence "text edi" below.
    QTest::keyClick(button(1), Qt::Key_T);
    QTest::keyClicks(bar()->field(), "ext edi");
    QCOMPARE(bar()->field()->text(), QStringLiteral("text edi"));
    // Nothing was chosen with the arrows, so Enter takes the first row. Slot 200 comes before slot
    // 230, which matches through its desktop entry only.
    QTest::keyClick(bar()->field(), Qt::Key_Return);
    // As a click on page 3's button 24 does.
    QCOMPARE(m_starter.started, QStringList{"/opt/edit/editor"});
    // Slot 200 lies past the 176 slots of two pages, at button 24 of page 3. The start turns to
    // that page and the focus follows to the button.
    QCOMPARE(m_window->board()->page(), 3);
    QCOMPARE(index("Text1"), QStringLiteral("200"));
    QCOMPARE(index("Text2"), QStringLiteral("200"));
    QVERIFY(!bar()->isVisible());
    QVERIFY(button(24)->hasFocus());
    QCOMPARE(button(24)->findMark(), LaunchButton::FindMark::None);
}

void TestFind::downChoosesAndAClickStarts()
{
    // Listed as 5 (on page 1), 250, 260, 270.
    bar()->open("browse");
    // The choice starts at row 0 and goes to 1, 2 and back to 1, which is slot 250.
    QTest::keyClick(bar()->field(), Qt::Key_Down);
    QTest::keyClick(bar()->field(), Qt::Key_Down);
    QTest::keyClick(bar()->field(), Qt::Key_Up);
    QTest::keyClick(bar()->field(), Qt::Key_Enter);
    QCOMPARE(m_starter.started, QStringList{"/bin/true"});
    QCOMPARE(m_window->board()->page(), 3);
    // Several slots launch "/bin/true", so the start alone does not tell which was chosen; this
    // field does.
    QCOMPARE(index("Text2"), QStringLiteral("250"));

    // The start left page 3 shown. From page 1 the list is again 5, 250, 260, 270, so row 3
    // clicked below is slot 270.
    m_window->board()->showPage(1);
    bar()->open("browse");
    QListView *results = bar()->results();
    // Item views take mouse events on their viewport, and visualRect() gives viewport coordinates.
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
                      results->visualRect(results->model()->index(3, 0)).center());
    QCOMPARE(m_starter.started.last(), QStringLiteral("/opt/MyBrowser"));
    QCOMPARE(m_window->board()->page(), 4);
    QCOMPARE(index("Text2"), QStringLiteral("270"));
}

void TestFind::foldsAfterTheFirstPaintAndAfterEachChange()
{
    // A window of its own, so that nothing has searched in it yet.
    RecordingStarter starter;
    LauncherWindow window(m_dir.filePath("lists"), &starter);
    // The finder exists as soon as the window does, but start-up must not wait for it: it is still
    // unprepared before the window is shown.
    auto *finder = window.findChild<SlotFinder *>();
    window.startup();
    QVERIFY(!finder->isPrepared());
    window.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!window.findChild<ListStore *>()->isReading());
    // No query has been made, so only work done in the event loop can have prepared it.
    QTRY_VERIFY(finder->isPrepared());

    // Each change is folded again in idle time, from the entry that changed on.
    SlotList *names = window.lists()->names();
    SlotList *launches = window.lists()->launches();
    // List positions count from 0: 149 is slot 150, which held "Écran Café", and 99 is slot 100.
    QVERIFY(names->setEntry(149, QStringLiteral("Zèbre Über")));
    QVERIFY(launches->setEntry(99, QStringLiteral("/Opt/UPPER/Thing")));
    QVERIFY(names->remove(298));
    // A change must be noticed at once, before the event loop runs; otherwise a search could
    // answer from old text.
    QVERIFY(!finder->isPrepared());
    QTRY_VERIFY(finder->isPrepared());
    const auto found = [finder](const QString &query) {
        QList<int> result;
        for (const SlotFinder::Match &match : finder->find(query))
            result.append(match.slot);
        return result;
    };
    QCOMPARE(found(QStringLiteral("ZEBRE UBER")), QList<int>{150});
    // The replaced texts must be gone as well as the new ones found; the check for "p100" does the
    // same for the launch strings.
    QCOMPARE(found(QStringLiteral("ecran")), QList<int>{});
    QCOMPARE(found(QStringLiteral("upper/thing")), QList<int>{100});
    QCOMPARE(found(QStringLiteral("p100")), QList<int>{});
    // The names after the removed one moved up a slot; the launch strings stayed.
    QCOMPARE(found(QStringLiteral("n300")), QList<int>{299});
    QCOMPARE(found(QStringLiteral("p300")), QList<int>{300});
    // Away from an entry to fold, a search on a list changed just now folds what it needs.
    QVERIFY(names->setEntry(0, QStringLiteral("Éclair")));
    // No event loop runs between the edit and this search, so idle work cannot have folded the
    // entry.
    QCOMPARE(found(QStringLiteral("eclair")), QList<int>{1});
    QVERIFY(finder->isPrepared());
}

void TestFind::aNameThatFoldsToManyCharactersIsBounded()
{
    // One sign that folds to 18 characters, the whole of a phrase.
    const QChar phrase(0xFDFA);
    const QString one = QString::fromUtf8(SlotFinder::fold(QString(phrase)));
    // The bounds below rest on this length.
    QCOMPARE(one.size(), 18);
    // Unbounded, this name would fold to 512 * 18 = 9216 characters.
    const QString name(512, phrase);
    const QString folded = QString::fromUtf8(SlotFinder::fold(name));
    // The limit may cut the last phrase but must not drop whole ones that fit: 28 * 18 = 504
    // characters stay within 512, while 29 phrases would need 522.
    QVERIFY2(folded.size() <= 512, qPrintable(QString::number(folded.size())));
    QVERIFY(folded.startsWith(QString::fromUtf8(SlotFinder::fold(QString(28, phrase)))));

    // Such a name is still found by its beginning.
    RecordingStarter starter;
    std::unique_ptr<LauncherWindow> window;
    openOwn(window, m_dir.filePath("phrases"), {"plain", name, phrase + QStringLiteral(" short")},
            {"/bin/plain", "/bin/long", "/bin/short"}, &starter, QStringLiteral("x"));
    if (QTest::currentTestFailed())
        return;
    auto *bar = window->findChild<FindBar *>();
    // Replaces the "x" that only served to open the bar. Both names made of the sign begin with
    // these 8 characters; "plain" does not.
    bar->field()->setText(one.left(8));
    QCOMPARE(bar->found(), (QList<int>{2, 3}));
}

void TestFind::everyMatchListedThePageShownFirst()
{
    // 19 on page 1, 190 to 199 on page 3: more than the list shows at once.
    m_window->board()->showPage(3);
    bar()->open("p19");
    const QList<int> found{19, 190, 191, 192, 193, 194, 195, 196, 197, 198, 199};
    QCOMPARE(bar()->found(), found);
    // Page 3 is shown, so slot 19, first by rank, goes last in the list.
    QCOMPARE(bar()->listed(), found.mid(1) + found.first(1));
    QListView *results = bar()->results();
    QCOMPARE(results->model()->rowCount(), found.size());
    QVERIFY(results->verticalScrollBar()->isVisible());
    const QRect view = results->viewport()->rect();
    const auto shown = [&](int row) {
        return view.contains(results->visualRect(results->model()->index(row, 0)));
    };
    QVERIFY(shown(0));
    QVERIFY(!shown(10));
    QCOMPARE(results->currentIndex().row(), 0);
    // Down goes on to the last match, the list scrolling with it.
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(bar()->field(), Qt::Key_Down);
    // Twelve presses for ten steps: the choice stays on the last row and does not wrap round to
    // the first.
    QCOMPARE(results->currentIndex().row(), 10);
    QVERIFY(shown(10));
    QTest::keyClick(bar()->field(), Qt::Key_Return);
    QCOMPARE(m_starter.started, QStringList{"p19"});
    QCOMPARE(m_window->board()->page(), 1);
    QCOMPARE(index("Text2"), QStringLiteral("19"));

    // 1 and 10 to 19 on page 1, then 100 to 199 (but 120 and 150): Page Down reaches the last
    // of them too.
    bar()->open("p1");
    // 11 on page 1 and 98 of the hundred from 100 on make 109. The start of slot 19 has turned
    // back to page 1, so its matches lead again.
    QCOMPARE(bar()->listed().size(), 109);
    QCOMPARE(bar()->listed().mid(10, 2), (QList<int>{19, 100}));
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(bar()->field(), Qt::Key_PageDown);
    // More presses than needed, so the choice must stop at the last row, 109 - 1. That is slot
    // 199, button 23 of page 3.
    QCOMPARE(results->currentIndex().row(), 108);
    QCOMPARE(results->currentIndex().data(), QStringLiteral("n199 — page 3, button 23"));
    QVERIFY(shown(108));
    QTest::keyClick(bar()->field(), Qt::Key_Return);
    QCOMPARE(m_starter.started.last(), QStringLiteral("p199"));
}

void TestFind::theBarHidesNoMarkedButton_data()
{
    // turnTo is the page to turn to once the bar is open, 0 for none. marked is the number of
    // matches on the page shown at the end, not in the whole list.
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("turnTo");
    QTest::addColumn<int>("marked");

    // Where it stands at first, over the first rows, it would hide some.
    QTest::newRow("matches in the first rows") << 1 << "p1" << 0 << 11;
    QTest::newRow("matches in the second and third rows") << 3 << "p19" << 0 << 10;
    // Slot 8 and slots 80 to 88 make 10; slot 89 matches too but is on page 2.
    QTest::newRow("matches at the right and the bottom") << 1 << "p8" << 0 << 10;
    // Page 1 has one match, slot 19, and page 3 has ten, so a place that suited the first page may
    // not suit the second.
    QTest::newRow("after a page turn") << 1 << "p19" << 3 << 10;
}

void TestFind::theBarHidesNoMarkedButton()
{
    QFETCH(int, page);
    QFETCH(QString, query);
    QFETCH(int, turnTo);
    QFETCH(int, marked);
    LaunchBoard *board = m_window->board();
    board->showPage(page);
    bar()->open(query);
    // Turned with the bar already open, so both the marks and the place of the bar have to follow
    // the page.
    if (turnTo > 0)
        board->showPage(turnTo);
    // geometry() is relative to the parent, so these comparisons hold because the bar and the
    // buttons lie on the board itself.
    const QRect covered = bar()->geometry();
    QVERIFY(board->rect().contains(covered));
    int matches = 0;
    for (int place = 1; place <= LaunchBoard::SlotCount; ++place) {
        if (button(place)->findMark() != LaunchButton::FindMark::Match)
            continue;
        ++matches;
        QVERIFY2(!button(place)->geometry().intersects(covered),
                 qPrintable(QString::number(place)));
    }
    // Without this count the loop would also pass if no button were marked.
    QCOMPARE(matches, marked);
    // Its list shows as many as it can at once.
    QListView *results = bar()->results();
    QVERIFY(results->isVisible());
    // The last row of a full list must fit whole, so the bar may not clear the buttons by
    // shrinking its list.
    QVERIFY(results->viewport()->rect().contains(
        results->visualRect(results->model()->index(FindBar::ShownResults - 1, 0))));
}

void TestFind::searchesAgainWhenTheListsChange_data()
{
    // onDisk changes the files, otherwise the open lists are edited. atOnce presses Enter before
    // the event loop can refresh the results.
    QTest::addColumn<bool>("onDisk");
    QTest::addColumn<bool>("atOnce");
    QTest::newRow("the list files rewritten") << true << false;
    QTest::newRow("an edit in the window") << false << false;
    QTest::newRow("an edit in the window, Enter at once") << false << true;
}

void TestFind::searchesAgainWhenTheListsChange()
{
    QFETCH(bool, onDisk);
    QFETCH(bool, atOnce);
    // The row's name gives each row its own folder, so no row starts from files an earlier one
    // rewrote.
    const QString folder = m_dir.filePath(QTest::currentDataTag()).replace(u' ', u'-');
    RecordingStarter starter;
    std::unique_ptr<LauncherWindow> window;
    openOwn(window, folder, {"alpha", "beta"}, {"/bin/alpha", "/bin/beta"}, &starter,
            QStringLiteral("alpha"));
    if (QTest::currentTestFailed())
        return;
    auto *bar = window->findChild<FindBar *>();
    QCOMPARE(bar->found(), QList<int>{1});

    // "alpha" moves from slot 1 to slot 2 in both lists, and slot 1 gets another program.
    const QStringList names{"gamma", "alpha"};
    const QStringList launches{"/bin/gamma", "/bin/alpha"};
    SlotList *nameList = window->lists()->names();
    SlotList *launchList = window->lists()->launches();
    if (onDisk) {
        // As a program that saves the lists writes them: whole, then renamed over the old.
        for (const auto &[file, entries] :
             {std::pair{"list1dat.dat", names}, std::pair{"list2dat.dat", launches}}) {
            const QString path = folder + u'/' + QLatin1String(file);
            put(path + ".new", lines(entries));
            // std::rename replaces an existing file on Unix, where QFile::rename() would refuse,
            // and a reader sees either the old file or the new one, never half of it.
            QCOMPARE(std::rename(QFile::encodeName(path + ".new").constData(),
                                 QFile::encodeName(path).constData()),
                     0);
        }
        // The files are replaced one after the other, so the new names may for a moment stand
        // beside the old launch strings. Both lists are awaited before the results are looked at.
        QTRY_COMPARE(nameList->entries(), names);
        QTRY_COMPARE(launchList->entries(), launches);
    } else {
        for (int position = 0; position < 2; ++position) {
            QVERIFY(nameList->setEntry(position, names.at(position)));
            QVERIFY(launchList->setEntry(position, launches.at(position)));
        }
    }
    if (!atOnce) {
        // Nobody types again: the open bar must repeat its search by itself and keep its text.
        QTRY_COMPARE(bar->found(), QList<int>{2});
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->results()->model()->index(0, 0).data().toString(),
                 QStringLiteral("alpha — page 1, button 2"));
        QCOMPARE(static_cast<LaunchButton *>(window->board()->button(1))->findMark(),
                 LaunchButton::FindMark::Other);
        QCOMPARE(static_cast<LaunchButton *>(window->board()->button(2))->findMark(),
                 LaunchButton::FindMark::Match);
    }
    // Enter starts what the text finds now, never what the slot held.
    QTest::keyClick(bar->field(), Qt::Key_Return);
    // Slot 1 now launches "/bin/gamma", so a start from results found before the change would show
    // here. In the last row nothing has refreshed them before the key.
    QCOMPARE(starter.started, QStringList{"/bin/alpha"});
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the class with Q_OBJECT is declared in a source file.
QTEST_MAIN(TestFind)
#include "tst_find.moc"
