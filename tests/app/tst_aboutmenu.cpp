/*
 * Triggers three items of a freshly built AboutMenu and checks what comes up: a titled message box
 * with a fixed text for two of them, nothing at all for the third. A modal box holds up trigger()
 * until it is closed, so boxes() checks the record modalBoxAfter() took of it.
 */
#include "aboutmenu.h"

#include "testsupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestAboutMenu : public QObject {
    Q_OBJECT

private slots:
    void boxes_data();
    void boxes();
    void websiteShowsNothing();
};

void TestAboutMenu::boxes_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("text");
    QTest::newRow("Usage") << "ab2"
                           << "Using the Data Input Section, select, Button Name or Program Path, "
                              "and enter data, to edit, delete, etc some functions require that "
                              "you click on the list boxes first, to the right.";
    QTest::newRow("Pellumo") << "ab1"
                             << "Pellumo, Control 88 Application from Zed Aduraradozo, Tech "
                                "Support, help@example.org";
}

void TestAboutMenu::boxes()
{
    QFETCH(QString, item);
    QFETCH(QString, text);
    QWidget window;
    window.show();
    AboutMenu menu("help@example.org", &window);

    const ModalBox box = modalBoxAfter([&] { menu.findChild<QAction *>(item)->trigger(); });
    QVERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("Pellumo Ver. 1.5"));
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QStringList{"OK"});
    QVERIFY(box.applicationModal);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestAboutMenu::websiteShowsNothing()
{
    AboutMenu menu("help@example.org");
    QAction *website = menu.findChild<QAction *>("ab3");
    QCOMPARE(website->text(), QStringLiteral("Website"));
    // If trigger() opened a modal box, it would not return, and this timer would fire in the box's
    // own event loop with the box active; otherwise it fires in the wait below.
    QTimer::singleShot(0, [] { QCOMPARE(QApplication::activeModalWidget(), nullptr); });
    website->trigger();
    QTest::qWait(20);
    // A window that is not modal would get past the check above, so the top-level widgets have to
    // be hidden too.
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY2(!widget->isVisible(), widget->metaObject()->className());
}

QTEST_MAIN(TestAboutMenu)
#include "tst_aboutmenu.moc"
