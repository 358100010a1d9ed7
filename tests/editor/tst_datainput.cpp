/*
 * Drives the data input panel and the two lists beside it through real mouse clicks and key
 * presses, then checks the list contents, the entry box, the two index boxes and the captions.
 * Each test builds its own pair of panels, so no state passes from one test to the next. The
 * option chosen decides which list the buttons work on, so tests that need the second list click
 * its option before the action. Text travels from the entry box into a list on adding, and from
 * the selected entry back into the box on editing.
 */
#include "datainputpanel.h"
#include "listsframe.h"
#include "slotlist.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// The two panels as the window holds them.
struct Panels {
    // Declared before the two panels because members are initialized in this order and both take
    // it as parent. It also deletes them, so the plain pointers need no cleanup.
    QWidget host;
    ListsFrame *lists = new ListsFrame(&host);
    // Works on the very lists that the frame above owns, so the frame has to exist first.
    DataInputPanel *input = new DataInputPanel(lists->names(), lists->launches(), &host);

    Panels()
    {
        host.resize(800, 600);
        // The input panel stays at the host's origin; the lists start halfway across its 800
        // pixels so that the two don't begin at the same place.
        lists->move(400, 0);
        host.show();
    }

    // Looks a widget up by object name and type together. A name that exists with another type
    // gives null as well, which the assertion stops on in builds that keep assertions.
    template <typename T> T *get(const char *name) const
    {
        T *widget = host.findChild<T *>(QLatin1String(name));
        Q_ASSERT(widget);
        return widget;
    }
    SlotList *names() const { return lists->names(); }
    SlotList *launches() const { return lists->launches(); }
    QLineEdit *entry() const { return get<QLineEdit>("Text13"); }
    QString index1() const { return get<QLineEdit>("Text1")->text(); }
    QString index2() const { return get<QLineEdit>("Text2")->text(); }
    void click(const char *name) const
    {
        QTest::mouseClick(get<QAbstractButton>(name), Qt::LeftButton);
    }
    void type(const QString &text) const
    {
        // Without this the keys would add to what an earlier step left in the box.
        entry()->clear();
        QTest::keyClicks(entry(), text);
    }
    // Picks an entry of a list with the mouse, as a user does.
    void pick(SlotList *list, int position) const
    {
        // The row's rectangle is in viewport coordinates, so a row scrolled out of view would put
        // the click outside the viewport.
        list->scrollTo(list->model()->index(position, 0));
        const QRect row = list->visualRect(list->model()->index(position, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    }
};

} // namespace

class TestDataInput : public QObject {
    Q_OBJECT

private slots:
    void add_data();
    void add();
    void enterInTheEntryBoxAdds();
    void addToAFullListKeepsTheText();
    void deleteSelected_data();
    void deleteSelected();
    void editCycleLeavesTheChangedEntryLast();
    void clearAllEmptiesTheChosenListOnly();
    void indexBoxesFollowTheSelection();
    void optionCaptions();
    void buttonsWithoutAnActionChangeNothing();
};

void TestDataInput::add_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("text");

    QTest::newRow("name") << "Option1"
                          << "Firefox";
    QTest::newRow("launch string") << "Option2"
                                   << "/usr/bin/firefox --private-window";
    QTest::newRow("blanks, commas and quotes kept") << "Option1"
                                                    << "  Tom, \"Jerry\" & co  ";
    QTest::newRow("empty entry") << "Option2"
                                 << "";
}

void TestDataInput::add()
{
    QFETCH(QString, option);
    QFETCH(QString, text);

    Panels p;
    p.names()->append(QStringList{"n1", "n2"});
    p.launches()->append(QStringList{"l1"});
    // Gives the names list a selection at position 1, so the checks at the end can show that
    // adding to either list leaves it alone.
    p.pick(p.names(), 1);
    const QString index1 = p.index1();
    p.click(option.toLatin1());
    p.type(text);
    QCOMPARE(p.entry()->text(), text);
    p.click("Command89");

    SlotList *target = option == "Option1" ? p.names() : p.launches();
    SlotList *other = option == "Option1" ? p.launches() : p.names();
    const QStringList otherBefore =
        option == "Option1" ? QStringList{"l1"} : QStringList{"n1", "n2"};
    // Also proves that an empty text is added as an entry: before the click the last launch string
    // was "l1", afterwards it is "".
    QCOMPARE(target->entries().last(), text);
    QCOMPARE(other->entries(), otherBefore);
    QCOMPARE(p.entry()->text(), QString());
    QCOMPARE(p.names()->selection(), 1);
    QCOMPARE(p.index1(), index1);
    QCOMPARE(p.index2(), QString());
}

// No option is clicked here, so this also fixes the names list as the target a new panel starts
// with.
void TestDataInput::enterInTheEntryBoxAdds()
{
    Panels p;
    p.type("xterm");
    QTest::keyClick(p.entry(), Qt::Key_Return);
    QCOMPARE(p.names()->entries(), QStringList{"xterm"});
    QCOMPARE(p.entry()->text(), QString());
    QCOMPARE(p.launches()->count(), 0);
}

void TestDataInput::addToAFullListKeepsTheText()
{
    Panels p;
    p.names()->append(QStringList(SlotList::MaxEntries, QStringLiteral("x")));
    p.type("one too many");
    p.click("Command89");
    // A refused add must leave the count and the last entry as they were, and must not clear the
    // box, or the user's text would be lost.
    QCOMPARE(p.names()->count(), SlotList::MaxEntries);
    QCOMPARE(p.names()->entry(SlotList::MaxEntries - 1), QStringLiteral("x"));
    QCOMPARE(p.entry()->text(), QStringLiteral("one too many"));
}

void TestDataInput::deleteSelected_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("picked");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("launches");

    QTest::newRow("selected name")
        << "Option1" << 1 << QStringList{"a", "c"} << QStringList{"1", "2", "3"};
    QTest::newRow("selected launch string")
        << "Option2" << 0 << QStringList{"a", "b", "c"} << QStringList{"2", "3"};
    // A negative position means that no row is picked, so the delete has nothing to act on and
    // both lists stay whole.
    QTest::newRow("no selection") << "Option1" << -1 << QStringList{"a", "b", "c"}
                                  << QStringList{"1", "2", "3"};
}

void TestDataInput::deleteSelected()
{
    QFETCH(QString, option);
    QFETCH(int, picked);
    QFETCH(QStringList, names);
    QFETCH(QStringList, launches);

    Panels p;
    p.names()->append(QStringList{"a", "b", "c"});
    p.launches()->append(QStringList{"1", "2", "3"});
    p.click(option.toLatin1());
    SlotList *target = option == "Option1" ? p.names() : p.launches();
    if (picked >= 0)
        p.pick(target, picked);
    // Read after the pick and before the delete, because the boxes must not follow a deletion:
    // with "b" picked the first shows "2", and still does once "b" is gone.
    const QString index1 = p.index1();
    const QString index2 = p.index2();
    p.type("kept");

    p.click("Command90");
    QCOMPARE(p.names()->entries(), names);
    QCOMPARE(p.launches()->entries(), launches);
    QCOMPARE(p.entry()->text(), QStringLiteral("kept"));
    QCOMPARE(p.index1(), index1);
    QCOMPARE(p.index2(), index2);

    // Deleting from an empty list changes nothing either.
    target->removeAll();
    p.click("Command90");
    QCOMPARE(target->count(), 0);
}

void TestDataInput::editCycleLeavesTheChangedEntryLast()
{
    Panels p;
    p.names()->append(QStringList{"Files", "Edtor", "Terminal"});
    p.pick(p.names(), 0);
    QTest::keyClick(p.names(), Qt::Key_Down);
    QCOMPARE(p.index1(), QStringLiteral("2"));

    p.click("Command91");
    QCOMPARE(p.entry()->text(), QStringLiteral("Edtor"));
    // Puts the cursor between "Ed" and "tor", so that the single key turns "Edtor" into "Editor".
    p.entry()->setCursorPosition(2);
    QTest::keyClick(p.entry(), Qt::Key_I);
    QCOMPARE(p.entry()->text(), QStringLiteral("Editor"));
    // Editing only copied the entry into the box, so the old one is still selected at position 1.
    // Deleting removes it and adding appends the new text, hence Files, Terminal, Editor.
    p.click("Command90");
    p.click("Command89");
    QCOMPARE(p.names()->entries(), (QStringList{"Files", "Terminal", "Editor"}));
    QCOMPARE(p.entry()->text(), QString());

    // Edit with no selection leaves the box as it is.
    p.type("typed");
    p.names()->removeAll();
    p.click("Command91");
    QCOMPARE(p.entry()->text(), QStringLiteral("typed"));
}

void TestDataInput::clearAllEmptiesTheChosenListOnly()
{
    Panels p;
    p.names()->append(QStringList{"a", "b"});
    p.launches()->append(QStringList{"1", "2"});
    p.pick(p.names(), 1);
    p.pick(p.launches(), 1);
    p.type("kept");

    p.click("Option2");
    p.click("Command93");
    QCOMPARE(p.launches()->count(), 0);
    QCOMPARE(p.names()->entries(), (QStringList{"a", "b"}));
    // Both boxes keep "2" from the picks, even the one whose list is now empty.
    QCOMPARE(p.index1(), QStringLiteral("2"));
    QCOMPARE(p.index2(), QStringLiteral("2"));
    QCOMPARE(p.entry()->text(), QStringLiteral("kept"));
}

void TestDataInput::indexBoxesFollowTheSelection()
{
    Panels p;
    p.names()->append(QStringList{"a", "b", "c", "d"});
    p.launches()->append(QStringList{"1", "2"});
    QCOMPARE(p.index1(), QString());

    p.pick(p.names(), 2);
    // The boxes count from one: position 2 shows as "3".
    QCOMPARE(p.index1(), QStringLiteral("3"));
    QCOMPARE(p.index2(), QString());
    QTest::keyClick(p.names(), Qt::Key_End);
    QCOMPARE(p.index1(), QStringLiteral("4"));

    // Set by an operation, as the launch buttons and the Defaults menu do.
    QVERIFY(p.launches()->select(1));
    QCOMPARE(p.index2(), QStringLiteral("2"));
    // Position 5 is outside a list of two entries; the call reports failure and the box keeps its
    // number.
    QVERIFY(!p.launches()->select(5));
    QCOMPARE(p.index2(), QStringLiteral("2"));

    // Text typed into an index box lasts until the next change of the selection.
    QTest::keyClicks(p.get<QLineEdit>("Text1"), "99");
    // The keys go in after the "4" already there, giving "499".
    QCOMPARE(p.index1(), QStringLiteral("499"));
    // Neither adding an entry nor removing one ahead of the selected entry rewrites the box; only
    // the move to the first row below does.
    p.names()->append("e");
    p.names()->remove(0);
    QCOMPARE(p.index1(), QStringLiteral("499"));
    QTest::keyClick(p.names(), Qt::Key_Home);
    QCOMPARE(p.index1(), QStringLiteral("1"));

    // Taking the selection away with the keyboard leaves none: "0".
    QTest::keyClick(p.names(), Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(p.names()->selection(), -1);
    // No selection is position -1, shown one higher as "0". A list that never had a selection
    // shows an empty box instead.
    QCOMPARE(p.index1(), QStringLiteral("0"));
}

void TestDataInput::optionCaptions()
{
    Panels p;
    const auto frame = [&] { return p.get<QGroupBox>("Frame2")->title(); };
    const auto label = [&] { return p.get<QLabel>("Label1")->text(); };
    // The title a new panel starts with belongs to neither option: clicking the first option later
    // gives "Button Name", not this text again.
    QCOMPARE(frame(), QStringLiteral("Data Input"));
    QCOMPARE(label(), QStringLiteral("Button Name"));
    p.type("stays");

    p.click("Option2");
    QCOMPARE(frame(), QStringLiteral("Program Path"));
    QCOMPARE(label(), QStringLiteral("Program Path"));
    p.click("Option1");
    QCOMPARE(frame(), QStringLiteral("Button Name"));
    QCOMPARE(label(), QStringLiteral("Button Name"));
    QCOMPARE(p.entry()->text(), QStringLiteral("stays"));
    QVERIFY(p.get<QRadioButton>("Option1")->isChecked());
}

void TestDataInput::buttonsWithoutAnActionChangeNothing()
{
    Panels p;
    p.names()->append(QStringList{"a", "b"});
    p.launches()->append(QStringList{"1"});
    p.pick(p.names(), 1);
    p.type("text");
    for (const char *button : {"Command92", "Command94"})
        p.click(button);
    QCOMPARE(p.names()->entries(), (QStringList{"a", "b"}));
    QCOMPARE(p.launches()->entries(), QStringList{"1"});
    QCOMPARE(p.names()->selection(), 1);
    QCOMPARE(p.entry()->text(), QStringLiteral("text"));
    // Still the starting title, since no option has been clicked.
    QCOMPARE(p.get<QGroupBox>("Frame2")->title(), QStringLiteral("Data Input"));
}

// Supplies a main function with a QApplication, which widgets need. The moc file is included below
// because the test class is declared in this source file rather than in a header.
QTEST_MAIN(TestDataInput)
#include "tst_datainput.moc"
