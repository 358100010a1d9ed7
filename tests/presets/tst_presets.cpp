/*
 * Checks the two menus that fill or empty the lists with ready-made entries, using a real board
 * and real lists but no launcher window. A test fills the lists, triggers menu items by object
 * name and compares entries, selections, index boxes and captions with what they were. The
 * captions do not follow the lists by themselves: dt1 copies the names onto the buttons, and dt4
 * blanks the captions together with the lists. Several tests trigger an item twice, because dt2
 * replaces the names while pl2 adds to what is there.
 */
#include "defaultsmenu.h"
#include "launchboard.h"
#include "listsframe.h"
#include "preloadmenu.h"
#include "slotlist.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>

namespace {

// The board, the lists with their index boxes and the two menus, as the window holds them.
struct Table {
    // Must stay first: it is the parent of the board and the lists, and being destroyed last it
    // deletes them only after the menus that use them are gone.
    QWidget host;
    LaunchBoard *board = new LaunchBoard(&host);
    ListsFrame *lists = new ListsFrame(&host);
    // Takes the lists and the board from the members above, so it has to be declared after them.
    DefaultsMenu defaults{lists->names(), lists->launches(), board};
    PreLoadMenu preload{lists->names(), lists->launches()};

    SlotList *names() const { return lists->names(); }
    SlotList *launches() const { return lists->launches(); }
    QString index1() const { return lists->namesIndex()->text(); }
    QString index2() const { return lists->launchesIndex()->text(); }
    // Looks in the defaults menu first and then in the preload menu, so one call serves both. An
    // unknown name fails the test, which keeps a check that nothing changed from passing on a
    // missing item.
    void trigger(const char *item)
    {
        QAction *action = defaults.findChild<QAction *>(QLatin1String(item));
        if (!action)
            action = preload.findChild<QAction *>(QLatin1String(item));
        QVERIFY2(action, item);
        action->trigger();
    }
    QStringList captions() const
    {
        QStringList result;
        for (int k = 1; k <= LaunchBoard::SlotCount; ++k)
            result.append(board->caption(k));
        return result;
    }
    // The parameters hide the methods of the same name, hence the this-> below. The texts count
    // from 0, so fill(3, 2) ends with "name 2" and "launch 1".
    void fill(int names, int launches)
    {
        for (int i = 0; i < names; ++i)
            this->names()->append(QStringLiteral("name %1").arg(i));
        for (int i = 0; i < launches; ++i)
            this->launches()->append(QStringLiteral("launch %1").arg(i));
    }
};

// Written out with 88 instead of the board's constant, so the expected names do not move if that
// constant does.
QStringList defaultNames()
{
    QStringList names;
    for (int k = 1; k <= 88; ++k)
        names.append(QStringLiteral("Button %1").arg(k));
    return names;
}

} // namespace

class TestPresets : public QObject {
    Q_OBJECT

private slots:
    void clearAllBlanksEveryCaption_data();
    void clearAllBlanksEveryCaption();
    void buttonsGivesExactly88Names_data();
    void buttonsGivesExactly88Names();
    void buttonsThenRefreshCaptionsEveryButton();
    void preset_data();
    void preset();
    void itemsWithoutActionChangeNothing();
};

void TestPresets::clearAllBlanksEveryCaption_data()
{
    QTest::addColumn<int>("entries");
    QTest::newRow("empty lists") << 0;
    QTest::newRow("filled lists") << 5;
}

void TestPresets::clearAllBlanksEveryCaption()
{
    QFETCH(int, entries);
    Table t;
    t.fill(entries, entries);
    if (entries) {
        // Both positions exist, as the filled row has five entries.
        t.names()->select(2);
        t.launches()->select(4);
    }
    // The index boxes are meant to keep their old text, even though the selections they showed are
    // gone.
    const QString index1 = t.index1();
    const QString index2 = t.index2();

    t.trigger("dt4");
    QCOMPARE(t.names()->count(), 0);
    QCOMPARE(t.launches()->count(), 0);
    QCOMPARE(t.names()->selection(), -1);
    QCOMPARE(t.captions(), QStringList(88, QString()));
    QCOMPARE(t.index1(), index1);
    QCOMPARE(t.index2(), index2);

    // A refresh from the empty lists must leave the buttons blank as well, with no old caption
    // coming back.
    t.trigger("dt1");
    QCOMPARE(t.captions(), QStringList(88, QString()));
}

// Starts below, at and above 88, since the item has to add names in one case and drop them in
// another.
void TestPresets::buttonsGivesExactly88Names_data()
{
    QTest::addColumn<int>("before");
    QTest::newRow("none") << 0;
    QTest::newRow("a few") << 3;
    QTest::newRow("88") << 88;
    QTest::newRow("more than 88") << 100;
}

void TestPresets::buttonsGivesExactly88Names()
{
    QFETCH(int, before);
    Table t;
    t.fill(before, 7);
    // Position 6 shows as "7" in the index box, which counts from 1.
    t.launches()->select(6);
    const QStringList captions = t.captions();

    // The second round starts from the 88 names that the first one made and must end with the same
    // ones.
    for (int round = 0; round < 2; ++round) {
        t.trigger("dt2");
        QCOMPARE(t.names()->entries(), defaultNames());
        QCOMPARE(t.names()->selection(), 0);
        QCOMPARE(t.index1(), QStringLiteral("1"));
    }
    QCOMPARE(t.launches()->count(), 7);
    QCOMPARE(t.launches()->selection(), 6);
    QCOMPARE(t.index2(), QStringLiteral("7"));
    // The new names do not reach the buttons until a refresh.
    QCOMPARE(t.captions(), captions);
}

// The other half of the rule: after dt1 each button carries the name of its slot, even with no
// launch strings at all.
void TestPresets::buttonsThenRefreshCaptionsEveryButton()
{
    Table t;
    t.trigger("dt2");
    t.trigger("dt1");
    QCOMPARE(t.captions(), defaultNames());
    QCOMPARE(t.launches()->count(), 0);
}

// With 85 entries in each list the four new ones take slots 86 to 89, so the last of them has no
// button and must be added all the same.
void TestPresets::preset_data()
{
    QTest::addColumn<int>("names");
    QTest::addColumn<int>("launches");
    QTest::newRow("empty lists") << 0 << 0;
    QTest::newRow("different lengths") << 2 << 5;
    QTest::newRow("85 each, the last row past slot 88") << 85 << 85;
    QTest::newRow("88 names, no launch strings") << 88 << 0;
}

void TestPresets::preset()
{
    QFETCH(int, names);
    QFETCH(int, launches);
    Table t;
    t.fill(names, launches);
    if (names)
        t.names()->select(names - 1);
    const QStringList captions = t.captions();
    const QString index1 = t.index1();

    const QStringList presetNames{"Explorer", "Write", "MSPaint", "Calc"};
    const QStringList presetLaunches{
        "c:\\windows\\explorer.exe", "C:\\windows\\system32\\write.exe",
        "C:\\windows\\system32\\mspaint.exe", "C:\\windows\\system32\\calc.exe"};
    // Each round adds four entries at the end. With 2 names before, round 1 is found from position
    // 2 and round 2 from position 6, and the count ends at 10.
    for (int round = 1; round <= 2; ++round) {
        t.trigger("pl2");
        QCOMPARE(t.names()->count(), names + 4 * round);
        QCOMPARE(t.launches()->count(), launches + 4 * round);
        QCOMPARE(t.names()->entries().sliced(names + 4 * (round - 1), 4), presetNames);
        QCOMPARE(t.launches()->entries().sliced(launches + 4 * (round - 1), 4), presetLaunches);
    }
    // Holds for empty lists too: with no names nothing was selected, and names - 1 is -1.
    QCOMPARE(t.names()->selection(), names - 1);
    QCOMPARE(t.launches()->selection(), -1);
    QCOMPARE(t.index1(), index1);
    // No launch string was ever selected, so its index box has stayed empty.
    QCOMPARE(t.index2(), QString());
    QCOMPARE(t.captions(), captions);
}

void TestPresets::itemsWithoutActionChangeNothing()
{
    Table t;
    t.fill(3, 2);
    t.names()->select(1);
    // Puts the names on the buttons first, because on blank buttons a caption that got lost would
    // not be noticed.
    t.board->refreshCaptions(*t.names());
    const QStringList captions = t.captions();
    for (const char *item : {"dt5", "pl1"}) {
        t.trigger(item);
        QCOMPARE(t.names()->entries(), (QStringList{"name 0", "name 1", "name 2"}));
        QCOMPARE(t.launches()->entries(), (QStringList{"launch 0", "launch 1"}));
        QCOMPARE(t.names()->selection(), 1);
        QCOMPARE(t.index1(), QStringLiteral("2"));
        QCOMPARE(t.captions(), captions);
    }
}

QTEST_MAIN(TestPresets)
#include "tst_presets.moc"
