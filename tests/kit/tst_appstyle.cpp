// The program's style draws what the desktop's style draws, however it comes by the pictures.

#include "appstyle.h"

#include <QApplication>
#include <QImageReader>
#include <QMenu>
#include <QMenuBar>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

namespace {

// Both sides of a comparison go through here because QImage counts images of different formats as
// unequal, even with the same pixels. A null pixmap gives a null image.
QImage argb(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestAppStyle : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void groupBoxFrameIsTheStylesOwn();
    void menuBarArrowIsTheStylesOwn();

private:
    QStyle *m_base = nullptr;
};

void TestAppStyle::initTestCase()
{
    // A separate instance, created by name while the application still has the desktop's style;
    // after setStyle() below, QApplication::style() is the AppStyle.
    m_base = QStyleFactory::create(QApplication::style()->name());
    QVERIFY(m_base);
    QApplication::setStyle(new AppStyle);
    QCOMPARE(AppStyle::baseName(QApplication::style()), m_base->name());
}

void TestAppStyle::groupBoxFrameIsTheStylesOwn()
{
    if (m_base->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        QSKIP("the frame is a picture in the Fusion style only");
    const QString frame =
        QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
    // As the style reads it, and as Qt reads it by guessing.
    const QImage drawn = argb(QPixmap(frame));
    const QImage guessed = argb(QPixmap::fromImage(QImageReader(frame).read()));
    // Two null images compare equal, so without this check a picture missing from the resources
    // would pass.
    QVERIFY(!guessed.isNull());
    QCOMPARE(drawn, guessed);
}

void TestAppStyle::menuBarArrowIsTheStylesOwn()
{
    // A menu bar too narrow for its titles shows the arrow to the rest.
    QWidget window;
    window.resize(60, 100);
    auto *bar = new QMenuBar(&window);
    for (const char *title : {"First", "Second", "Third", "Fourth"})
        bar->addMenu(new QMenu(QLatin1String(title), bar));
    // The window has no layout, so the bar must be given its 60 pixels by hand.
    bar->setGeometry(0, 0, 60, bar->sizeHint().height());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *arrow = bar->findChild<QToolButton *>();
    QVERIFY(arrow);
    // The bar may show its arrow only once events have been handled, hence the retry.
    QTRY_VERIFY(arrow->isVisible());

    const QSize size(16, 16);
    const QImage expected =
        argb(m_base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(size));
    QVERIFY(!expected.isNull());
    QCOMPARE(argb(arrow->icon().pixmap(size)), expected);
    // Equal pixels at 16x16 don't prove that both icons report the same size for that request, so
    // this is compared too.
    QCOMPARE(arrow->icon().actualSize(size),
             m_base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).actualSize(size));
}

QTEST_MAIN(TestAppStyle)
#include "tst_appstyle.moc"
