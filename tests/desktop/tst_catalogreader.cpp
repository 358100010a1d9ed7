/*
 * Checks how folders of .desktop files are read into a catalog that gives the desktop ids for a
 * program, and how CatalogReader keeps such a catalog up to date. The reader works while its
 * caller goes on: start() returns, changed() tells of a finished read, and the watched folders
 * lead to further reads. The tests share one temporary folder, each in a subfolder of its own.
 */
#include "catalogreader.h"
#include "testsupport.h"
#include "watchdog.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestCatalogReader : public QObject {
    Q_OBJECT

private slots:
    void appIdsFromTheCatalog();
    void watchesSubfoldersAndAboveMissingOnes();
    void cancelledReadStopsAtOnce();

private:
    QTemporaryDir m_dir;
};

void TestCatalogReader::appIdsFromTheCatalog()
{
    const QString apps = m_dir.filePath(QStringLiteral("ids/applications"));
    QVERIFY(QDir().mkpath(apps + QStringLiteral("/vendor")));
    put(apps + QStringLiteral("/org.example.Viewer.desktop"),
        "[Desktop Entry]\nType=Application\nName=V\nExec=/usr/bin/viewer %U\n");
    put(apps + QStringLiteral("/vendor/tool.desktop"),
        "[Desktop Entry]\nType=Application\nName=T\nExec=env A=1 viewer --tool\n");
    put(apps + QStringLiteral("/other.desktop"),
        "[Desktop Entry]\nType=Application\nName=O\nExec=other\n");
    put(apps + QStringLiteral("/gone.desktop"),
        "[Desktop Entry]\nType=Application\nName=G\nExec=viewer\nHidden=true\n");
    const std::shared_ptr<const Catalog> catalog = Catalog::read({apps});
    // Only the file name of the program counts: /opt/x/viewer finds the entry for /usr/bin/viewer
    // and the one that runs viewer through env. The file vendor/tool.desktop has the id
    // vendor-tool, and the hidden gone.desktop is left out though its Exec fits.
    QCOMPARE(catalog->desktopIdsOf(QStringLiteral("/opt/x/viewer")),
             (QStringList{"org.example.Viewer", "vendor-tool"}));
    QCOMPARE(catalog->desktopIdsOf(QStringLiteral("other")), QStringList{"other"});
    QVERIFY(catalog->desktopIdsOf(QStringLiteral("nothing")).isEmpty());
}

void TestCatalogReader::watchesSubfoldersAndAboveMissingOnes()
{
    const QString apps = m_dir.filePath(QStringLiteral("watch/applications"));
    const QString missing = m_dir.filePath(QStringLiteral("watch/home/share/applications"));
    QVERIFY(QDir().mkpath(apps + QStringLiteral("/wine/Programs")));
    CatalogReader reader({apps, missing});
    QSignalSpy changed(&reader, &CatalogReader::changed);
    reader.start();
    QVERIFY(changed.wait());
    // The missing folder is stood for by its nearest existing ancestor, watch, since neither home
    // nor share is there yet. Compared as sets because the order does not matter.
    QCOMPARE(QSet<QString>(reader.watchedFolders().cbegin(), reader.watchedFolders().cend()),
             (QSet<QString>{apps, apps + QStringLiteral("/wine"),
                            apps + QStringLiteral("/wine/Programs"),
                            m_dir.filePath(QStringLiteral("watch"))}));

    // A folder on the way to the missing one moves the watch down; its files are then read.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("watch/home/share"))));
    QTRY_VERIFY_WITH_TIMEOUT(
        reader.watchedFolders().contains(m_dir.filePath(QStringLiteral("watch/home/share"))),
        10000);
    QVERIFY(QDir().mkpath(missing));
    put(missing + QStringLiteral("/late.desktop"),
        "[Desktop Entry]\nType=Application\nName=L\nExec=late\n");
    QTRY_VERIFY_WITH_TIMEOUT(
        reader.catalog()->desktopIdsOf(QStringLiteral("late")) == QStringList{"late"}, 10000);
    QVERIFY(reader.watchedFolders().contains(missing));
}

void TestCatalogReader::cancelledReadStopsAtOnce()
{
    const QString apps = m_dir.filePath(QStringLiteral("cancel/applications"));
    QVERIFY(QDir().mkpath(apps));
    put(apps + QStringLiteral("/one.desktop"), "[Desktop Entry]\nType=Application\nExec=one\n");
    // Set before the read begins, so not even the one entry may come back; cleared, the same call
    // finds it.
    std::atomic_bool cancelled = true;
    QVERIFY(ApplicationCatalog::read({apps}, &cancelled).isEmpty());
    cancelled = false;
    QCOMPARE(ApplicationCatalog::read({apps}, &cancelled).size(), 1);

    // Through every file of the machine: the reader goes at once all the same.
    QVERIFY(QFile::link(QStringLiteral("/"), apps + QStringLiteral("/everything")));
    auto reader = std::make_unique<CatalogReader>(QStringList{apps});
    reader->start();
    QTest::qWait(300);
    // The reader must still be busy here, or closing it would show nothing about stopping a read.
    QVERIFY(reader->isReading());
    // Made before the reset so that it spans the reader's destructor.
    const Watchdog watchdog(5, "a catalog reader closed while it reads");
    reader.reset();
}

QTEST_GUILESS_MAIN(TestCatalogReader)
#include "tst_catalogreader.moc"
