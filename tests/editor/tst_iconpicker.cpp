#include "iconpicker.h"
#include "testsupport.h"
#include "watchdog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

QStringList shownNames(const IconPicker &picker)
{
    QStringList names;
    const QAbstractItemModel *model = picker.list()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names.append(model->index(row, 0).data().toString());
    return names;
}

int allNames(const IconPicker &picker)
{
    const auto *shown = qobject_cast<const QSortFilterProxyModel *>(picker.list()->model());
    return shown ? shown->sourceModel()->rowCount() : -1;
}

void picture(const QString &path, const QColor &colour)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    QVERIFY(image.save(path));
}

} // namespace

class TestIconPicker : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void listsTheThemesIconsAndChooses();
    void hostileThemeNeverHoldsTheDialog();
    void closingWhileReadingIsPrompt();

private:
    QString theme(const QString &name) const
    {
        return m_dir.filePath(QStringLiteral("icons/") + name);
    }
    void makeTheme(const QString &name, const QStringList &folders);

    QTemporaryDir m_dir;
};

void TestIconPicker::makeTheme(const QString &name, const QStringList &folders)
{
    QByteArray index = "[Icon Theme]\nName=" + name.toUtf8() +
                       "\nDirectories=" + folders.join(u',').toUtf8() + '\n';
    for (const QString &folder : folders) {
        QVERIFY(QDir().mkpath(theme(name) + u'/' + folder));
        index +=
            "\n[" + folder.toUtf8() + "]\nSize=16\nType=" +
            (folder.startsWith(u"scalable") ? "Scalable\nMinSize=8\nMaxSize=512\n" : "Fixed\n");
    }
    put(theme(name) + QStringLiteral("/index.theme"), index);
}

void TestIconPicker::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The machine's own themes stay out of the lists.
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("home")).toUtf8());
    qputenv("XDG_DATA_DIRS", m_dir.filePath(QStringLiteral("system")).toUtf8());
}

void TestIconPicker::cleanup()
{
    QIcon::setThemeSearchPaths({});
}

void TestIconPicker::listsTheThemesIconsAndChooses()
{
    // The theme's icons, of every kind, and those of hicolor beneath it.
    makeTheme(QStringLiteral("picked"),
              {QStringLiteral("16x16/apps"), QStringLiteral("scalable/apps")});
    makeTheme(QStringLiteral("hicolor"), {QStringLiteral("16x16/apps")});
    picture(theme(QStringLiteral("picked/16x16/apps/alpha.png")), Qt::red);
    picture(theme(QStringLiteral("picked/16x16/apps/beta.png")), Qt::blue);
    put(theme(QStringLiteral("picked/scalable/apps/gamma.svg")),
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"/>");
    put(theme(QStringLiteral("picked/scalable/apps/notes.txt")), "not an icon");
    picture(theme(QStringLiteral("hicolor/16x16/apps/delta.png")), Qt::green);
    QIcon::setThemeSearchPaths({m_dir.filePath(QStringLiteral("icons"))});
    QIcon::setThemeName(QStringLiteral("picked"));

    IconPicker picker(QStringLiteral("beta"));
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QTRY_VERIFY(!picker.isReading());
    QVERIFY(!picker.findChild<QLabel *>(QStringLiteral("iconsReading"))->isVisible());
    QCOMPARE(shownNames(picker), (QStringList{"alpha", "beta", "delta", "gamma"}));
    // The button's icon is the one chosen when the dialog opens.
    QCOMPARE(picker.list()->currentIndex().data().toString(), QStringLiteral("beta"));
    // The icons beside the names come from the files.
    const QModelIndex alpha = picker.list()->model()->index(0, 0);
    QTRY_VERIFY(!alpha.data(Qt::DecorationRole).value<QIcon>().isNull());
    QCOMPARE(alpha.data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage().pixelColor(8, 8),
             QColor(Qt::red));

    QTest::keyClicks(picker.filterBox(), QStringLiteral("GAM"));
    QCOMPARE(shownNames(picker), QStringList{"gamma"});
    picker.list()->setCurrentIndex(picker.list()->model()->index(0, 0));
    QTest::mouseClick(picker.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(picker.chosen(), QStringLiteral("gamma"));
}

void TestIconPicker::hostileThemeNeverHoldsTheDialog()
{
    // An icon whose picture is a pipe that no one writes to, beside a file of the same name
    // that lists it; beneath it, far more files than a theme has, in one folder, with a link
    // back to the theme's top.
    makeTheme(QStringLiteral("hostile"), {QStringLiteral("16x16/apps")});
    const QByteArray pipe =
        QFile::encodeName(theme(QStringLiteral("hostile/16x16/apps/a-pipe.png")));
    QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
    picture(theme(QStringLiteral("hostile/16x16/apps/a-pipe.xpm")), Qt::red);
    makeTheme(QStringLiteral("hicolor"), {QStringLiteral("many")});
    const QString many = theme(QStringLiteral("hicolor/many/"));
    for (int i = 0; i < IconPicker::MaxNames + 5000; ++i) {
        QFile file(many + QStringLiteral("n%1.png").arg(i, 6, 10, QLatin1Char('0')));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::link(theme(QStringLiteral("hicolor")), many + QStringLiteral("up")));
    QIcon::setThemeSearchPaths({m_dir.filePath(QStringLiteral("icons"))});
    QIcon::setThemeName(QStringLiteral("hostile"));

    const Watchdog watchdog(60, "the icon picker on a hostile theme");
    IconPicker picker{QString()};
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    // The dialog answers while the folders are read: what is typed filters what has come.
    QTest::keyClicks(picker.filterBox(), QStringLiteral("a-pi"));
    picker.grab();
    QTRY_VERIFY_WITH_TIMEOUT(!picker.isReading(), 30000);
    QCOMPARE(shownNames(picker), QStringList{"a-pipe"});
    // Its row is painted, which waited for the pipe for good.
    picker.grab();
    QTest::qWait(200);
    picker.grab();
    // No more names than the list holds, the pipe's among them.
    QCOMPARE(allNames(picker), IconPicker::MaxNames);
    picker.filterBox()->clear();
    picker.grab();
}

void TestIconPicker::closingWhileReadingIsPrompt()
{
    // Every file of the machine's /usr is taken for an icon theme's.
    QIcon::setThemeSearchPaths({QStringLiteral("/")});
    QIcon::setThemeName(QStringLiteral("usr"));
    auto picker = std::make_unique<IconPicker>(QString());
    picker->show();
    QVERIFY(picker->isReading());
    QTest::qWait(100);
    const Watchdog watchdog(5, "closing the icon picker while the theme is read");
    picker.reset();
}

QTEST_MAIN(TestIconPicker)
#include "tst_iconpicker.moc"
