/*
 * Checks that LaunchIcons puts the right program icons on a LaunchBoard's buttons, keeps them
 * right as launches, desktop entries, themes and sizes change, and never blocks the window doing
 * so. The entries, pictures and themes it reads are written to temporary folders. Each test makes
 * its own LaunchIcons over the board and launch list that init() has just built, and that object
 * is gone before cleanup() resets them. All tests but one call start(), then spin the event loop
 * with QTRY_VERIFY, mostly on isCurrent(), before they look at a button's icon or painted pixels.
 */
#include "launchboard.h"
#include "launchbutton.h"
#include "launchicons.h"
#include "layout.h"
#include "slotlist.h"
#include "testsupport.h"
#include "watchdog.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include <sys/stat.h>
#include <zlib.h>

namespace {

// Compresses what write(more) gives, a piece at a time, as gzip or as zlib data; the whole is
// never in memory.
QByteArray deflated(bool gzip, const std::function<bool(QByteArray &)> &write)
{
    // Zeroed, so that zlib finds null allocator pointers and uses its own. Adding 16 to the window
    // bits asks for a gzip header and trailer in place of the zlib ones.
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, gzip ? 16 + MAX_WBITS : MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray out;
    QByteArray piece;
    bool more = true;
    while (more) {
        // write() fills the emptied piece and returns whether another follows; the piece it
        // returns false with is still compressed, as the last one.
        piece.clear();
        more = write(piece);
        stream.next_in = reinterpret_cast<Bytef *>(piece.data());
        stream.avail_in = uInt(piece.size());
        int result = Z_OK;
        // A full buffer means that deflate may hold more output, so it is called again with the
        // same input. Leaving the loop with room to spare means the piece is used up and may be
        // overwritten. The last piece goes on until Z_STREAM_END, or the stream would lack its
        // end.
        do {
            char buffer[65536];
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            result = deflate(&stream, more ? Z_NO_FLUSH : Z_FINISH);
            out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0 || (!more && result != Z_STREAM_END));
    }
    deflateEnd(&stream);
    return out;
}

// Lays out one chunk as length, type, data and checksum, numbers with the high byte first. The
// length counts the data alone, while the checksum covers the type too: for IEND the length is 0
// and the CRC is that of its four letters.
QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk;
    const auto number = [&chunk](quint32 value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk.append(char(value >> shift));
    };
    number(quint32(data.size()));
    const QByteArray typed = QByteArray(type) + data;
    chunk += typed;
    number(
        quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))));
    return chunk;
}

// A PNG of side × side grey pixels, a few hundred kilobytes however large side is.
QByteArray largePng(int side)
{
    // The header comes to 13 bytes: four each for width and height, most significant byte first,
    // and the five below.
    QByteArray header;
    for (const int value : {side, side})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char(value >> shift));
    // The length is passed because some of these bytes are zero, where a plain C string would end.
    header.append("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB
    int rows = 0;
    // Every row starts with its filter byte, 0 for unfiltered, then three bytes a pixel: 16801
    // bytes for a side of 5600.
    const QByteArray row = QByteArray(1, '\0') + QByteArray(side * 3, '\x80');
    // Rows go out 64 at a time, about 1 MiB for a side of 5600, and rows keeps its count between
    // calls: 87 full pieces and a last one of 32 rows make 5600.
    const QByteArray data = deflated(false, [&](QByteArray &piece) {
        for (int i = 0; i < 64 && rows < side; ++i, ++rows)
            piece += row;
        return rows < side;
    });
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", data) +
           pngChunk("IEND", {});
}

// An SVG that inflates to more than mib MiB of comment.
QByteArray svgzBomb(int mib)
{
    // Counts the MiB written, with -1 for the opening still to come. For mib = 2 the calls give
    // the opening, two pieces of blanks and the closing, after which written is 3 and the callback
    // returns false.
    int written = -1;
    return deflated(true, [&](QByteArray &piece) {
        if (written < 0)
            piece = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><!--)";
        else if (written < mib)
            piece = QByteArray(1 << 20, ' ');
        else
            piece = "--><rect width=\"16\" height=\"16\" fill=\"red\"/></svg>";
        return ++written <= mib;
    });
}

// Counts exact matches only, so blended edge pixels are left out. The loops include right() and
// bottom(), which in a QRect are the last column and row inside it.
int pixelsOf(const QImage &image, const QColor &colour, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y) == colour;
    }
    return count;
}

// In the screen's own pixels.
QImage image(QWidget &widget)
{
    // grab() paints the widget there and then, at its device pixel ratio: 16 units of a button are
    // 32 pixels of the image at ratio 2. The fixed format lets colours be compared whatever the
    // platform's pixmaps use.
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The smallest rectangle around all pixels of exactly this colour, null if there are none. Other
// colours inside it do not split it, so the red of LinedSvg, which reaches all four edges, gives
// the whole icon in spite of its lines.
QRect areaOf(const QImage &image, const QColor &colour)
{
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

// Red, with a black line one unit wide at x = 4 and a blue one half a unit wide at x = 10, of
// the 16 units on a side: only drawn at twice the pixels does the blue line fill a column.
const QByteArray LinedSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" "
    "viewBox=\"0 0 16 16\"><rect width=\"16\" height=\"16\" fill=\"#ff0000\"/>"
    "<rect x=\"4\" width=\"1\" height=\"16\" fill=\"#000000\"/>"
    "<rect x=\"10\" width=\"0.5\" height=\"16\" fill=\"#0000ff\"/></svg>";

} // namespace

// QtTest runs the private slots: initTestCase() once, then init() and cleanup() around each test
// function, and around each row of those with a _data partner. The files in m_dir are shared by
// all of them, so a test that adds one there must have it removed again or spoil the tests after
// it.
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
    void pngKindsAreDrawnInTheirColours_data();
    void pngKindsAreDrawnInTheirColours();
    void aDesktopEntryShowsItsOwnIcon();
    void hostileIconsNeverHoldTheWindow_data();
    void hostileIconsNeverHoldTheWindow();
    void hugeThemeIsLookedUpAside();
    void svgIconIsSharpAndGrowsWithTheButton();
    void followTheIconTheme();
    void followSubfoldersAndMissingFolders();
    void closingWhileReadingIsPrompt();

private:
    // Takes a relative path only; QTemporaryDir gives an empty string for an absolute one.
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    void entry(const QString &id, const QString &exec, const QString &iconFile);
    // An invalid colour, QColor(), asks for a button with no icon at all.
    bool iconIs(int slot, const QColor &colour) const;

    // Holds the red and blue pictures and their entries for the whole run. The board and the list
    // below exist only between init() and cleanup().
    QTemporaryDir m_dir;
    std::unique_ptr<LaunchBoard> m_board;
    std::unique_ptr<SlotList> m_launches;
};

void TestLaunchIcons::entry(const QString &id, const QString &exec, const QString &iconFile)
{
    // Icon= gets an absolute path, so these entries depend on no icon theme. The id serves both as
    // the file name and as the displayed name.
    put(path(QStringLiteral("applications/") + id),
        "[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + "\nExec=" + exec.toUtf8() +
            "\nIcon=" + path(iconFile).toUtf8() + '\n');
}

bool TestLaunchIcons::iconIs(int slot, const QColor &colour) const
{
    // One pixel well inside the picture is enough, since the pictures tested this way are of one
    // flat colour. The null check comes first: an icon that is missing must fail for a valid
    // colour.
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
    // The entry's %U and the --x of a launch string differ on purpose: both launches of redprog,
    // with and without an argument, are expected to find this entry by its program.
    entry(QStringLiteral("red.desktop"), QStringLiteral("/opt/red/redprog %U"),
          QStringLiteral("red.png"));
    entry(QStringLiteral("blue.desktop"), QStringLiteral("/opt/blue/blueprog"),
          QStringLiteral("blue.png"));
}

void TestLaunchIcons::init()
{
    m_board = std::make_unique<LaunchBoard>();
    m_launches = std::make_unique<SlotList>();
    // Slots 1 to 5: a program with an argument, one that no entry names, a quoted path, an empty
    // string, and the first program again without its argument. The tests that keep this list rely
    // on that order.
    m_launches->append(QStringList{"/opt/red/redprog --x", "/opt/none/noneprog",
                                   "\"/opt/blue/blueprog\"", "", "/opt/red/redprog"});
}

void TestLaunchIcons::cleanup()
{
    m_board.reset();
    m_launches.reset();
    // Left by followTheApplicationsFolder(), in the shared folder. Removed here rather than there,
    // it also goes when that test fails halfway, and slot 2 has no icon again for the next one.
    // For the other tests there is nothing to remove, and the result is ignored.
    QFile::remove(path(QStringLiteral("applications/none.desktop")));
}

void TestLaunchIcons::shownAfterTheFirstPaint()
{
    // No start() here, unlike in the other tests: showing the board must be enough to set off the
    // look-up.
    LaunchIcons icons(m_board.get(), m_launches.get(), {path(QStringLiteral("applications"))});
    QSignalSpy updated(&icons, &LaunchIcons::updated);
    // Nothing is looked up before the board is on the screen.
    QTest::qWait(0);
    QVERIFY(!icons.isCurrent());
    QVERIFY(m_board->button(1)->icon().isNull());

    m_board->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_board.get()));
    // The signal ends the wait, and the icons are checked at once without polling, so they have to
    // be on the buttons by the time updated() is emitted.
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
    // The checks below are made once, without waiting, so isCurrent() may be true only when the
    // icons already fit the shortened list. remove() counts from 0 and slots from 1: the blue
    // entry goes from slot 3 to 2, the last red one from 5 to 4, and slot 5 is left empty.
    QTRY_VERIFY(icons.isCurrent());
    QVERIFY(iconIs(1, QColor()));
    QVERIFY(iconIs(2, Qt::blue));
    QVERIFY(iconIs(4, Qt::red));
    QVERIFY(iconIs(5, QColor()));

    QVERIFY(m_launches->append(QStringLiteral("/opt/blue/blueprog --y")));
    QTRY_VERIFY(iconIs(5, Qt::blue));
    m_launches->removeAll();
    // Slot 2 is the one to watch, as it showed blue until now; slot 1 had no icon even before.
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
    // Waits for the icon itself: just after the file is written, isCurrent() can still be true
    // from the earlier look-up.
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
    // The launches from init() would otherwise fill the first slots.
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
    // Text and pixels without an icon have to be taken before LaunchIcons exists; they are what
    // the iconed button is measured against.
    const QString shownAlone = withIcon->shownText();
    const QImage alone = image(*withIcon);

    LaunchIcons icons(m_board.get(), m_launches.get(), {path(QStringLiteral("applications"))});
    icons.start();
    QTRY_VERIFY(icons.isCurrent());
    const QImage painted = image(*withIcon);
    const QRect all = painted.rect();

    // The icon's pixels are on the button, and the caption beside it still is.
    QVERIFY(pixelsOf(alone, Qt::red, all) == 0);
    // 144 of the icon's 256 pixels at ratio 1, which leaves room for edges that come out in a
    // blended shade.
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
    // The icon must be outside this area, because pure red would count as ink: its qGray is 255 *
    // 11 / 32 = 87, below 100. Three pixels are left out at the other edges as well, for the
    // frame. With a width of 100 and the icon ending at 20, columns 23 to 96 are searched.
    const QRect right(iconArea.right() + 3, 3, painted.width() - iconArea.right() - 6,
                      painted.height() - 6);
    QVERIFY2(inked(painted, right) > 20, qPrintable(QString::number(inked(painted, right))));
    // The caption loses at most what the icon's width holds, and what it shows is its start.
    const QString shown = withIcon->shownText();
    // An ellipsis counts as a character here. If all 11 of "Text Editor" were shown before, at
    // least 7 must be now.
    QVERIFY2(shown.size() >= shownAlone.size() - 4, qPrintable(shown));
    // The ellipsis is not part of the caption, so it is cut off before comparing: "Text Ed…" is
    // checked as "Text Ed". A caption shown whole is compared as it is.
    QVERIFY(caption.startsWith(QStringView(shown).chopped(shown.endsWith(u'…') ? 1 : 0)));
    // Screen readers still hear the caption alone.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(withIcon);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), caption);
    // Shortening affects only what is painted; the button's text stays whole.
    QCOMPARE(withIcon->text(), caption);
}

void TestLaunchIcons::pngKindsAreDrawnInTheirColours_data()
{
    QTest::addColumn<QImage>("picture");
    // The bit depth and colour type of its PNG header.
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QColor>("colour");
    const QColor blue(0x30, 0x70, 0xc0);
    const QColor grey(0x80, 0x80, 0x80);
    // Larger than drawn, as drawn, smaller.
    for (const int side : {48, 16, 8}) {
        const QByteArray size = ", " + QByteArray::number(side) + " pixels";
        // A flat colour, as image tools write it: two colours of palette in one bit.
        QImage mono(side, side, QImage::Format_Mono);
        // Index 0 is the blue one here but index 1 in the 8-bit picture below, so reading the
        // palette wrongly shows up as white or black in at least one of them.
        mono.setColorTable({blue.rgb(), qRgb(255, 255, 255)});
        mono.fill(0);
        QTest::newRow("1-bit palette" + size) << mono << QByteArray("\x01\x03", 2) << blue;
        QImage indexed(side, side, QImage::Format_Indexed8);
        indexed.setColorTable({qRgb(255, 255, 255), blue.rgb(), qRgb(0, 0, 0)});
        indexed.fill(1);
        QTest::newRow("8-bit palette" + size) << indexed << QByteArray("\x08\x03", 2) << blue;
        QImage rgb(side, side, QImage::Format_RGB32);
        rgb.fill(blue);
        QTest::newRow("RGB" + size) << rgb << QByteArray("\x08\x02", 2) << blue;
        QImage greyscale(side, side, QImage::Format_Grayscale8);
        greyscale.fill(grey);
        // The kind is given its length because its second byte is zero and would end a plain
        // string.
        QTest::newRow("grey" + size) << greyscale << QByteArray("\x08\x00", 2) << grey;
    }
}

void TestLaunchIcons::pngKindsAreDrawnInTheirColours()
{
    QFETCH(QImage, picture);
    QFETCH(QByteArray, kind);
    QFETCH(QColor, colour);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("icon.png"));
    QVERIFY(picture.save(file));
    // Bit depth and colour type follow the eight bytes of signature and the header's length,
    // type, width and height.
    QCOMPARE(contents(file).mid(24, 2), kind);
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("applications"))));
    put(dir.filePath(QStringLiteral("applications/kind.desktop")),
        "[Desktop Entry]\nType=Application\nName=Kind\nExec=/opt/kind/kindprog\nIcon=" +
            file.toUtf8() + '\n');
    m_launches->removeAll();
    m_launches->append(QStringLiteral("/opt/kind/kindprog"));
    m_board->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_board.get()));

    LaunchIcons icons(m_board.get(), m_launches.get(),
                      {dir.filePath(QStringLiteral("applications"))});
    icons.start();
    QTRY_VERIFY(icons.isCurrent());
    QVERIFY(!m_board->button(1)->icon().isNull());
    const QImage painted = image(*m_board->button(1));
    // The icon's whole square in its colour, however many pixels the screen gives it.
    const int side = qRound(16 * m_board->devicePixelRatioF());
    const int drawn = pixelsOf(painted, colour, painted.rect());
    QVERIFY2(drawn >= side * side,
             qPrintable(QStringLiteral("%1 pixels of %2, black %3")
                            .arg(drawn)
                            .arg(colour.name())
                            .arg(pixelsOf(painted, Qt::black, painted.rect()))));
}

// A name without a leading slash is looked up in the theme, one with it becomes a path in the
// test's folder. The contents "fifo" are never written: they tell the test to make a pipe there.
void TestLaunchIcons::hostileIconsNeverHoldTheWindow_data()
{
    // icon: the file each of slots 2 to 9 names, in the user's icon theme or by its path.
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("FIFO in the theme") << "pipe-app" << QByteArray("fifo");
    QTest::newRow("FIFO by its path") << "/pipe.png" << QByteArray("fifo");
    // 5600 × 5600 is 31,360,000 pixels, about 120 MiB at four bytes each, from a small file.
    QTest::newRow("5600 pixels square") << "/large.png" << largePng(5600);
    QTest::newRow("large in the theme") << "large-app" << largePng(5600);
    QTest::newRow("svgz of 256 MiB") << "/bomb.svgz" << svgzBomb(256);
}

void TestLaunchIcons::hostileIconsNeverHoldTheWindow()
{
    QFETCH(QString, icon);
    QFETCH(QByteArray, contents);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString apps = dir.filePath(QStringLiteral("applications"));
    const QString theme = dir.filePath(QStringLiteral("icons/hicolor"));
    QVERIFY(QDir().mkpath(apps));
    QVERIFY(QDir().mkpath(theme + QStringLiteral("/16x16/apps")));
    put(theme + QStringLiteral("/index.theme"),
        "[Icon "
        "Theme]\nName=Hicolor\nDirectories=16x16/apps\n\n[16x16/apps]\nSize=16\nType=Fixed\n");
    // These settings hold for the whole process. Every test that uses a theme sets all three
    // before it makes its LaunchIcons, so neither the desktop's own theme nor an earlier test's
    // decides what is found.
    QIcon::setThemeSearchPaths({dir.filePath(QStringLiteral("icons"))});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    QIcon::setFallbackSearchPaths({});

    const bool named = !icon.startsWith(u'/');
    const QString file =
        named ? theme + QStringLiteral("/16x16/apps/") + icon + QStringLiteral(".png")
              : dir.path() + icon;
    // Opening a pipe to read blocks until someone opens it to write, which nobody does here.
    if (contents == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    else
        put(file, contents);
    QStringList launches{QStringLiteral("/opt/red/redprog")};
    put(apps + QStringLiteral("/red.desktop"),
        "[Desktop Entry]\nType=Application\nName=Red\nExec=/opt/red/redprog\nIcon=" +
            path(QStringLiteral("red.png")).toUtf8() + '\n');
    // Eight programs, each with a copy of the picture of its own.
    for (int i = 2; i <= 9; ++i) {
        QString value = named ? icon : file;
        // Separate files keep one reading from serving all eight slots. Slot 2 uses the original,
        // slot 3 large-app3 in the theme or large.png3 by path. A pipe is not copied, since
        // copying would itself block on opening it; all eight entries name the same one.
        if (i > 2 && contents != "fifo") {
            value = named ? icon + QString::number(i) : file + QString::number(i);
            QVERIFY(QFile::copy(file, named ? theme + QStringLiteral("/16x16/apps/") + value +
                                                  QStringLiteral(".png")
                                            : value));
        }
        const QByteArray program = "/opt/hostile/prog" + QByteArray::number(i);
        put(apps + QStringLiteral("/prog%1.desktop").arg(i),
            "[Desktop Entry]\nType=Application\nName=H\nExec=" + program +
                "\nIcon=" + value.toUtf8() + '\n');
        launches.append(QString::fromUtf8(program));
    }
    m_launches->removeAll();
    m_launches->append(launches);

    // The peak so far includes building the hostile files, so it is reset first. A failed reset is
    // accepted only where mib() is negative, and there the bound at the end is not checked either.
    QVERIFY(PeakMemory::reset() || PeakMemory::mib() < 0);
    const qint64 before = PeakMemory::mib();
    {
        // A QTRY timeout cannot end a wait inside a blocked paint or read on this thread, hence
        // the watchdog. It is declared before icons and so outlives it, which puts closing under
        // the same limit.
        const Watchdog watchdog(60, "the window showing hostile icons");
        m_board->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_board.get()));
        LaunchIcons icons(m_board.get(), m_launches.get(), {apps});
        icons.start();
        QTRY_VERIFY_WITH_TIMEOUT(icons.isCurrent(), 30000);
        // The paint, which waited for the pipe for good.
        m_board->grab();
        // One ordinary icon among the hostile ones must still arrive; the other slots stay without
        // any.
        QVERIFY(iconIs(1, Qt::red));
        for (int slot = 2; slot <= 9; ++slot)
            QVERIFY2(iconIs(slot, QColor()), qPrintable(QString::number(slot)));
    }
    // Not even one of the pictures decoded whole, nor the drawing inflated. The sanitizer's
    // shadow and quarantine add a few hundred MiB; eight whole pictures would still pass 1 GiB.
#if defined(__SANITIZE_ADDRESS__)
    constexpr qint64 BoundMiB = 700;
#else
    constexpr qint64 BoundMiB = 200;
#endif
    if (before >= 0)
        QVERIFY2(PeakMemory::mib() < BoundMiB, qPrintable(QString::number(PeakMemory::mib())));
    // The theme's folder is deleted with dir, so the process must not go on searching it.
    QIcon::setThemeSearchPaths({});
}

void TestLaunchIcons::hugeThemeIsLookedUpAside()
{
    // The user's hicolor lists 20000 folders and inherits a theme that inherits it back; none
    // of the 88 programs' icons is there.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString apps = dir.filePath(QStringLiteral("applications"));
    QVERIFY(QDir().mkpath(apps));
    QByteArray index = "[Icon Theme]\nName=Hicolor\nInherits=loop\nDirectories=";
    QByteArray groups;
    // Builds the list "d0,d1,d2" and so on, and the group each folder needs in the index. The
    // groups are kept apart because they must follow the complete Directories line.
    for (int i = 0; i < 20000; ++i) {
        const QByteArray folder = "d" + QByteArray::number(i);
        index += (i ? "," : "") + folder;
        groups += "\n[" + folder + "]\nSize=16\nType=Fixed\n";
        // Every tenth is there too.
        if (i % 10 == 0)
            QVERIFY(QDir().mkpath(
                dir.filePath(QStringLiteral("icons/hicolor/") + QLatin1String(folder))));
    }
    put(dir.filePath(QStringLiteral("icons/hicolor/index.theme")), index + '\n' + groups);
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("icons/loop"))));
    // Closes the circle: a look-up that follows parents without noting where it has been would
    // never end.
    put(dir.filePath(QStringLiteral("icons/loop/index.theme")),
        "[Icon Theme]\nName=Loop\nInherits=hicolor\nDirectories=\n");
    QIcon::setThemeSearchPaths({dir.filePath(QStringLiteral("icons"))});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    QIcon::setFallbackSearchPaths({});
    QStringList launches;
    for (int i = 1; i <= 88; ++i) {
        const QByteArray program = "/opt/missing/prog" + QByteArray::number(i);
        put(apps + QStringLiteral("/prog%1.desktop").arg(i),
            "[Desktop Entry]\nType=Application\nName=M\nExec=" + program + "\nIcon=missing-" +
                QByteArray::number(i) + '\n');
        launches.append(QString::fromUtf8(program));
    }
    m_launches->removeAll();
    m_launches->append(launches);

    m_board->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_board.get()));
    // Longer than the 100 seconds allowed below, so a look-up that is merely slow fails as an
    // ordinary check.
    const Watchdog watchdog(120, "looking up icons in a huge theme");
    LaunchIcons icons(m_board.get(), m_launches.get(), {apps});
    // The event loop turns all along: no gap of seconds between two turns.
    QElapsedTimer sinceLast;
    qint64 longest = 0;
    // Ticks on the window's own thread. While that thread is busy no tick is handled, so a block
    // of 4 seconds appears as one gap of about 4000 ms.
    QTimer beat;
    beat.setInterval(20);
    connect(&beat, &QTimer::timeout, this,
            [&] { longest = std::max(longest, sinceLast.restart()); });
    // Has to run before the first tick, as restart() gives no usable time on a timer never
    // started.
    sinceLast.start();
    beat.start();
    icons.start();
    QTRY_VERIFY_WITH_TIMEOUT(icons.isCurrent(), 100000);
    // The gap since the last tick is still open when the wait ends, and counts too.
    longest = std::max(longest, sinceLast.elapsed());
    QVERIFY2(longest < 3000, qPrintable(QString::number(longest)));
    QVERIFY(iconIs(1, QColor()));
    QIcon::setThemeSearchPaths({});
}

void TestLaunchIcons::svgIconIsSharpAndGrowsWithTheButton()
{
    // Most application icons of a desktop are drawings; this theme has nothing else.
    QVERIFY2(QImageReader::supportedImageFormats().contains("svg"),
             "Qt's SVG image plugin is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString apps = dir.filePath(QStringLiteral("applications"));
    const QString theme = dir.filePath(QStringLiteral("icons/drawn"));
    QVERIFY(QDir().mkpath(apps));
    QVERIFY(QDir().mkpath(theme + QStringLiteral("/scalable/apps")));
    // The single folder covers sizes from 8 to 512, so the same drawing answers for every size the
    // button grows to.
    put(theme + QStringLiteral("/index.theme"),
        "[Icon Theme]\nName=Drawn\nDirectories=scalable/apps\n\n[scalable/apps]\nSize=16\n"
        "MinSize=8\nMaxSize=512\nType=Scalable\n");
    put(theme + QStringLiteral("/scalable/apps/lined.svg"), LinedSvg);
    put(apps + QStringLiteral("/lined.desktop"),
        "[Desktop Entry]\nType=Application\nName=Lined\nExec=/opt/lined/lined\nIcon=lined\n");
    QIcon::setThemeSearchPaths({dir.filePath(QStringLiteral("icons"))});
    QIcon::setThemeName(QStringLiteral("drawn"));
    QIcon::setFallbackSearchPaths({});
    m_launches->removeAll();
    m_launches->append(QStringList{QStringLiteral("/opt/lined/lined")});

    // The buttons grow with the board as they do in the window.
    Layout::Proportional::install(m_board.get());
    m_board->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_board.get()));
    LaunchIcons icons(m_board.get(), m_launches.get(), {apps});
    icons.start();
    QTRY_VERIFY(icons.isCurrent());
    auto *button = qobject_cast<LaunchButton *>(m_board->button(1));
    const qreal ratio = button->devicePixelRatioF();
    const auto line = [button] { return button->fontMetrics().height(); };
    // The icon is drawn for the screen's pixels, and painted as it was drawn: as many pixels
    // on the button as it has.
    const auto drawnAt = [&](int side) {
        // Two things must agree: the icon holds a single picture of exactly the button's pixels,
        // and the red on the button measures the same. A picture drawn at another size and scaled
        // while painting fails the first. At side 16 and ratio 1.5 both are 24 × 24.
        const QList<QSize> sizes = button->icon().availableSizes();
        const QSize pixels = QSize(side, side) * ratio;
        const QRect painted = areaOf(image(*button), Qt::red);
        if (sizes != QList<QSize>{pixels} || painted.size() != pixels) {
            qWarning() << "side" << side << "ratio" << ratio << "drawn" << sizes << "painted"
                       << painted;
            return false;
        }
        return true;
    };

    // At the size the window is designed at.
    const int opened = button->iconSize().width();
    QCOMPARE(opened, 16);
    QVERIFY(drawnAt(opened));
    {
        // Each line exactly where its pixels are, not smeared over its neighbours.
        const QImage painted = image(*button);
        const QRect icon = areaOf(painted, Qt::red);
        // Any row would do, as the lines run the full height.
        const int y = icon.center().y();
        QList<int> black;
        QList<int> blue;
        for (int x = icon.left(); x <= icon.right(); ++x) {
            const QColor colour = painted.pixelColor(x, y);
            // Turns a pixel column back into a unit of the drawing: at ratio 1.5 column 15 is unit
            // 10. Below ratio 2 the blue line covers less than a pixel and blends with the red, so
            // only in unit 10 is a mixed colour let through.
            const int unit = int((x - icon.left()) / ratio);
            if (colour == QColor(Qt::black))
                black.append(x - icon.left());
            else if (colour == QColor(Qt::blue))
                blue.append(x - icon.left());
            else if (unit != 10 || ratio >= 2)
                QVERIFY2(
                    colour == QColor(Qt::red),
                    qPrintable(QStringLiteral("%1: %2").arg(x - icon.left()).arg(colour.name())));
        }
        // The columns the black line must fill and no others: 4 at ratio 1, 8 and 9 at ratio 2.
        QList<int> oneUnit;
        for (int x = qRound(4 * ratio); x < qRound(5 * ratio); ++x)
            oneUnit.append(x);
        QCOMPARE(black, oneUnit);
        // At ratio 2 the half unit is one whole pixel, column 20. Below that no column is purely
        // blue, so there is nothing to compare.
        if (ratio >= 2)
            QCOMPARE(blue, QList<int>{qRound(10 * ratio)});
    }

    // A taller window: larger icons, up to twice the caption's line, drawn afresh for it.
    const QSize original = m_board->size();
    m_board->resize(original.width(), original.height() + 11 * 4);
    // isCurrent() alone could still be true from before the resize, so the new size is awaited as
    // well.
    QTRY_VERIFY(icons.isCurrent() && button->iconSize().width() != opened);
    const int grown = button->iconSize().width();
    QVERIFY2(grown > opened && grown < 2 * line(), qPrintable(QString::number(grown)));
    QVERIFY(drawnAt(grown));
    // Far more room than needed, to reach the upper limit: with a caption line of 17 the icon
    // stops at 34.
    m_board->resize(original.width() * 2, original.height() * 4);
    QTRY_VERIFY(icons.isCurrent() && button->iconSize().width() != grown);
    QCOMPARE(button->iconSize().width(), 2 * line());
    QVERIFY(drawnAt(2 * line()));
    // All buttons share one icon size, even those without an icon.
    for (int slot = 2; slot <= LaunchBoard::SlotCount; ++slot)
        QCOMPARE(m_board->button(slot)->iconSize(), button->iconSize());
    // Shrinking has to redraw the icon too, not scale the large picture down.
    m_board->resize(original);
    QTRY_VERIFY(icons.isCurrent() && button->iconSize().width() == opened);
    QVERIFY(drawnAt(opened));
    QIcon::setThemeSearchPaths({});
}

void TestLaunchIcons::followTheIconTheme()
{
    // Two themes with an icon of the same name, each in its own colour.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString apps = dir.filePath(QStringLiteral("applications"));
    QVERIFY(QDir().mkpath(apps));
    // The icon has the same name in both themes, so its colour alone tells which theme it came
    // from.
    for (const auto &[name, colour] : {std::pair{"first", Qt::red}, {"second", Qt::blue}}) {
        const QString theme = dir.filePath(QStringLiteral("icons/") + QLatin1String(name));
        QVERIFY(QDir().mkpath(theme + QStringLiteral("/16x16/apps")));
        put(theme + QStringLiteral("/index.theme"),
            "[Icon Theme]\nName=T\nDirectories=16x16/apps\n\n[16x16/apps]\nSize=16\n"
            "Type=Fixed\n");
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(colour);
        QVERIFY(picture.save(theme + QStringLiteral("/16x16/apps/themed.png")));
    }
    put(apps + QStringLiteral("/themed.desktop"),
        "[Desktop Entry]\nType=Application\nName=T\nExec=/opt/themed/themed\nIcon=themed\n");
    QIcon::setThemeSearchPaths({dir.filePath(QStringLiteral("icons"))});
    QIcon::setThemeName(QStringLiteral("first"));
    QIcon::setFallbackSearchPaths({});
    m_launches->removeAll();
    m_launches->append(QStringList{QStringLiteral("/opt/themed/themed")});

    m_board->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_board.get()));
    LaunchIcons icons(m_board.get(), m_launches.get(), {apps});
    icons.start();
    QTRY_VERIFY(icons.isCurrent());
    QVERIFY(iconIs(1, Qt::red));

    // The user picks another theme; the desktop tells the window, as Qt passes it on.
    QIcon::setThemeName(QStringLiteral("second"));
    QEvent change(QEvent::ThemeChange);
    // windowHandle() is null until the widget has a native window, so the board must have been
    // shown. sendEvent() delivers at once and does not take the event over, which is why it may
    // live on the stack.
    QCoreApplication::sendEvent(m_board->windowHandle(), &change);
    QTRY_VERIFY(icons.isCurrent() && iconIs(1, Qt::blue));
    QIcon::setThemeSearchPaths({});
}

void TestLaunchIcons::followSubfoldersAndMissingFolders()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString apps = dir.filePath(QStringLiteral("applications"));
    const QString missing = dir.filePath(QStringLiteral("later/share/applications"));
    QVERIFY(QDir().mkpath(apps + QStringLiteral("/wine/Programs")));
    // Of the second folder not even the parents later and share exist yet. Only this test's
    // folders are searched, so redprog has no icon at first although the shared folder has an
    // entry for it.
    LaunchIcons icons(m_board.get(), m_launches.get(), {apps, missing});
    icons.start();
    QTRY_VERIFY(icons.isCurrent());
    QVERIFY(iconIs(2, QColor()));
    QVERIFY(iconIs(1, QColor()));

    // Installed into a subfolder that was there: as Wine installs programs.
    put(apps + QStringLiteral("/wine/Programs/none.desktop"),
        "[Desktop Entry]\nType=Application\nName=N\nExec=/opt/none/noneprog\nIcon=" +
            path(QStringLiteral("blue.png")).toUtf8() + '\n');
    // The icon is polled, since nothing here tells when the new file is noticed; 10 seconds
    // replace QTRY_VERIFY's usual 5.
    QTRY_VERIFY_WITH_TIMEOUT(iconIs(2, Qt::blue), 10000);

    // Into a folder that did not exist when the window opened.
    QVERIFY(QDir().mkpath(missing));
    put(missing + QStringLiteral("/red.desktop"),
        "[Desktop Entry]\nType=Application\nName=R\nExec=/opt/red/redprog\nIcon=" +
            path(QStringLiteral("red.png")).toUtf8() + '\n');
    QTRY_VERIFY_WITH_TIMEOUT(iconIs(1, Qt::red), 10000);
}

void TestLaunchIcons::closingWhileReadingIsPrompt()
{
    // A link to the root makes the read go through every file of the machine.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString apps = dir.filePath(QStringLiteral("applications"));
    QVERIFY(QDir().mkpath(apps));
    QVERIFY(QFile::link(QStringLiteral("/"), apps + QStringLiteral("/everything")));
    // On the heap, so that it can be destroyed in the middle of the read while the board and list
    // are still there.
    auto icons = std::make_unique<LaunchIcons>(m_board.get(), m_launches.get(), QStringList{apps});
    icons->start();
    QTest::qWait(300);
    // Proves that the read is still going on; had it finished, the prompt close below would show
    // nothing.
    QVERIFY(!icons->isCurrent());
    const Watchdog watchdog(5, "closing while the applications are read");
    // The destructor must break the read off: waiting for it to end would take far longer than the
    // watchdog's 5 seconds.
    icons.reset();
}

// Supplies main() with a QApplication, which widgets need. The class is declared in a source file
// rather than a header, so its moc output is included after it.
QTEST_MAIN(TestLaunchIcons)
#include "tst_launchicons.moc"
