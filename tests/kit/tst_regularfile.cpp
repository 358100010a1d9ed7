/*
 * Checks that a bounded read returns the first bytes of its source, up to the bound, from a file
 * on disk and from a buffer in memory. Each row gives a content size and a bound, and the same
 * expectation serves both sources.
 */
#include "regularfile.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestRegularFile : public QObject {
    Q_OBJECT

private slots:
    void readAtMost_data();
    void readAtMost();
};

void TestRegularFile::readAtMost_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("max");

    QTest::newRow("empty") << 0 << 100;
    QTest::newRow("smaller than the bound") << 10 << 100;
    QTest::newRow("the bound") << 100 << 100;
    QTest::newRow("past the bound") << 101 << 100;
    QTest::newRow("several pieces, past the bound") << 100000 << 70000;
    QTest::newRow("several pieces, within the bound") << 70000 << 100000;
}

void TestRegularFile::readAtMost()
{
    QFETCH(int, size);
    QFETCH(int, max);
    QByteArray content(size, Qt::Uninitialized);
    // A repeating alphabet rather than one byte value, so that pieces joined in the wrong order or
    // with a gap can show up in the comparison.
    for (int i = 0; i < size; ++i)
        content[i] = char('a' + i % 26);
    QTemporaryDir dir;
    QFile written(dir.filePath("file"));
    QVERIFY(written.open(QIODevice::WriteOnly));
    QCOMPARE(written.write(content), qint64(size));
    written.close();

    QFile file;
    QVERIFY(openRegularFile(file, dir.filePath("file")));
    // The :: picks the free function over this slot of the same name.
    const QByteArray bytes = ::readAtMost(file, max);
    // left() returns everything when the bound is larger: 10 bytes of 10 for a bound of 100, but
    // 100 of 101.
    QCOMPARE(bytes, content.left(max));
    // Room for what was read, not for the bound.
    QVERIFY(bytes.capacity() <= std::max<qsizetype>(2 * bytes.size(), 16384));

    // A device that is not a file: the same.
    QBuffer buffer(&content);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(::readAtMost(buffer, max), content.left(max));
}

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
