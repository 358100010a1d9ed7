/*
 * Checks a list widget of strings with at most one selected entry, on its own and without the
 * launcher window. Each test or data row gets a new, visible list from init(), changes it through
 * its methods or with real mouse and key events, and reads back entries and selection. Positions
 * count from 0, and -1 means that nothing is selected. The rule behind several tests is that a
 * selection raises selectionClicked while a change of the entries does not, and a QSignalSpy
 * counts the signals to show it. The entries are kept whole even where a row shows shortened text.
 */
#include "slotlist.h"

#include <QSignalSpy>
#include <QTest>

class TestSlotList : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void operations();
    void selectRaisesClickOnlyWhenItSucceeds_data();
    void selectRaisesClickOnlyWhenItSucceeds();
    void changesOfEntriesRaiseNoClick();
    void userSelectionRaisesClick();
    void holdsAtMost32767Entries();
    void setEntryInPlace_data();
    void setEntryInPlace();
    void rowsShowABoundedPrefix_data();
    void rowsShowABoundedPrefix();

private:
    // Has no parent, so the test class owns it: init() makes it and cleanup() deletes it.
    SlotList *m_list = nullptr;
};

// Waits until the list is on the screen, since the tests that click on a row need a laid-out view.
void TestSlotList::init()
{
    m_list = new SlotList;
    m_list->resize(300, 20);
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list));
}

// Called after each test and each data row, also when a check in it failed.
void TestSlotList::cleanup()
{
    delete m_list;
}

// Empty strings, repeated ones and outer spaces are all kept as they are.
void TestSlotList::operations()
{
    QCOMPARE(m_list->count(), 0);
    QCOMPARE(m_list->selection(), -1);
    QVERIFY(m_list->append("one"));
    QVERIFY(m_list->append(""));
    // The overload for several entries returns how many it took, not whether it succeeded.
    QCOMPARE(m_list->append(QStringList{"one", " three "}), 2);
    QCOMPARE(m_list->entries(), (QStringList{"one", "", "one", " three "}));
    QCOMPARE(m_list->entry(3), QStringLiteral(" three "));
    // A position outside the list reads as an empty string, just like the empty entry at 1, so a
    // caller who has to tell them apart must ask count().
    QCOMPARE(m_list->entry(4), QString());
    QCOMPARE(m_list->entry(-1), QString());

    QVERIFY(m_list->select(2));
    QVERIFY(m_list->append("five"));
    // Adding at the end leaves the selection where it was.
    QCOMPARE(m_list->selection(), 2);

    // The list holds five entries here, so 5 is the first position past the end.
    QVERIFY(!m_list->remove(5));
    QVERIFY(!m_list->remove(-1));
    QCOMPARE(m_list->count(), 5);
    QVERIFY(m_list->remove(0));
    QCOMPARE(m_list->entries(), (QStringList{"", "one", " three ", "five"}));

    m_list->removeAll();
    QCOMPARE(m_list->count(), 0);
    QCOMPARE(m_list->selection(), -1);
}

// In before, -1 leaves the list without a selection. Selecting the entry that is already selected
// still counts as a click, while a refused position changes nothing and raises nothing.
void TestSlotList::selectRaisesClickOnlyWhenItSucceeds_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("clicks");

    QTest::newRow("first") << 3 << -1 << 0 << 0 << 1;
    QTest::newRow("last") << 3 << 0 << 2 << 2 << 1;
    QTest::newRow("already selected") << 3 << 1 << 1 << 1 << 1;
    QTest::newRow("past the end keeps the selection") << 3 << 1 << 3 << 1 << 0;
    QTest::newRow("empty list") << 0 << -1 << 0 << -1 << 0;
}

void TestSlotList::selectRaisesClickOnlyWhenItSucceeds()
{
    QFETCH(int, entries);
    QFETCH(int, before);
    QFETCH(int, position);
    QFETCH(int, after);
    QFETCH(int, clicks);

    for (int i = 0; i < entries; ++i)
        m_list->append(QString::number(i));
    // Done before the spy exists, so that this click is not counted.
    if (before >= 0)
        m_list->select(before);

    QSignalSpy spy(m_list, &SlotList::selectionClicked);
    // Neither a position nor -1, so the value shows if the handler below never ran.
    int selectionInClick = -2;
    // Reads the selection while the signal is being raised: handlers must already find the new one
    // there.
    connect(m_list, &SlotList::selectionClicked, this,
            [&] { selectionInClick = m_list->selection(); });
    QCOMPARE(m_list->select(position), clicks == 1);
    QCOMPARE(spy.count(), clicks);
    QCOMPARE(m_list->selection(), after);
    if (clicks)
        QCOMPARE(selectionInClick, after);
}

void TestSlotList::changesOfEntriesRaiseNoClick()
{
    m_list->append(QStringList{"a", "b", "c"});
    m_list->select(1);
    QSignalSpy spy(m_list, &SlotList::selectionClicked);

    m_list->append("d");
    // Removes the entry above the selected one, so "b" moves from position 1 to 0 and stays
    // selected.
    m_list->remove(0);
    m_list->remove(0); // the selected entry
    QCOMPARE(m_list->selection(), -1);
    // The one selection in this part, which also proves that the spy does hear the signal.
    m_list->select(0);
    QCOMPARE(spy.count(), 1);
    m_list->removeAll();
    QCOMPARE(spy.count(), 1);
}

void TestSlotList::userSelectionRaisesClick()
{
    m_list->append(QStringList{"a", "b", "c"});
    QSignalSpy spy(m_list, &SlotList::selectionClicked);

    // visualRect() speaks in coordinates of the viewport, so the click has to go there and not to
    // the list itself.
    const QRect first = m_list->visualRect(m_list->model()->index(0, 0));
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, first.center());
    QCOMPARE(m_list->selection(), 0);
    QCOMPARE(spy.count(), 1);

    QTest::keyClick(m_list, Qt::Key_Down);
    QCOMPARE(m_list->selection(), 1);
    QCOMPARE(spy.count(), 2);
    QTest::keyClick(m_list, Qt::Key_End);
    QCOMPARE(m_list->selection(), 2);
    QCOMPARE(spy.count(), 3);
    // Nothing changes at the end of the list, so nothing is raised.
    QTest::keyClick(m_list, Qt::Key_Down);
    QCOMPARE(spy.count(), 3);
}

// The limit holds for single entries as well as for whole lists of them.
void TestSlotList::holdsAtMost32767Entries()
{
    QStringList many(SlotList::MaxEntries - 1, QStringLiteral("x"));
    QCOMPARE(m_list->append(many), SlotList::MaxEntries - 1);
    // One place is left, so of the two entries the first is taken and the second dropped: a list
    // that does not fit is added in part.
    QCOMPARE(m_list->append(QStringList{"last", "too many"}), 1);
    QVERIFY(!m_list->append("too many"));
    QCOMPARE(m_list->count(), SlotList::MaxEntries);
    QCOMPARE(m_list->entry(SlotList::MaxEntries - 1), QStringLiteral("last"));
    QVERIFY(m_list->select(SlotList::MaxEntries - 1));
    QCOMPARE(m_list->selection(), SlotList::MaxEntries - 1);
}

// A position past the end makes the list longer, with empty entries in between: with two entries,
// position 4 fills 2 and 3 with "". Refused are negative positions and MaxEntries itself, as the
// last valid one is MaxEntries - 1.
void TestSlotList::setEntryInPlace_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("done");
    QTest::addColumn<QStringList>("after");

    const QStringList two{"a", "b"};
    QTest::newRow("within") << QStringList{"a", "b", "c"} << 1 << true
                            << QStringList{"a", "new", "c"};
    QTest::newRow("next") << two << 2 << true << QStringList{"a", "b", "new"};
    QTest::newRow("padded") << two << 4 << true << QStringList{"a", "b", "", "", "new"};
    QTest::newRow("empty list") << QStringList() << 0 << true << QStringList{"new"};
    QTest::newRow("negative") << two << -1 << false << two;
    QTest::newRow("past the largest list") << two << int(SlotList::MaxEntries) << false << two;
}

void TestSlotList::setEntryInPlace()
{
    QFETCH(QStringList, before);
    QFETCH(int, position);
    QFETCH(bool, done);
    QFETCH(QStringList, after);

    m_list->append(before);
    if (!before.isEmpty())
        m_list->select(0);
    // Made after the selection above, so it counts only what setEntry() raises, which has to be
    // nothing.
    QSignalSpy clicks(m_list, &SlotList::selectionClicked);
    QCOMPARE(m_list->setEntry(position, "new"), done);
    QCOMPARE(m_list->entries(), after);
    QCOMPARE(m_list->selection(), before.isEmpty() ? -1 : 0);
    QCOMPARE(clicks.count(), 0);
}

// Up to 1000 code units are shown in full; from 1001 on, the first 1000 and an ellipsis. In the
// last row the emoji takes units 1000 and 1001, so a cut after 1000 would halve it and the text
// ends after 999 instead.
void TestSlotList::rowsShowABoundedPrefix_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shown");

    QTest::newRow("short") << "xterm -e top"
                           << "xterm -e top";
    QTest::newRow("1000 characters") << QString(1000, u'x') << QString(1000, u'x');
    QTest::newRow("1001 characters") << QString(1001, u'x') << QString(1000, u'x') + u'\u2026';
    QTest::newRow("1 MiB") << QString(1 << 20, u'x') << QString(1000, u'x') + u'\u2026';
    // Never half a character outside the basic plane.
    QTest::newRow("surrogate pair at the cut")
        << QString(999, u'x') + QStringLiteral("\U0001F600") + "tail"
        << QString(999, u'x') + u'\u2026';
}

void TestSlotList::rowsShowABoundedPrefix()
{
    QFETCH(QString, entry);
    QFETCH(QString, shown);

    m_list->append(entry);
    const QModelIndex row = m_list->model()->index(0, 0);
    QCOMPARE(row.data(Qt::DisplayRole).toString(), shown);
    QCOMPARE(row.data(Qt::ToolTipRole).toString(), shown);
    // Only what the view shows is cut: the entry itself comes back in full length.
    QCOMPARE(m_list->entry(0), entry);
    QCOMPARE(m_list->entries(), QStringList{entry});
    m_list->select(0);
    // Gives the view a turn of the event loop in which to paint the selected row.
    m_list->update();
    QTest::qWait(0);
}

QTEST_MAIN(TestSlotList)
#include "tst_slotlist.moc"
