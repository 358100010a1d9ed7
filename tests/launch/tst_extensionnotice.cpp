// What the launcher tells of its GNOME Shell extension in each state the shell can report,
// including the two that a test shell cannot be put in: a failed extension and one made for
// other versions of the shell.

#include "extensionnotice.h"

#include <QTest>

class TestExtensionNotice : public QObject {
    Q_OBJECT

private slots:
    void namesTheStateAndOffersOnlyWhatCanWork_data();
    void namesTheStateAndOffersOnlyWhatCanWork();
};

void TestExtensionNotice::namesTheStateAndOffersOnlyWhatCanWork_data()
{
    QTest::addColumn<QVariantMap>("info");
    QTest::addColumn<bool>("installedOnDisk");
    QTest::addColumn<QString>("says");
    QTest::addColumn<bool>("offersEnable");

    const auto state = [](int value, const QString &error = {}) {
        QVariantMap info{{QStringLiteral("state"), value}};
        if (!error.isEmpty())
            info.insert(QStringLiteral("error"), error);
        return info;
    };
    // Enabling cannot make the shell run either of these: a newer launcher is what helps.
    QTest::newRow("ERROR, with the shell's reason")
        << state(3, QStringLiteral("  SyntaxError: unexpected token  ")) << true
        << "It is installed, but GNOME Shell could not run it (its state is ERROR: SyntaxError: "
           "unexpected token): a newer version of the launcher is needed."
        << false;
    QTest::newRow("ERROR") << state(3) << true
                           << "It is installed, but GNOME Shell could not run it (its state is "
                              "ERROR): a newer version of the launcher is needed."
                           << false;
    QTest::newRow("OUT_OF_DATE")
        << state(4) << true
        << "It is installed, but this version of GNOME Shell does not take it (its state is "
           "OUT_OF_DATE): a newer version of the launcher is needed."
        << false;
    QTest::newRow("DISABLED") << state(2) << true
                              << "It is installed but not enabled. Enable it now?" << true;
    QTest::newRow("ENABLED") << state(1) << true
                             << "It is enabled but does not answer; enabling it again may help."
                             << true;
    QTest::newRow("unknown to the shell, installed")
        << QVariantMap() << true
        << "It is installed, but on Wayland GNOME Shell sees a newly installed extension only "
           "after the next log-in. Enable it now, and it takes effect once you have logged out "
           "and in again."
        << true;
    QTest::newRow("not installed") << QVariantMap() << false
                                   << "It is not installed: install the launcher's package, "
                                      "log out and in again, then enable it."
                                   << false;
}

void TestExtensionNotice::namesTheStateAndOffersOnlyWhatCanWork()
{
    QFETCH(QVariantMap, info);
    QFETCH(bool, installedOnDisk);
    QFETCH(QString, says);
    QFETCH(bool, offersEnable);

    const QString uuid = QStringLiteral("placer@example.org");
    const PlacementNotice notice = extensionNotice(uuid, info, installedOnDisk);
    QCOMPARE(notice.text,
             "Programs started here open maximized on GNOME only with the launcher's GNOME Shell "
             "extension \"Pellumo window placer\" (" +
                 uuid + "). " + says);
    QCOMPARE(notice.actionText, offersEnable ? QStringLiteral("Enable") : QString());
    QVERIFY(!notice.action);
    // The command to copy enables it too: no use where enabling cannot help.
    const bool stateless = info.value(QStringLiteral("state")).toInt() < 3;
    QCOMPARE(notice.command, stateless ? "gnome-extensions enable " + uuid : QString());
}

QTEST_GUILESS_MAIN(TestExtensionNotice)
#include "tst_extensionnotice.moc"
