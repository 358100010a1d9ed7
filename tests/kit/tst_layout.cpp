#include "layout.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

class TestLayout : public QObject {
    Q_OBJECT

private slots:
    void fitKeepsTheFrameOnTheScreen_data();
    void fitKeepsTheFrameOnTheScreen();
    void childrenFollowTheContainer();
    void frameLineRunsThroughTheCaption_data();
    void frameLineRunsThroughTheCaption();
};

// The launcher's client area, and the frame and menu bar of a usual desktop around it.
static const QSize Design(792, 554);
static const QMargins Fixed(6, 38 + 24, 6, 6);

void TestLayout::fitKeepsTheFrameOnTheScreen_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<bool>("designed");

    // Available areas in device-independent pixels: the screen divided by its scale factor,
    // less a panel.
    QTest::newRow("1920x1080, panel") << QRect(0, 0, 1920, 1040) << true;
    QTest::newRow("1366x768 at 1.25") << QRect(0, 0, 1093, 614 - 32) << false;
    QTest::newRow("1280x800 at 2") << QRect(0, 0, 640, 400 - 24) << false;
    QTest::newRow("1280x800 at 2, panel at the left") << QRect(48, 0, 592, 400) << false;
    QTest::newRow("1366x768 at 2") << QRect(0, 0, 683, 384) << false;
    QTest::newRow("1366x768 at 2, panel") << QRect(0, 0, 683, 384 - 24) << false;
    QTest::newRow("1920x1080 at 1.25") << QRect(0, 0, 1536, 864 - 32) << true;
    QTest::newRow("1920x1080 at 1.5") << QRect(0, 0, 1280, 720 - 32) << true;
    QTest::newRow("second screen, panel on top") << QRect(1920, 30, 1366, 738) << true;
    QTest::newRow("exactly the design") << QRect(0, 0, 792 + 12, 554 + 68) << true;
    QTest::newRow("one pixel short") << QRect(0, 0, 792 + 12, 554 + 67) << false;
}

void TestLayout::fitKeepsTheFrameOnTheScreen()
{
    QFETCH(QRect, available);
    QFETCH(bool, designed);

    const Layout::Fit fit = Layout::fit(Design, Fixed, available);
    QVERIFY2(available.contains(fit.frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                           .arg(fit.frame.x())
                                                           .arg(fit.frame.y())
                                                           .arg(fit.frame.width())
                                                           .arg(fit.frame.height())));
    const QSize client = fit.frame.size().shrunkBy(Fixed);
    QCOMPARE(fit.scale == 1, designed);
    if (designed) {
        QCOMPARE(client, Design);
    } else {
        // As large as fits: one more pixel of height or width would not.
        QVERIFY(client.width() + Fixed.left() + Fixed.right() + 2 > available.width() ||
                client.height() + Fixed.top() + Fixed.bottom() + 2 > available.height());
    }
    // The same proportions, to the pixel that rounding costs.
    QVERIFY(qAbs(client.width() - Design.width() * fit.scale) < 1);
    QVERIFY(qAbs(client.height() - Design.height() * fit.scale) < 1);
    // Centred.
    QVERIFY(qAbs(fit.frame.center().x() - available.center().x()) <= 1);
    QVERIFY(qAbs(fit.frame.center().y() - available.center().y()) <= 1);
}

void TestLayout::childrenFollowTheContainer()
{
    QWidget container;
    container.resize(200, 100);
    auto *button = new QPushButton(QStringLiteral("Add"), &container);
    button->setGeometry(10, 20, 50, 30);
    button->setFont(Layout::font(8.25, true));
    auto *label = new QLabel(QStringLiteral("Name"), &container);
    label->setGeometry(70, 20, 120, 15);
    Layout::Proportional::install(&container);
    container.show();
    QVERIFY(QTest::qWaitForWindowExposed(&container));

    container.resize(400, 200);
    QCOMPARE(button->geometry(), QRect(20, 40, 100, 60));
    QCOMPARE(label->geometry(), QRect(140, 40, 240, 30));
    QVERIFY(button->font().pointSizeF() > 8.25);
    // A label without a font of its own keeps following its container's.
    QVERIFY(!label->testAttribute(Qt::WA_SetFont));

    // Smaller: neighbours that are apart stay apart.
    container.resize(67, 33);
    QVERIFY(!button->geometry().intersects(label->geometry()));
    QVERIFY(button->font().pointSizeF() < 8.25);

    // Back at the design size, everything is as designed.
    container.resize(200, 100);
    QCOMPARE(button->geometry(), QRect(10, 20, 50, 30));
    QCOMPARE(label->geometry(), QRect(70, 20, 120, 15));
    QCOMPARE(button->font().pointSizeF(), 8.25);
    QCOMPARE(button->font().bold(), true);
}

void TestLayout::frameLineRunsThroughTheCaption_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("points");
    QTest::addColumn<int>("firstRow");

    // The frames at their designed sizes, and scaled as on the smallest screens, each with the
    // top of its first row of controls.
    QTest::newRow("launch buttons") << QSize(761, 385) << 9.75 << 24;
    QTest::newRow("data input") << QSize(377, 121) << 9.75 << 16;
    QTest::newRow("data input at 0.66") << QSize(249, 80) << 6.5 << 11;
    QTest::newRow("data input at 0.55") << QSize(207, 67) << 5.25 << 9;
    QTest::newRow("data input at 0.5") << QSize(188, 60) << 5.0 << 8;
}

void TestLayout::frameLineRunsThroughTheCaption()
{
    QFETCH(QSize, size);
    QFETCH(qreal, points);
    QFETCH(int, firstRow);

    const QFontMetrics metrics(Layout::font(points, true));
    const QString caption = QStringLiteral("Data Specificatios");
    const Layout::FrameDrawing drawing = Layout::frameDrawing(size, metrics, caption);
    QCOMPARE(drawing.outline.size().boundedTo(size), drawing.outline.size());
    QCOMPARE(drawing.outline.bottom(), size.height() - 1);
    // The top line crosses the caption's middle, below which the first row starts.
    QVERIFY(qAbs(drawing.outline.top() - drawing.caption.center().y()) <= 1);
    QVERIFY2(drawing.outline.top() < firstRow, qPrintable(QString::number(drawing.outline.top())));
    // The caption shows whole, within the line's ends.
    QVERIFY(drawing.caption.width() > metrics.horizontalAdvance(caption));
    QVERIFY(drawing.caption.left() > 0 && drawing.caption.right() < size.width() - 1);
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
