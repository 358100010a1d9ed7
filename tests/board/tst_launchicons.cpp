#include "launchboard.h"
#include "launchbutton.h"
#include "launchicons.h"
#include "slotlist.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

int pixelsOf(const QImage &image, const QColor &colour, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y) == colour;
    }
    return count;
}

QImage image(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestLaunchIcons : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void shownAfterTheFirstPaint();
    void followTheLaunchList();
    void followTheApplicationsFolder();
    void paintedWithTheCaption();
    void aDesktopEntryShowsItsOwnIcon();

private:
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    void entry(const QString &id, const QString &exec, const QString &iconFile);
    bool iconIs(int slot, const QColor &colour) const;

    QTemporaryDir m_dir;
    std::unique_ptr<LaunchBoard> m_board;
    std::unique_ptr<SlotList> m_launches;
};

void TestLaunchIcons::entry(const QString &id, const QString &exec, const QString &iconFile)
{
    put(path(QStringLiteral("applications/") + id),
        "[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + "\nExec=" + exec.toUtf8() +
            "\nIcon=" + path(iconFile).toUtf8() + '\n');
}

bool TestLaunchIcons::iconIs(int slot, const QColor &colour) const
{
    const QIcon icon = m_board->button(slot)->icon();
    if (!colour.isValid())
        return icon.isNull();
    return !icon.isNull() && icon.pixmap(16).toImage().pixelColor(8, 8) == colour;
}

void TestLaunchIcons::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir().mkpath(path(QStringLiteral("applications"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("own"))));
    for (const auto &[name, colour] : {std::pair{"red.png", Qt::red}, {"blue.png", Qt::blue}}) {
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(colour);
        QVERIFY(picture.save(path(QLatin1String(name))));
    }
    entry(QStringLiteral("red.desktop"), QStringLiteral("/opt/red/redprog %U"),
          QStringLiteral("red.png"));
    entry(QStringLiteral("blue.desktop"), QStringLiteral("/opt/blue/blueprog"),
          QStringLiteral("blue.png"));
}

void TestLaunchIcons::init()
{
    m_board = std::make_unique<LaunchBoard>();
    m_launches = std::make_unique<SlotList>();
    m_launches->append(QStringList{"/opt/red/redprog --x", "/opt/none/noneprog",
                                   "\"/opt/blue/blueprog\"", "", "/opt/red/redprog"});
}

void TestLaunchIcons::cleanup()
{
    m_board.reset();
    m_launches.reset();
    QFile::remove(path(QStringLiteral("applications/none.desktop")));
}

void TestLaunchIcons::shownAfterTheFirstPaint()
{
    LaunchIcons icons(m_board.get(), m_launches.get(), {path(QStringLiteral("applications"))});
    QSignalSpy updated(&icons, &LaunchIcons::updated);
    // Nothing is looked up before the board is on the screen.
    QTest::qWait(0);
    QVERIFY(!icons.isCurrent());
    QVERIFY(m_board->button(1)->icon().isNull());

    m_board->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_board.get()));
    QVERIFY(updated.wait());
    QVERIFY(icons.isCurrent());
    QVERIFY(iconIs(1, Qt::red));
    QVERIFY(iconIs(2, QColor()));
    QVERIFY(iconIs(3, Qt::blue));
    QVERIFY(iconIs(4, QColor()));
    QVERIFY(iconIs(5, Qt::red));
    // Buttons without a launch string of their own show none.
    QVERIFY(iconIs(6, QColor()));
}

void TestLaunchIcons::followTheLaunchList()
{
    LaunchIcons icons(m_board.get(), m_launches.get(), {path(QStringLiteral("applications"))});
    icons.start();
    QTRY_VERIFY(icons.isCurrent());
    QVERIFY(iconIs(1, Qt::red));

    // Every later entry moves up one slot, and its icon with it.
    QVERIFY(m_launches->remove(0));
    QTRY_VERIFY(icons.isCurrent());
    QVERIFY(iconIs(1, QColor()));
    QVERIFY(iconIs(2, Qt::blue));
    QVERIFY(iconIs(4, Qt::red));
    QVERIFY(iconIs(5, QColor()));

    QVERIFY(m_launches->append(QStringLiteral("/opt/blue/blueprog --y")));
    QTRY_VERIFY(iconIs(5, Qt::blue));
    m_launches->removeAll();
    QTRY_VERIFY(iconIs(2, QColor()));
}

void TestLaunchIcons::followTheApplicationsFolder()
{
    LaunchIcons icons(m_board.get(), m_launches.get(), {path(QStringLiteral("applications"))});
    icons.start();
    QTRY_VERIFY(icons.isCurrent());
    QVERIFY(iconIs(2, QColor()));

    // A program installed while the window is open gets its icon.
    entry(QStringLiteral("none.desktop"), QStringLiteral("/opt/none/noneprog"),
          QStringLiteral("blue.png"));
    QTRY_VERIFY(iconIs(2, Qt::blue));
    QVERIFY(iconIs(1, Qt::red));
}

void TestLaunchIcons::aDesktopEntryShowsItsOwnIcon()
{
    // A terminal program whose entry names its icon; a button's own entry outside the
    // applications folders; its desktop id.
    put(path(QStringLiteral("own/top.desktop")),
        "[Desktop Entry]\nType=Application\nName=Top\nExec=top\nTerminal=true\nIcon=" +
            path(QStringLiteral("blue.png")).toUtf8() + '\n');
    m_launches->removeAll();
    m_launches->append(
        QStringList{path(QStringLiteral("own/top.desktop")), "red.desktop", "gone.desktop"});
    LaunchIcons icons(m_board.get(), m_launches.get(), {path(QStringLiteral("applications"))});
    icons.start();
    QTRY_VERIFY(icons.isCurrent());
    QVERIFY(iconIs(1, Qt::blue));
    QVERIFY(iconIs(2, Qt::red));
    QVERIFY(iconIs(3, QColor()));
}

void TestLaunchIcons::paintedWithTheCaption()
{
    m_board->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_board.get()));
    const QString caption = QStringLiteral("Text Editor");
    m_board->setCaption(1, caption);
    m_board->setCaption(2, caption);
    auto *withIcon = qobject_cast<LaunchButton *>(m_board->button(1));
    const QString shownAlone = withIcon->shownText();
    const QImage alone = image(*withIcon);

    LaunchIcons icons(m_board.get(), m_launches.get(), {path(QStringLiteral("applications"))});
    icons.start();
    QTRY_VERIFY(icons.isCurrent());
    const QImage painted = image(*withIcon);
    const QRect all = painted.rect();

    // The icon's pixels are on the button, and the caption beside it still is.
    QVERIFY(pixelsOf(alone, Qt::red, all) == 0);
    QVERIFY2(pixelsOf(painted, Qt::red, all) >= 12 * 12,
             qPrintable(QString::number(pixelsOf(painted, Qt::red, all))));
    QRect iconArea;
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            if (painted.pixelColor(x, y) == QColor(Qt::red))
                iconArea |= QRect(x, y, 1, 1);
        }
    }
    // Text pixels: darker than the button's face and frame, anti-aliased or not.
    const auto inked = [](const QImage &picture, const QRect &area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                count += qGray(picture.pixel(x, y)) < 100;
        }
        return count;
    };
    const QRect right(iconArea.right() + 3, 3, painted.width() - iconArea.right() - 6,
                      painted.height() - 6);
    QVERIFY2(inked(painted, right) > 20, qPrintable(QString::number(inked(painted, right))));
    // The caption loses at most what the icon's width holds, and what it shows is its start.
    const QString shown = withIcon->shownText();
    QVERIFY2(shown.size() >= shownAlone.size() - 4, qPrintable(shown));
    QVERIFY(caption.startsWith(QStringView(shown).chopped(shown.endsWith(u'…') ? 1 : 0)));
    // Screen readers still hear the caption alone.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(withIcon);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), caption);
    QCOMPARE(withIcon->text(), caption);
}

QTEST_MAIN(TestLaunchIcons)
#include "tst_launchicons.moc"
