// The settings' shortcut part as the user drives it: a key typed and set, a taken key refused
// with the key before kept, Remove, and the line with its Copy button where nothing registers.
#include "fakebinder.h"
#include "shortcutsection.h"

#include <QApplication>
#include <QClipboard>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// Q_OBJECT stands in a .cpp file here, so the .moc file included at the end is what supplies the
// class's meta-object code. Qt Test finds the private slots through it and runs them in the order
// declared.
class TestShortcutSection : public QObject {
    Q_OBJECT

private slots:
    void setTakenAndRemoved();
    void lineToCopy();
};

namespace {

// Finds a child at any depth by its object name and its type, so a widget of another type under
// that name counts as missing. A missing part ends the whole run through qFatal, which is why
// callers use the pointer unchecked.
template <typename T> T *part(QWidget *section, const char *name)
{
    T *found = section->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

// Enters one key combination as a user would. The edit is cleared first because it can hold
// several presses in a row, and a second key would otherwise follow the first in one sequence.
void type(QWidget *section, QKeyCombination keys)
{
    auto *edit = part<QKeySequenceEdit>(section, "shortcutKeys");
    edit->clear();
    QTest::keyClick(edit, keys.key(), keys.keyboardModifiers());
}

} // namespace

// The steps build on each other: the refusal needs the key set before it, and Remove needs that
// key to have survived the refusal.
void TestShortcutSection::setTakenAndRemoved()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("shortcut"));
    // Declared before the sections that are given its address, so it is destroyed after them.
    FakeDesktop desktop;
    desktop.taken << QStringLiteral("Ctrl+Alt+T");
    ShortcutSection section(fakeRegistration(file, &desktop));
    section.show();
    QVERIFY(QTest::qWaitForWindowExposed(&section));
    auto *status = part<QLabel>(&section, "shortcutStatus");
    auto *remove = part<QPushButton>(&section, "shortcutRemove");
    QCOMPARE(status->text(), QStringLiteral("No shortcut is set."));
    QVERIFY(!remove->isEnabled());
    // The window is shown by now, so this tells that the line itself is hidden; in a section not
    // yet shown it would hold for any part.
    QVERIFY(!part<QLineEdit>(&section, "shortcutLine")->isVisible());

    type(&section, Qt::CTRL | Qt::ALT | Qt::Key_P);
    QTest::mouseClick(part<QPushButton>(&section, "shortcutSet"), Qt::LeftButton);
    QCOMPARE(status->text(), QStringLiteral("Registered in the fake"));
    QCOMPARE(desktop.entries.values(), QStringList{QStringLiteral("Ctrl+Alt+P pellumo --toggle")});
    QVERIFY(remove->isEnabled());

    type(&section, Qt::CTRL | Qt::ALT | Qt::Key_T);
    QTest::mouseClick(part<QPushButton>(&section, "shortcutSet"), Qt::LeftButton);
    // The text gives the reason first, then the key that is still set, then the same status as
    // before the attempt.
    QCOMPARE(status->text(), QStringLiteral("The key was not set: taken.\nCtrl+Alt+P is still set. "
                                            "Registered in the fake"));
    QCOMPARE(desktop.entries.values(), QStringList{QStringLiteral("Ctrl+Alt+P pellumo --toggle")});

    // A later settings dialog shows the key that is set.
    ShortcutSection later(fakeRegistration(file, &desktop));
    // This section is never shown: its edit is filled from the same file and desktop without a key
    // being typed.
    QCOMPARE(part<QKeySequenceEdit>(&later, "shortcutKeys")->keySequence(),
             QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));

    QTest::mouseClick(remove, Qt::LeftButton);
    QVERIFY(desktop.entries.isEmpty());
    QCOMPARE(status->text(), QStringLiteral("No shortcut is set."));
    QVERIFY(part<QKeySequenceEdit>(&section, "shortcutKeys")->keySequence().isEmpty());
    QVERIFY(!remove->isEnabled());
}

// This registration names its desktop directly instead of using the fake, and the section answers
// Set with a line for the user to add by hand.
void TestShortcutSection::lineToCopy()
{
    QTemporaryDir folder;
    ShortcutSection section(ShortcutRegistration(folder.filePath(QStringLiteral("shortcut")),
                                                 QStringLiteral("sway"),
                                                 QStringLiteral("pellumo --toggle")));
    section.show();
    QVERIFY(QTest::qWaitForWindowExposed(&section));
    type(&section, Qt::META | Qt::Key_Space);
    QTest::mouseClick(part<QPushButton>(&section, "shortcutSet"), Qt::LeftButton);
    auto *line = part<QLineEdit>(&section, "shortcutLine");
    QVERIFY(line->isVisible());
    // The key is spelled the way the line needs it, not as Qt names it: Meta becomes Mod4 and
    // Space becomes space, joined by a plus sign.
    QCOMPARE(line->text(), QStringLiteral("bindsym Mod4+space exec pellumo --toggle"));
    QVERIFY(part<QLabel>(&section, "shortcutStatus")->text().startsWith(QLatin1String("sway")));
    auto *copy = part<QPushButton>(&section, "shortcutCopy");
    QVERIFY(copy->isVisible());
    QTest::mouseClick(copy, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), line->text());
}

QTEST_MAIN(TestShortcutSection)
#include "tst_shortcutsection.moc"
