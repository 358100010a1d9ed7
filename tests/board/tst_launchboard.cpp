#include "launchboard.h"
#include "slotlist.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

namespace {

QStringList captions(const LaunchBoard &board)
{
    QStringList result;
    for (int slot = 1; slot <= LaunchBoard::SlotCount; ++slot)
        result.append(board.caption(slot));
    return result;
}

QStringList initialCaptions()
{
    QStringList result;
    for (int slot = 1; slot <= LaunchBoard::SlotCount; ++slot)
        result.append(QStringLiteral("Command%1").arg(slot));
    return result;
}

QStringList names(const QString &prefix, int count)
{
    QStringList result;
    for (int i = 0; i < count; ++i)
        result.append(prefix + QString::number(i));
    return result;
}

} // namespace

class TestLaunchBoard : public QObject {
    Q_OBJECT

private slots:
    void refreshCaptions_data();
    void refreshCaptions();
    void refreshAfterARemovedNameLeavesTheLastButton();
    void captionsShowAmpersands();
    void everyButtonReportsItsSlot();
};

void TestLaunchBoard::refreshCaptions_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");

    const QStringList initial = initialCaptions();
    QTest::newRow("no names leave every caption") << QStringList() << initial;
    QTest::newRow("3 names caption buttons 1 to 3")
        << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"} + initial.sliced(3);
    QTest::newRow("100 names caption all 88") << names("n", 100) << names("n", 88);
    QTest::newRow("empty and blank names stay as they are")
        << QStringList{"", " lead", "trail "}
        << QStringList{"", " lead", "trail "} + initial.sliced(3);
}

void TestLaunchBoard::refreshCaptions()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);

    LaunchBoard board;
    QCOMPARE(captions(board), initialCaptions());
    SlotList list;
    list.append(names);
    list.select(0);
    board.refreshCaptions(list);
    QCOMPARE(captions(board), expected);
    board.refreshCaptions(list);
    QCOMPARE(captions(board), expected);
    QCOMPARE(list.selection(), names.isEmpty() ? -1 : 0);
}

void TestLaunchBoard::refreshAfterARemovedNameLeavesTheLastButton()
{
    LaunchBoard board;
    SlotList list;
    list.append(QStringList{"a", "b", "c"});
    board.refreshCaptions(list);
    list.remove(0);
    board.refreshCaptions(list);
    QCOMPARE(captions(board).first(4), (QStringList{"b", "c", "c", "Command4"}));
}

void TestLaunchBoard::captionsShowAmpersands()
{
    LaunchBoard board;
    board.setCaption(1, "Tom & Jerry");
    QCOMPARE(board.caption(1), QStringLiteral("Tom & Jerry"));
    QCOMPARE(board.button(1)->text(), QStringLiteral("Tom && Jerry"));
}

void TestLaunchBoard::everyButtonReportsItsSlot()
{
    LaunchBoard board;
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    QSignalSpy spy(&board, &LaunchBoard::slotClicked);
    for (int slot = 1; slot <= LaunchBoard::SlotCount; ++slot) {
        auto *button = board.findChild<QAbstractButton *>(QStringLiteral("Command%1").arg(slot));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(spy.count(), slot);
        QCOMPARE(spy.last().at(0).toInt(), slot);
    }
}

QTEST_MAIN(TestLaunchBoard)
#include "tst_launchboard.moc"
