/*
 * Checks a board of numbered buttons by driving real widgets. The tests build a fresh LaunchBoard,
 * give it captions directly or through a SlotList, and read them back as the stored caption, the
 * button's text or the shortened text it paints. Slots count from 1 while list positions count
 * from 0, so entry 0 captions button 1. Tests that click or paint show the board and wait for its
 * exposure before they go on.
 */
#include "launchboard.h"
#include "launchbutton.h"
#include "slotlist.h"

#include <QAbstractButton>
#include <QImage>
#include <QPushButton>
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

// The captions of a board that no list has touched yet. The same strings are the buttons' object
// names, which everyButtonReportsItsSlot() relies on.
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

// Qt Test runs the private slots as tests. One ending in _data is not a test itself: it supplies
// the rows for the slot whose name it extends, which then runs once per row.
class TestLaunchBoard : public QObject {
    Q_OBJECT

private slots:
    void refreshCaptions_data();
    void refreshCaptions();
    void refreshAfterARemovedNameLeavesTheLastButton();
    void captionsShowAmpersands();
    void everyButtonReportsItsSlot();
    void longCaptionsAreElidedAtTheEnd_data();
    void longCaptionsAreElidedAtTheEnd();
    void paintsTheElidedCaption();
};

void TestLaunchBoard::refreshCaptions_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");

    const QStringList initial = initialCaptions();
    QTest::newRow("no names leave every caption") << QStringList() << initial;
    // sliced(3) drops Command1 to Command3, so the expected list goes on with Command4 at button
    // 4.
    QTest::newRow("3 names caption buttons 1 to 3")
        << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"} + initial.sliced(3);
    // Buttons 1 to 88 take n0 to n87; the 12 names after them have no button and are ignored.
    QTest::newRow("100 names caption all 88") << names("n", 100) << names("n", 88);
    // An empty name counts as a name: button 1 goes blank instead of keeping Command1, and blanks
    // are not trimmed.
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
    // On an empty list this leaves the selection at -1. The last check uses it to show that a
    // refresh does not move the selection.
    list.select(0);
    board.refreshCaptions(list);
    QCOMPARE(captions(board), expected);
    // A second refresh from an unchanged list must change nothing.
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
    // The list now holds b and c, so the refresh writes buttons 1 and 2 only. Button 3 keeps the
    // "c" of the first refresh. The extra parentheses keep the commas in the braces from splitting
    // the macro's arguments.
    QCOMPARE(captions(board).first(4), (QStringList{"b", "c", "c", "Command4"}));
}

void TestLaunchBoard::captionsShowAmpersands()
{
    LaunchBoard board;
    board.setCaption(1, "Tom & Jerry");
    QCOMPARE(board.caption(1), QStringLiteral("Tom & Jerry"));
    // A button takes a single ampersand as the mark of a shortcut key, so its text needs the
    // ampersand doubled to show one.
    QCOMPARE(board.button(1)->text(), QStringLiteral("Tom && Jerry"));
}

void TestLaunchBoard::everyButtonReportsItsSlot()
{
    LaunchBoard board;
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    QSignalSpy spy(&board, &LaunchBoard::slotClicked);
    for (int slot = 1; slot <= LaunchBoard::SlotCount; ++slot) {
        // Found by object name instead of through board.button(), so this also ties the name to
        // the slot number.
        auto *button = board.findChild<QAbstractButton *>(QStringLiteral("Command%1").arg(slot));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        // The spy is never cleared, so its count equals the slot only if each click so far sent
        // exactly one signal.
        QCOMPARE(spy.count(), slot);
        QCOMPARE(spy.last().at(0).toInt(), slot);
    }
}

void TestLaunchBoard::longCaptionsAreElidedAtTheEnd_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("fits");

    QTest::newRow("short") << "Files" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("too wide") << "A button name far too long for its button" << false;
    QTest::newRow("ampersands") << "Tom & Jerry & Friends & Family" << false;
    QTest::newRow("1 MiB") << QString(1 << 20, u'n') << false;
    QTest::newRow("1 MiB of ampersands") << QString(1 << 20, u'&') << false;
}

void TestLaunchBoard::longCaptionsAreElidedAtTheEnd()
{
    QFETCH(QString, caption);
    QFETCH(bool, fits);

    LaunchBoard board;
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    board.setCaption(1, caption);
    auto *button = qobject_cast<LaunchButton *>(board.button(1));
    QVERIFY(button);
    // Shortening concerns only what is shown: the board and the button both keep the whole
    // caption.
    QCOMPARE(board.caption(1), caption);
    QCOMPARE(button->caption(), caption);
    QCOMPARE(button->text(), QString(caption).replace("&", "&&"));

    const QString shown = button->shownText();
    // The limit applies before the ampersands are joined again, so doubled ones count twice here.
    QVERIFY2(shown.size() <= 2002, qPrintable(QString::number(shown.size())));
    QString visible = shown;
    visible.replace("&&", "&");
    if (fits) {
        QCOMPARE(visible, caption);
        return;
    }
    // The ellipsis is one character, so chopped(1) below leaves just the kept part, which must be
    // a prefix of the caption.
    QVERIFY2(visible.endsWith(u'\u2026'), qPrintable(visible));
    // Cut at the end, never at the start.
    QVERIFY2(caption.startsWith(visible.chopped(1)), qPrintable(visible));
    QVERIFY(button->fontMetrics().horizontalAdvance(visible) <= button->width());
}

void TestLaunchBoard::paintsTheElidedCaption()
{
    LaunchBoard board;
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    board.setCaption(1, "A button name far too long for its button");
    auto *button = qobject_cast<LaunchButton *>(board.button(1));

    // A plain button given the elided text must look exactly the same.
    QPushButton plain(button->shownText(), &board);
    // Font and size are matched so that only the drawing of the text could make the two images
    // differ.
    plain.setFont(button->font());
    plain.resize(button->size());
    plain.show();
    const auto image = [](QWidget &widget) {
        return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const QImage painted = image(*button);
    QCOMPARE(painted, image(plain));
    // and unlike the plain button given the whole caption, which is cut on both sides.
    plain.setText(button->text());
    // Without this the equality above would prove little, as it would also hold if shortening made
    // no visible difference.
    QVERIFY(painted != image(plain));
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included here
// too.
QTEST_MAIN(TestLaunchBoard)
#include "tst_launchboard.moc"
