#include "iconloader.h"
#include "programicons.h"
#include "watchdog.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A decoder that the test holds in the middle of a decode for as long as it likes.
struct HeldDecode {
    QSemaphore started;
    QSemaphore held;
    QStringList decoded;
};

IconLoader::Decoder heldDecoder(const std::shared_ptr<HeldDecode> &decode)
{
    return [decode](const QString &iconValue, int pixels, IconThemeLookup &) {
        decode->started.release();
        decode->held.acquire();
        decode->decoded.append(iconValue);
        QImage image(pixels, pixels, QImage::Format_ARGB32);
        image.fill(Qt::red);
        return image;
    };
}

} // namespace

class TestIconLoader : public QObject {
    Q_OBJECT

private slots:
    void loadsOneIconAtATime();
    void closingNeverWaitsForADecode();
};

void TestIconLoader::loadsOneIconAtATime()
{
    auto decode = std::make_shared<HeldDecode>();
    IconLoader loader(heldDecoder(decode));
    QSignalSpy loaded(&loader, &IconLoader::loaded);
    QVERIFY(loader.icon(QStringLiteral("first"), 16).isNull());
    QVERIFY(loader.icon(QStringLiteral("second"), 16).isNull());
    QVERIFY(loader.isLoading(QStringLiteral("second"), 16));
    QVERIFY(decode->started.tryAcquire(1, 10000));
    // The second waits for the first.
    QVERIFY(!decode->started.tryAcquire(1, 200));
    decode->held.release(2);
    QTRY_COMPARE(loaded.count(), 2);
    QCOMPARE(decode->decoded, (QStringList{"first", "second"}));
    QVERIFY(!loader.isLoading());
    const QIcon icon = loader.icon(QStringLiteral("second"), 16);
    QCOMPARE(icon.pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::red));
}

void TestIconLoader::closingNeverWaitsForADecode()
{
    auto decode = std::make_shared<HeldDecode>();
    auto loader = std::make_unique<IconLoader>(heldDecoder(decode));
    loader->icon(QStringLiteral("first"), 16);
    loader->icon(QStringLiteral("second"), 16);
    QVERIFY(decode->started.tryAcquire(1, 10000));
    {
        // An editor closed while a large drawing is decoded for it.
        const Watchdog watchdog(10, "closing the icon loader while it decodes an icon");
        loader.reset();
    }
    // The decode ends by itself; the icon after it is never started, and all that the task
    // held is let go, its picture too. Events handled meanwhile reach no loader.
    decode->held.release();
    QTRY_COMPARE(decode.use_count(), 1);
    QCOMPARE(decode->decoded, QStringList{"first"});
    QTest::qWait(50);
}

QTEST_MAIN(TestIconLoader)
#include "tst_iconloader.moc"
