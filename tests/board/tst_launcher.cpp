#include "launchboard.h"
#include "launcher.h"
#include "programstarter.h"
#include "slotlist.h"

#include "testsupport.h"

#include <QAbstractButton>
#include <QTest>

namespace {

QStringList numbered(const char *prefix, int count)
{
    QStringList entries;
    for (int i = 0; i < count; ++i)
        entries.append(QLatin1String(prefix) + QString::number(i));
    return entries;
}

// The board, the two lists and the launcher, wired as in the window.
struct Board {
    QWidget host;
    LaunchBoard *board = new LaunchBoard(&host);
    SlotList *names = new SlotList(&host);
    SlotList *launches = new SlotList(&host);
    RecordingStarter starter;
    Launcher launcher{names, launches, &starter};

    Board()
    {
        QObject::connect(board, &LaunchBoard::slotClicked, &launcher, &Launcher::launchSlot);
        host.resize(900, 500);
        host.show();
    }
    void click(int slot) const { QTest::mouseClick(board->button(slot), Qt::LeftButton); }
};

} // namespace

class TestLauncher : public QObject {
    Q_OBJECT

private slots:
    void launchSlot_data();
    void launchSlot();
    void staleCaptionStillStartsItsOwnSlot();
    void everyButtonSelectsItsOwnPosition();
};

void TestLauncher::launchSlot_data()
{
    QTest::addColumn<int>("names");
    QTest::addColumn<int>("launches");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<int>("pickedLaunch");
    QTest::addColumn<int>("nameSelection");
    QTest::addColumn<int>("launchSelection");
    QTest::addColumn<QStringList>("started");

    QTest::newRow("both lists long enough")
        << 5 << 5 << QList<int>{3} << -1 << 2 << 2 << QStringList{"l2"};
    QTest::newRow("name list too short")
        << 1 << 5 << QList<int>{3} << -1 << -1 << 2 << QStringList{"l2"};
    QTest::newRow("no launch string: the earlier slot again")
        << 10 << 3 << QList<int>{3, 7} << -1 << 6 << 2 << QStringList{"l2", "l2"};
    QTest::newRow("no launch string: the one the user picked")
        << 10 << 3 << QList<int>{7} << 1 << 6 << 1 << QStringList{"l1"};
    QTest::newRow("fresh start, no launch string")
        << 10 << 3 << QList<int>{7} << -1 << 6 << -1 << QStringList();
    QTest::newRow("both lists empty") << 0 << 0 << QList<int>{1} << -1 << -1 << -1 << QStringList();
    QTest::newRow("slot 88") << 100 << 100 << QList<int>{88} << -1 << 87 << 87
                             << QStringList{"l87"};
}

void TestLauncher::launchSlot()
{
    QFETCH(int, names);
    QFETCH(int, launches);
    QFETCH(QList<int>, clicks);
    QFETCH(int, pickedLaunch);
    QFETCH(int, nameSelection);
    QFETCH(int, launchSelection);
    QFETCH(QStringList, started);

    Board b;
    b.names->append(numbered("n", names));
    b.launches->append(numbered("l", launches));
    if (pickedLaunch >= 0)
        b.launches->select(pickedLaunch);
    for (int slot : clicks)
        b.click(slot);
    QCOMPARE(b.names->selection(), nameSelection);
    QCOMPARE(b.launches->selection(), launchSelection);
    QCOMPARE(b.starter.started, started);
    // A launch never changes the lists themselves.
    QCOMPARE(b.names->entries(), numbered("n", names));
    QCOMPARE(b.launches->entries(), numbered("l", launches));
}

void TestLauncher::staleCaptionStillStartsItsOwnSlot()
{
    Board b;
    b.names->append(QStringList{"Files", "Editor", "Terminal"});
    b.launches->append(QStringList{"nautilus", "gedit", "xterm"});
    b.board->refreshCaptions(*b.names);
    b.names->remove(0);
    b.launches->remove(0);
    QCOMPARE(b.board->caption(1), QStringLiteral("Files"));
    b.click(1);
    QCOMPARE(b.starter.started, QStringList{"gedit"});
}

void TestLauncher::everyButtonSelectsItsOwnPosition()
{
    Board b;
    b.names->append(numbered("n", 88));
    b.launches->append(numbered("l", 90));
    for (int slot = 1; slot <= 88; ++slot) {
        b.click(slot);
        QCOMPARE(b.names->selection(), slot - 1);
        QCOMPARE(b.launches->selection(), slot - 1);
        QCOMPARE(b.starter.started.last(), QStringLiteral("l%1").arg(slot - 1));
    }
    QCOMPARE(b.starter.started.size(), 88);
}

QTEST_MAIN(TestLauncher)
#include "tst_launcher.moc"
