// The window as one uses it day to day: closing it without losing edits, any size from the
// smallest to a large screen, and the keyboard.

#include "closeguard.h"
#include "launchboard.h"
#include "launchbutton.h"
#include "launcherwindow.h"
#include "layout.h"
#include "listsframe.h"
#include "slotlist.h"

#include "numberedlists.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

const QByteArray NamesFile = "Files\r\nTerminal\r\n";
const QByteArray LaunchFile = "nautilus\r\nxterm\r\n";

// The answers given to the message boxes that step opens, one after the other; NoButton stands
// for the Escape key. Returns the boxes seen. Whatever is still open after ten seconds is closed.
QList<ModalBox> boxesAfter(const std::function<void()> &step,
                           QList<QMessageBox::StandardButton> answers)
{
    QList<ModalBox> seen;
    answerModals<QMessageBox>(step, [&](QMessageBox *box) {
        if (answers.isEmpty())
            return false;
        seen.append(readModalBox(box));
        const QMessageBox::StandardButton answer = answers.takeFirst();
        if (answer == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(answer)->click();
        return !answers.isEmpty();
    });
    return seen;
}

// The named controls of the window, the frames included.
QList<QWidget *> controls(const QWidget &window)
{
    static const QRegularExpression named(
        QStringLiteral("^(Frame|Command|Label|Text|List|Option)\\d+$"));
    return window.findChildren<QWidget *>(named);
}

// What of a control must not be covered: a label is the ink of its text, anything else its whole
// rectangle. (The designed labels reach one pixel into the box below them.)
QRect visiblePart(const QWidget *control)
{
    QRect rect = control->geometry();
    if (auto *label = qobject_cast<const QLabel *>(control)) {
        // The ink of the text on the line the label sets it on, descenders included.
        const QFontMetrics metrics = label->fontMetrics();
        const QSize line(metrics.horizontalAdvance(label->text()), metrics.height());
        const QRect placed =
            QStyle::alignedRect(Qt::LeftToRight, label->alignment(), line, label->contentsRect());
        rect = metrics.tightBoundingRect(label->text())
                   .translated(placed.left(), placed.top() + metrics.ascent())
                   .translated(label->pos());
    }
    return rect;
}

QString shown(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// The rows of a list that show in its box, whole or in part.
QList<int> shownRows(const SlotList &list)
{
    QList<int> rows;
    for (int row = 0; row < list.count(); ++row) {
        if (list.visualRect(list.model()->index(row, 0)).intersects(list.viewport()->rect()))
            rows.append(row);
    }
    return rows;
}

} // namespace

class TestWindowUse : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void closingAsksAboutUnsavedEdits_data();
    void closingAsksAboutUnsavedEdits();
    void theTitleMarksUnsavedEdits();
    void aCloseDuringAReadAsksFirst();
    void editsDuringAReadAreNotLost();
    void enterInTheQuestionLosesNothing();
    void aLogOutDuringAReadSavesOrStops();
    void layoutAtEachSize_data();
    void layoutAtEachSize();
    void fitsTheScreen();
    void listBoxesShowOneEntry_data();
    void listBoxesShowOneEntry();
    void theSelectedEntryStaysInView_data();
    void theSelectedEntryStaysInView();
    void altAndALetterOpensEachMenu_data();
    void altAndALetterOpensEachMenu();
    void f10ReachesTheMenuBar();
    void enterAndSpaceStartTheFocusedButton_data();
    void enterAndSpaceStartTheFocusedButton();
    void ctrlSSaves();
    void saveShowsItsKeys();
    void lettersTypeIntoTheEntryBox();
    void theGridIsOneTabStop();

private:
    void open(LauncherWindow &window);
    void addName(LauncherWindow &window, const QString &name);
    void dropProgramOn(LauncherWindow &window, int slot, const QString &name);

    std::unique_ptr<QTemporaryDir> m_dir;
    RecordingStarter m_starter;
};

void TestWindowUse::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    put(m_dir->filePath("list1dat.dat"), NamesFile);
    put(m_dir->filePath("list2dat.dat"), LaunchFile);
}

void TestWindowUse::cleanup()
{
    m_starter.started.clear();
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

void TestWindowUse::open(LauncherWindow &window)
{
    window.startup();
    window.showCentred();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

void TestWindowUse::addName(LauncherWindow &window, const QString &name)
{
    auto *entry = window.findChild<QLineEdit *>("Text13");
    entry->setText(name);
    QTest::mouseClick(window.findChild<QPushButton *>("Command89"), Qt::LeftButton);
}

// An edit that a read lets happen meanwhile: a program named name dropped onto a button whose
// entries the read has reached, which replaces them in place.
void TestWindowUse::dropProgramOn(LauncherWindow &window, int slot, const QString &name)
{
    const QString program = m_dir->filePath(name);
    put(program, "#!/bin/sh\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(dropFileOn(window.board()->button(slot), program));
}

void TestWindowUse::closingAsksAboutUnsavedEdits_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QByteArray>("names");

    using Answers = QList<QMessageBox::StandardButton>;
    const QByteArray edited = NamesFile + "Editor\r\n";
    QTest::newRow("no change: closes") << "none" << Answers{} << 0 << true << NamesFile;
    // Content counts, not keystrokes: an entry added and deleted again leaves nothing to lose.
    QTest::newRow("undone by hand: closes") << "undone" << Answers{} << 0 << true << NamesFile;
    QTest::newRow("change, Cancel: stays")
        << "add" << Answers{QMessageBox::Cancel} << 1 << false << NamesFile;
    QTest::newRow("change, Escape: stays")
        << "add" << Answers{QMessageBox::NoButton} << 1 << false << NamesFile;
    QTest::newRow("change, Discard: closes, writes nothing")
        << "add" << Answers{QMessageBox::Discard} << 1 << true << NamesFile;
    QTest::newRow("change, Save: saves, closes")
        << "add" << Answers{QMessageBox::Save} << 1 << true << edited;
    QTest::newRow("change, Save fails: says so, stays")
        << "unwritable" << Answers{QMessageBox::Save, QMessageBox::Ok} << 2 << false << NamesFile;
    QTest::newRow("Data, Load doubles the lists: asks")
        << "load" << Answers{QMessageBox::Cancel} << 1 << false << NamesFile;
    QTest::newRow("Data, Clear then close: nothing to lose")
        << "clear" << Answers{} << 0 << true << QByteArray("<missing>");
}

void TestWindowUse::closingAsksAboutUnsavedEdits()
{
    QFETCH(QString, edit);
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(int, boxes);
    QFETCH(bool, closes);
    QFETCH(QByteArray, names);

    LauncherWindow window(m_dir->path(), &m_starter);
    open(window);
    SlotList *nameList = window.lists()->names();
    if (edit == "add" || edit == "unwritable") {
        addName(window, "Editor");
    } else if (edit == "undone") {
        addName(window, "Editor");
        QTRY_VERIFY(window.isWindowModified());
        nameList->select(2);
        QTest::mouseClick(window.findChild<QPushButton *>("Command90"), Qt::LeftButton);
    } else if (edit == "load") {
        window.findChild<QAction *>("da1")->trigger();
    } else if (edit == "clear") {
        window.findChild<QAction *>("da2")->trigger();
    }
    const QStringList entries = nameList->entries();
    QString failedFolder;
    if (edit == "unwritable") {
        // The list folder is replaced by a plain file, so no list file can be written.
        failedFolder = m_dir->path();
        QVERIFY(QDir(failedFolder).removeRecursively());
        put(failedFolder, "plain");
    }

    const QList<ModalBox> seen = boxesAfter([&] { window.close(); }, answers);
    QCOMPARE(seen.size(), boxes);
    if (boxes > 0) {
        QCOMPARE(seen[0].text,
                 QStringLiteral("Save the changes to the button lists before closing?"));
        QCOMPARE(seen[0].icon, QMessageBox::Question);
        QCOMPARE(seen[0].buttons.size(), 3);
    }
    if (boxes > 1) {
        QCOMPARE(seen[1].icon, QMessageBox::Warning);
        QVERIFY2(seen[1].text.contains("could not be saved"), qPrintable(seen[1].text));
    }
    QCOMPARE(window.isVisible(), !closes);
    // Edits stay in the window when it stays open.
    QCOMPARE(nameList->entries(), entries);
    if (!failedFolder.isEmpty()) {
        QCOMPARE(contents(failedFolder), QByteArray("plain"));
        return;
    }
    QCOMPARE(contents(m_dir->filePath("list1dat.dat")), names);
    if (names != "<missing>")
        QCOMPARE(contents(m_dir->filePath("list2dat.dat")), LaunchFile);
    // Nothing else was written: no temporary or backup file is left.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), names == "<missing>" ? 0 : 2);
}

void TestWindowUse::theTitleMarksUnsavedEdits()
{
    LauncherWindow window(m_dir->path(), &m_starter);
    open(window);
    QCOMPARE(window.windowTitle(), QStringLiteral("Pellumo    "));
    QVERIFY(!window.isWindowModified());

    addName(window, "Editor");
    QTRY_VERIFY(window.isWindowModified());
    QVERIFY(window.windowTitle().startsWith(QStringLiteral("Pellumo    ")));
    QVERIFY(window.windowTitle().contains(QStringLiteral("[*]")));

    // Saved: the mark goes, and the title is as it was.
    window.findChild<QAction *>("da3")->trigger();
    QTRY_VERIFY(!window.isWindowModified());
    QCOMPARE(window.windowTitle(), QStringLiteral("Pellumo    "));

    // An entry changed in place (as the button editor does) counts; changed back, it does not.
    SlotList *names = window.lists()->names();
    QVERIFY(names->setEntry(0, QStringLiteral("Nautilus")));
    QTRY_VERIFY(window.isWindowModified());
    QVERIFY(names->setEntry(0, QStringLiteral("Files")));
    QTRY_VERIFY(!window.isWindowModified());

    // Data, Exit saves and closes without a question.
    addName(window, "Clock");
    QTRY_VERIFY(window.isWindowModified());
    QVERIFY(
        boxesAfter([&] { window.findChild<QAction *>("da5")->trigger(); }, {QMessageBox::Cancel})
            .isEmpty());
    QVERIFY(!window.isVisible());
    QCOMPARE(contents(m_dir->filePath("list1dat.dat")), NamesFile + "Editor\r\nClock\r\n");
}

void TestWindowUse::aCloseDuringAReadAsksFirst()
{
    const QByteArray names = numberedListFile("name ", 10000, 0);
    put(m_dir->filePath("list1dat.dat"), names);
    LauncherWindow window(m_dir->path(), &m_starter);
    open(window);
    // The start-up read goes on after the window shows; the edit follows it.
    QTRY_COMPARE(window.lists()->names()->count(), 10000);
    addName(window, "Editor");

    // The user closes while Data, Load reads and answers Save: the read ends, then both lists
    // are saved, with what it appended, and the window closes.
    QTimer::singleShot(0, &window, &QWidget::close);
    const QList<ModalBox> seen =
        boxesAfter([&] { window.findChild<QAction *>("da1")->trigger(); }, {QMessageBox::Save});
    QCOMPARE(seen.size(), 1);
    QTRY_VERIFY(!window.isVisible());
    QCOMPARE(window.lists()->names()->count(), 20001);
    QCOMPARE(contents(m_dir->filePath("list1dat.dat")).count("\r\n"), 20001);
}

void TestWindowUse::editsDuringAReadAreNotLost()
{
    const QByteArray names = numberedListFile("name ", 20000, 0);
    put(m_dir->filePath("list1dat.dat"), names);
    LauncherWindow window(m_dir->path(), &m_starter);
    SlotList *list = window.lists()->names();
    // The user puts a program on a button while the start-up read goes on, then closes before
    // it has ended.
    QList<ModalBox> seen;
    bool titleMarked = false;
    OnceReady during([&] { return list->count() > LaunchBoard::SlotCount; },
                     [&] {
                         dropProgramOn(window, 1, "Editor");
                         QCoreApplication::processEvents();
                         titleMarked = window.isWindowModified();
                         seen = boxesAfter([&] { window.close(); }, {QMessageBox::Cancel});
                     });
    open(window);
    QTRY_VERIFY(during.ran);
    QVERIFY(titleMarked);
    QCOMPARE(seen.size(), 1);
    QVERIFY(window.isVisible());
    QTRY_COMPARE(list->count(), 20000);
    QCOMPARE(list->entry(0), QStringLiteral("Editor"));
    QTRY_VERIFY(window.isWindowModified());
}

void TestWindowUse::enterInTheQuestionLosesNothing()
{
    // 40000 names: the read leaves entries out, which alone is no change to ask about.
    const QByteArray names = numberedListFile("name ", 40000, 0);
    put(m_dir->filePath("list1dat.dat"), names);
    LauncherWindow window(m_dir->path(), &m_starter);
    bool told = false;
    answerModals<QMessageBox>(
        [&] {
            open(window);
            QTRY_VERIFY_WITH_TIMEOUT(told, 30000);
        },
        [&](QMessageBox *box) {
            told = box->icon() == QMessageBox::Warning;
            box->button(QMessageBox::Ok)->click();
            return false;
        });
    QVERIFY(told);
    QCOMPARE(window.lists()->names()->count(), SlotList::MaxEntries);
    QCoreApplication::processEvents();
    QVERIFY(!window.isWindowModified());

    // After an edit Enter answers the question: neither the edit nor the entries left out go.
    window.lists()->launches()->setEntry(0, QStringLiteral("xclock"));
    QTRY_VERIFY(window.isWindowModified());
    bool asked = false;
    answerModals<QMessageBox>([&] { window.close(); },
                              [&](QMessageBox *box) {
                                  asked = true;
                                  QTest::keyClick(box, Qt::Key_Return);
                                  return false;
                              });
    QVERIFY(asked);
    QVERIFY(window.isVisible());
    QCOMPARE(contents(m_dir->filePath("list1dat.dat")), names);
    QCOMPARE(window.lists()->launches()->entry(0), QStringLiteral("xclock"));
    // The mark the title shows, as the README tells it.
    QCOMPARE(window.windowTitle(), QStringLiteral("Pellumo    [*]"));
}

void TestWindowUse::aLogOutDuringAReadSavesOrStops()
{
    const QByteArray names = numberedListFile("name ", 20000, 0);
    put(m_dir->filePath("list1dat.dat"), names);
    LauncherWindow window(m_dir->path(), &m_starter);
    SlotList *list = window.lists()->names();
    // An edit, then a log-out while the start-up read still runs; the user answers Save.
    QList<ModalBox> seen;
    std::optional<bool> logOut;
    OnceReady during([&] { return list->count() > LaunchBoard::SlotCount; },
                     [&] {
                         dropProgramOn(window, 1, "Editor");
                         seen = boxesAfter(
                             [&] { logOut = window.closeGuard()->askBeforeSessionEnds(); },
                             {QMessageBox::Save, QMessageBox::Ok});
                     });
    open(window);
    QTRY_VERIFY(during.ran);
    // Nothing could be saved during the read: the log-out is cancelled, and the user told.
    QCOMPARE(logOut, std::optional<bool>(false));
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[1].icon, QMessageBox::Warning);
    QVERIFY2(seen[1].informativeText.contains("still being read"),
             qPrintable(seen[1].informativeText));
    QTRY_COMPARE(list->count(), 20000);
    QCOMPARE(contents(m_dir->filePath("list1dat.dat")), names);
    QVERIFY(window.isWindowModified());

    // Once the read has ended, the same answer saves, and the session may end.
    seen = boxesAfter([&] { logOut = window.closeGuard()->askBeforeSessionEnds(); },
                      {QMessageBox::Save});
    QCOMPARE(logOut, std::optional<bool>(true));
    QCOMPARE(seen.size(), 1);
    const QByteArray saved = contents(m_dir->filePath("list1dat.dat"));
    QCOMPARE(saved.count("\r\n"), 20000);
    QVERIFY(saved.startsWith("Editor\r\n"));
}

void TestWindowUse::layoutAtEachSize_data()
{
    QTest::addColumn<QString>("size");
    // At the designed size where the screen has room for it, else as large as fits.
    QTest::newRow("as opened") << "opened";
    QTest::newRow("maximized") << "maximized";
    QTest::newRow("minimum") << "minimum";
}

void TestWindowUse::layoutAtEachSize()
{
    QFETCH(QString, size);
    LauncherWindow window(m_dir->path(), &m_starter);
    open(window);
    if (size == "maximized") {
        window.showMaximized();
        QTRY_VERIFY(window.isMaximized());
        // To the pixels that a scale factor's rounding of the frame's edges costs.
        const QSize available = window.screen()->availableGeometry().size();
        QTRY_VERIFY2(qAbs(window.frameGeometry().width() - available.width()) <= 8 &&
                         qAbs(window.frameGeometry().height() - available.height()) <= 8,
                     qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                    .arg(window.frameGeometry().width())
                                    .arg(window.frameGeometry().height())
                                    .arg(available.width())
                                    .arg(available.height())));
    } else if (size == "minimum") {
        window.resize(window.minimumSize());
        QTRY_COMPARE(window.size(), window.minimumSize());
        QVERIFY(window.minimumSize().width() > 0);
    }
    QWidget *client = window.centralWidget();

    const QList<QWidget *> all = controls(window);
    QCOMPARE(all.size(), 3 + 94 + 3 + 3 + 2 + 2);
    for (QWidget *control : all) {
        const QRect inWindow(control->mapTo(&window, QPoint(0, 0)), control->size());
        QVERIFY2(client->geometry().contains(inWindow), qPrintable(control->objectName()));
        QVERIFY2(control->parentWidget()->rect().contains(control->geometry()),
                 qPrintable(control->objectName()));
        QVERIFY2(!control->size().isEmpty(), qPrintable(control->objectName()));
        for (QWidget *other : all) {
            if (other != control && other->parentWidget() == control->parentWidget())
                QVERIFY2(!visiblePart(control).intersects(visiblePart(other)),
                         qPrintable(QStringLiteral("%1 %2 and %3 %4")
                                        .arg(control->objectName(), shown(visiblePart(control)),
                                             other->objectName(), shown(visiblePart(other)))));
        }
    }
    // Inside its frame's outline, clear of its lines and of the caption that interrupts them.
    for (QWidget *control : all) {
        const auto *frame = qobject_cast<const QGroupBox *>(control->parentWidget());
        if (!frame)
            continue;
        const Layout::FrameDrawing drawing =
            Layout::frameDrawing(frame->size(), frame->fontMetrics(), frame->title());
        const QRect inside = drawing.outline.adjusted(1, 1, -1, -1);
        QVERIFY2(inside.contains(visiblePart(control)),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in %6's outline from %7 to %8")
                                .arg(control->objectName())
                                .arg(visiblePart(control).x())
                                .arg(visiblePart(control).y())
                                .arg(visiblePart(control).width())
                                .arg(visiblePart(control).height())
                                .arg(frame->objectName())
                                .arg(inside.top())
                                .arg(inside.bottom())));
        QVERIFY2(!visiblePart(control).intersects(drawing.caption),
                 qPrintable(control->objectName()));
    }
    // The options' circles are whole.
    for (const char *name : {"Option1", "Option2"}) {
        auto *option = window.findChild<QRadioButton *>(name);
        QStyleOptionButton style;
        style.initFrom(option);
        const QRect circle =
            option->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &style, option);
        QVERIFY2(option->rect().contains(circle),
                 qPrintable(QStringLiteral("%1: circle %2,%3 %4x%5 in %6x%7")
                                .arg(QLatin1String(name))
                                .arg(circle.x())
                                .arg(circle.y())
                                .arg(circle.width())
                                .arg(circle.height())
                                .arg(option->width())
                                .arg(option->height())));
    }
    // On a window no larger than designed, the menu bar's titles are no larger than the frames'
    // captions, the largest texts, and shrink with them.
    QVERIFY2(size == "maximized" ||
                 window.menuBar()->fontInfo().pixelSize() <= window.board()->fontInfo().pixelSize(),
             qPrintable(QStringLiteral("menu %1 px, frame caption %2 px")
                            .arg(window.menuBar()->fontInfo().pixelSize())
                            .arg(window.board()->fontInfo().pixelSize())));
    // Every text of the panels shows whole, and a launch caption shows at least its start.
    for (const char *name : {"Command89", "Command90", "Command91", "Command92", "Command93",
                             "Command94", "Label1", "Label15", "Label16"}) {
        auto *control = window.findChild<QWidget *>(name);
        const QString text = control->property("text").toString();
        QVERIFY2(control->fontMetrics().horizontalAdvance(text) < control->width(), name);
        QVERIFY2(control->fontMetrics().height() <= control->height() + 1, name);
    }
    // The options' texts beside their indicators too, where the typeface the design names is
    // substituted by a wider one.
    for (const char *name : {"Option1", "Option2"}) {
        auto *option = window.findChild<QRadioButton *>(name);
        QStyleOptionButton style;
        style.initFrom(option);
        const QRect room =
            option->style()->subElementRect(QStyle::SE_RadioButtonContents, &style, option);
        const qreal needed = QFontMetricsF(option->font()).horizontalAdvance(option->text());
        QVERIFY2(needed <= room.width(), qPrintable(QStringLiteral("%1 needs %2 of %3")
                                                        .arg(QLatin1String(name))
                                                        .arg(needed)
                                                        .arg(room.width())));
    }
    auto *button = qobject_cast<LaunchButton *>(window.board()->button(1));
    QVERIFY(button->shownText().startsWith(QStringLiteral("Fil")));

    const QSize designed(73, 25);
    const QSize design(792, 554);
    // Whether the screen has room for the designed size with the frame and menu bar around it.
    const auto hasRoom = [&] {
        const QSize around = window.frameGeometry().size() - client->size();
        return window.screen()->availableGeometry().size().boundedTo(design + around) ==
               design + around;
    };
    // Once the window manager has framed it, the window refits itself to the real frame.
    if (size == "opened")
        QTRY_COMPARE(client->size() == design, hasRoom());
    const bool room = hasRoom();
    if (size == "opened") {
        QCOMPARE(button->size() == designed, room);
        QCOMPARE(client->size() == design, room);
    } else if (size == "maximized") {
        if (room)
            QVERIFY(button->width() > designed.width() && button->height() > designed.height());
    } else {
        QVERIFY(button->width() < designed.width() && button->height() < designed.height());
    }
}

void TestWindowUse::fitsTheScreen()
{
    LauncherWindow window(m_dir->path(), &m_starter);
    open(window);
    // The window manager frames the window after it is mapped; the window then refits itself.
    QTest::qWait(500);
    const QRect available = window.screen()->availableGeometry();
    QTRY_VERIFY2(available.contains(window.frameGeometry()),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4 on %5x%6")
                                .arg(window.frameGeometry().x())
                                .arg(window.frameGeometry().y())
                                .arg(window.frameGeometry().width())
                                .arg(window.frameGeometry().height())
                                .arg(available.width())
                                .arg(available.height())));
    QVERIFY(window.frameGeometry().top() > window.geometry().top() - 100);
    // The proportions of the design.
    const QSize client = window.centralWidget()->size();
    QVERIFY(qAbs(client.width() * 554.0 / client.height() - 792) < 4);
    qInfo("screen %dx%d, client %dx%d", available.width(), available.height(), client.width(),
          client.height());
}

void TestWindowUse::listBoxesShowOneEntry_data()
{
    QTest::addColumn<QSize>("size");
    // Sizes of the window; an empty one stands for its smallest.
    QTest::newRow("smallest") << QSize();
    QTest::newRow("half as large again") << QSize(1188, 860);
    QTest::newRow("maximized on 1920x1080") << QSize(1920, 1017);
    QTest::newRow("maximized on 2560x1440") << QSize(2560, 1377);
    QTest::newRow("wide and low") << QSize(2560, 640);
    QTest::newRow("narrow and tall") << QSize(900, 1400);
    // Where the two boxes' edges round to heights a pixel apart.
    QTest::newRow("narrowest, a little taller") << QSize(396, 301);
}

void TestWindowUse::listBoxesShowOneEntry()
{
    QFETCH(QSize, size);
    LauncherWindow window(m_dir->path(), &m_starter);
    open(window);
    const QList<SlotList *> lists{window.lists()->names(), window.lists()->launches()};
    for (SlotList *list : lists) {
        list->append(QStringList{"Mail", "Music", "Notes", "Videos"});
        QVERIFY(list->select(2));
        QCOMPARE(shownRows(*list), QList<int>{2});
    }

    const QSize target = size.isEmpty() ? window.minimumSize() : size;
    window.resize(target);
    QTRY_COMPARE(window.size(), target);
    for (SlotList *list : lists) {
        const QString name = list->objectName();
        // The entry shown before is still the one shown, and nothing of its neighbours.
        QVERIFY2(shownRows(*list) == QList<int>{2}, qPrintable(name));
        // It fills the box, and its text has the room of its font.
        const QRect row = list->visualRect(list->model()->index(2, 0));
        QCOMPARE(row.top(), 0);
        QCOMPARE(row.height(), list->viewport()->height());
        QVERIFY2(list->fontMetrics().height() <= row.height(), qPrintable(name));
        // So does every entry selected at this size, below and above.
        for (const int entry : {5, 0, 1}) {
            QVERIFY(list->select(entry));
            QVERIFY2(shownRows(*list) == QList<int>{entry}, qPrintable(name));
        }
    }
    // The two boxes are designed alike and read alike at every size, whatever the rounding of
    // their edges gives each.
    QCOMPARE(lists[0]->font().pointSizeF(), lists[1]->font().pointSizeF());
}

void TestWindowUse::theSelectedEntryStaysInView_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("window made as small as it goes") << "smaller";
    QTest::newRow("window made half as large again") << "larger";
    QTest::newRow("entries read after the selected one") << "read";
}

void TestWindowUse::theSelectedEntryStaysInView()
{
    QFETCH(QString, change);
    LauncherWindow window(m_dir->path(), &m_starter);
    open(window);
    const QList<SlotList *> lists{window.lists()->names(), window.lists()->launches()};
    const QList<QLineEdit *> indexes{window.lists()->namesIndex(), window.lists()->launchesIndex()};
    // Deeper than a view lays out in its first batch of rows.
    const QStringList entries = numberedEntries("Bright Compiler ", 400);
    for (SlotList *list : lists) {
        list->removeAll();
        list->append(entries);
        QVERIFY(list->select(259));
        QTRY_COMPARE(shownRows(*list), QList<int>{259});
    }

    if (change == "smaller") {
        window.resize(window.minimumSize());
        QTRY_COMPARE(window.size(), window.minimumSize());
    } else if (change == "larger") {
        const QSize larger = window.size() * 3 / 2;
        window.resize(larger);
        QTRY_COMPARE(window.size(), larger);
    } else {
        for (SlotList *list : lists)
            list->append(entries);
    }
    for (int i = 0; i < 2; ++i) {
        const QString name = lists[i]->objectName();
        QCOMPARE(indexes[i]->text(), QStringLiteral("260"));
        // Once laid out again, the box shows the entry its index box names.
        QTRY_VERIFY2(shownRows(*lists[i]) == QList<int>{259}, qPrintable(name));
        QVERIFY2(lists[i]->visualRect(lists[i]->model()->index(259, 0)).top() == 0,
                 qPrintable(name));
    }
}

void TestWindowUse::altAndALetterOpensEachMenu_data()
{
    QTest::addColumn<Qt::Key>("letter");
    QTest::addColumn<QString>("menu");
    QTest::newRow("Alt+D") << Qt::Key_D << "da0";
    QTest::newRow("Alt+F") << Qt::Key_F << "dt0";
    QTest::newRow("Alt+P") << Qt::Key_P << "pl0";
    QTest::newRow("Alt+B") << Qt::Key_B << "bu0";
    QTest::newRow("Alt+A") << Qt::Key_A << "ab0";
}

void TestWindowUse::altAndALetterOpensEachMenu()
{
    QFETCH(Qt::Key, letter);
    QFETCH(QString, menu);
    LauncherWindow window(m_dir->path(), &m_starter);
    open(window);
    auto *entry = window.findChild<QLineEdit *>("Text13");
    QCOMPARE(QApplication::focusWidget(), entry);

    QTest::keyClick(entry, letter, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QCOMPARE(QApplication::activePopupWidget()->objectName(), menu);
    QCOMPARE(entry->text(), QString());
    // The menu is usable from the keyboard: Escape closes it.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

void TestWindowUse::f10ReachesTheMenuBar()
{
    LauncherWindow window(m_dir->path(), &m_starter);
    open(window);
    QTest::keyClick(window.findChild<QLineEdit *>("Text13"), Qt::Key_F10);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QCOMPARE(QApplication::activePopupWidget()->objectName(), QStringLiteral("da0"));
    QCOMPARE(window.menuBar()->activeAction()->menu()->title(), QStringLiteral("Data"));
}

void TestWindowUse::enterAndSpaceStartTheFocusedButton_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Enter") << Qt::Key_Return << Qt::KeyboardModifiers();
    QTest::newRow("Enter on the keypad")
        << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Space") << Qt::Key_Space << Qt::KeyboardModifiers();
}

void TestWindowUse::enterAndSpaceStartTheFocusedButton()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    LauncherWindow window(m_dir->path(), &m_starter);
    open(window);
    QAbstractButton *button = window.board()->button(2);
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, key, modifiers);
    QCOMPARE(m_starter.started, QStringList{"xterm"});
    QCOMPARE(window.findChild<QLineEdit *>("Text2")->text(), QStringLiteral("2"));
}

void TestWindowUse::ctrlSSaves()
{
    LauncherWindow window(m_dir->path(), &m_starter);
    open(window);
    addName(window, "Editor");
    auto *entry = window.findChild<QLineEdit *>("Text13");
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(contents(m_dir->filePath("list1dat.dat")), NamesFile + "Editor\r\n");
    QCOMPARE(entry->text(), QString());
    QTRY_VERIFY(!window.isWindowModified());
    // The item itself still shows no shortcut.
    QVERIFY(window.findChild<QAction *>("da3")->shortcut().isEmpty());
}

void TestWindowUse::saveShowsItsKeys()
{
    LauncherWindow window(m_dir->path(), &m_starter);
    open(window);
    QAction *save = window.findChild<QAction *>("da3");
    auto *data = window.findChild<QMenu *>("da0");
    data->popup(window.mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(data));
    const QImage shown = data->grab(data->actionGeometry(save)).toImage();
    data->close();

    // The same item in a menu of its own, with the keys as its own shortcut.
    QMenu reference;
    reference.setFont(data->font());
    QAction *own = reference.addAction(save->text());
    own->setShortcut(QKeySequence::Save);
    reference.popup(window.mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(&reference));
    const QImage expected = reference.grab(reference.actionGeometry(own)).toImage();
    reference.close();

    // The item's text from its left, and the keys from its right, look alike (the rows at its
    // edges belong to its neighbours); the item is as wide as the other items of its menu.
    QCOMPARE(shown.height(), expected.height());
    QVERIFY(shown.width() >= expected.width());
    const int keys = reference.fontMetrics().horizontalAdvance(
                         own->shortcut().toString(QKeySequence::NativeText)) +
                     24;
    const int text = expected.width() - keys;
    const auto part = [](const QImage &image, int left, int width) {
        return image.copy(left, 1, width, image.height() - 2);
    };
    QCOMPARE(part(shown, 0, text), part(expected, 0, text));
    QCOMPARE(part(shown, shown.width() - keys, keys),
             part(expected, expected.width() - keys, keys));
    QVERIFY(save->shortcut().isEmpty());
}

void TestWindowUse::lettersTypeIntoTheEntryBox()
{
    LauncherWindow window(m_dir->path(), &m_starter);
    open(window);
    auto *entry = window.findChild<QLineEdit *>("Text13");
    QTest::keyClicks(entry, "dfpbas DFPBAS");
    QTest::keyClick(entry, Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(entry->text(), QStringLiteral("dfpbas DFPBAS"));
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(contents(m_dir->filePath("list1dat.dat")), NamesFile);
    QVERIFY(m_starter.started.isEmpty());
}

void TestWindowUse::theGridIsOneTabStop()
{
    LauncherWindow window(m_dir->path(), &m_starter);
    open(window);
    const auto isLaunchButton = [&window](QWidget *widget) {
        return widget && widget->parentWidget() == window.board();
    };
    // From the entry box, Tab passes the panel and the lists, then stops once in the grid.
    QStringList order;
    QWidget *focus = nullptr;
    for (int i = 0; i < 40 && !isLaunchButton(focus); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        focus = QApplication::focusWidget();
        order.append(focus->objectName());
    }
    QCOMPARE(order,
             (QStringList{"Command89", "Command90", "Command91", "Command92", "Command93",
                          "Command94", "Option1", "List1", "Text1", "List2", "Text2", "Command1"}));
    QVERIFY(focus->hasFocus());
    // The arrows move inside the grid, and the frame shows where.
    QTest::keyClick(focus, Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), window.board()->button(10));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(!isLaunchButton(QApplication::focusWidget()));
    // Back into the grid: at the button left last.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), window.board()->button(10));
}

QTEST_MAIN(TestWindowUse)
#include "tst_windowuse.moc"
