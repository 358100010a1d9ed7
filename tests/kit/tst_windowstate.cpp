/*
 * Checks how a window's place is written to a file and read back, and how a kept place is fitted
 * to the screens present now. The file tests work in temporary folders; the placing test passes
 * screens as plain rectangles, so its results don't depend on the desktop it runs on.
 */
#include "windowstate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestWindowState : public QObject {
    Q_OBJECT

private slots:
    void keptFromRunToRun();
    void nothingKeptReadsAsNothing();
    void placedOnTheScreensThere_data();
    void placedOnTheScreensThere();
};

void TestWindowState::keptFromRunToRun()
{
    QTemporaryDir dir;
    // The config folder does not exist yet, so write() has to succeed without it.
    const QString file = dir.filePath("config/window.ini");
    WindowState written(file);
    QVERIFY2(written.write({QRect(100, 120, 900, 640), true, true}),
             qPrintable(written.errorString()));
    // Read through a new object, so the values can only come from the file.
    const std::optional<WindowState::Place> read = WindowState(file).read();
    QVERIFY(read);
    QCOMPARE(read->geometry, QRect(100, 120, 900, 640));
    QVERIFY(read->maximized);
    QVERIFY(read->positioned);

    // As earlier versions kept it, through the INI files of Qt's settings.
    QFile earlier(dir.filePath("earlier.ini"));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("[window]\ngeometry=@Rect(100 120 900 640)\nmaximized=true\npositioned=false\n");
    earlier.close();
    const std::optional<WindowState::Place> kept = WindowState(earlier.fileName()).read();
    QVERIFY(kept);
    QCOMPARE(kept->geometry, QRect(100, 120, 900, 640));
    QVERIFY(kept->maximized);
    QVERIFY(!kept->positioned);

    // A folder where the file should be: nothing is written, and the caller hears why.
    QVERIFY(QDir(dir.path()).mkpath("blocked/window.ini"));
    WindowState blocked(dir.filePath("blocked/window.ini"));
    QVERIFY(!blocked.write({QRect(0, 0, 10, 10), false, true}));
    QVERIFY(!blocked.errorString().isEmpty());
}

void TestWindowState::nothingKeptReadsAsNothing()
{
    QTemporaryDir dir;
    QVERIFY(!WindowState(dir.filePath("none.ini")).read());
    // Damaged or foreign content is no place either.
    QFile file(dir.filePath("bad.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[window]\ngeometry=banana\n");
    file.close();
    QVERIFY(!WindowState(file.fileName()).read());
}

void TestWindowState::placedOnTheScreensThere_data()
{
    QTest::addColumn<QRect>("kept");
    QTest::addColumn<bool>("positioned");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("placed");

    const QList<QRect> large{QRect(0, 0, 1920, 1040)};
    const QList<QRect> two{QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1024)};
    const QList<QRect> small{QRect(0, 0, 640, 376)};
    // Frames are 6 pixels at the sides and below, 30 above.
    QTest::newRow("as it was") << QRect(200, 150, 900, 640) << true << large
                               << QRect(200, 150, 900, 640);
    QTest::newRow("on the second screen")
        << QRect(2000, 100, 900, 640) << true << two << QRect(2000, 100, 900, 640);
    // The frame's right edge meets the screen's: 1920 - 6 - 900 = 1014. The height fits, so y
    // stays 100.
    QTest::newRow("second screen gone: moved onto the first")
        << QRect(2000, 100, 900, 640) << true << large << QRect(1014, 100, 900, 640);
    // Of the 900 pixels of width, 120 lie on the first screen and 780 on the second, so the second
    // wins and x becomes 1920 + 6.
    QTest::newRow("mostly on the second")
        << QRect(1800, 100, 900, 640) << true << two << QRect(1926, 100, 900, 640);
    // What the frame leaves of the screen: 640 - 12 = 628 by 376 - 36 = 340.
    QTest::newRow("smaller screen: shrunk and moved in")
        << QRect(200, 150, 900, 640) << true << small << QRect(6, 30, 628, 340);
    // The screen would leave 388x264, less than the least size in both directions, so the least
    // size holds and the window runs over the right and bottom edges.
    QTest::newRow("never below the least size")
        << QRect(200, 150, 900, 640) << true << QList<QRect>{QRect(0, 0, 400, 300)}
        << QRect(6, 30, 436, 305);
    QTest::newRow("above and left of the screen")
        << QRect(-500, -300, 900, 640) << true << large << QRect(6, 30, 900, 640);
    // Centred with its frame, 912x676: (1920 - 912) / 2 + 6 = 510 and (1040 - 676) / 2 + 30 = 212.
    // The kept corner plays no part.
    QTest::newRow("no position: centred")
        << QRect(0, 0, 900, 640) << false << large << QRect(510, 212, 900, 640);
}

void TestWindowState::placedOnTheScreensThere()
{
    QFETCH(QRect, kept);
    QFETCH(bool, positioned);
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, placed);

    const QMargins frame(6, 30, 6, 6);
    const QSize least(436, 305);
    const QRect result = WindowState::placeOn(kept, positioned, frame, screens, least);
    QCOMPARE(result, placed);
    // Inside a screen, frame and all, unless the least size is larger than the screen.
    const QRect outer = result.marginsAdded(frame);
    // One screen must hold the whole frame; lying across two does not count.
    const bool fits = std::any_of(screens.begin(), screens.end(),
                                  [&](const QRect &screen) { return screen.contains(outer); });
    QVERIFY(fits || QTest::currentDataTag() == QByteArray("never below the least size"));
}

QTEST_MAIN(TestWindowState)
#include "tst_windowstate.moc"
