#include "desktopentry.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Compares the launcher's reading of desktop entry files with GLib's, which desktops use to
// start the same entries: a second reader nobody here wrote.
class TestDesktopOracle : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void agreesWithGLib_data();
    void agreesWithGLib();

private:
    QTemporaryDir m_dir;
};

namespace {

// The language the localized names are compared in.
constexpr char Locale[] = "de_DE.UTF-8";

// Where the two readers differ on purpose, by file name and key, and why.
const QHash<QString, QString> &explained()
{
    static const QHash<QString, QString> Table = {
        // A launch string is written once for a button; the desktop's own icon, name and file
        // of the moment are no part of what it starts.
        {QStringLiteral("codes-ick.desktop:words"),
         QStringLiteral("%i, %c and %k are dropped: a launch string names no desktop entry")},
        // GLib keeps the blanks at a value's end; a name shown on a button or an icon's name
        // with them is a slip of the file's editor, and the launcher drops them.
        {QStringLiteral("blanks.desktop:Name"), QStringLiteral("trailing blanks dropped")},
        {QStringLiteral("blanks.desktop:localizedName"), QStringLiteral("trailing blanks dropped")},
        {QStringLiteral("blanks.desktop:Icon"), QStringLiteral("trailing blanks dropped")},
    };
    return Table;
}

QJsonValue text(const QString &value)
{
    return value.isEmpty() ? QJsonValue() : QJsonValue(value);
}

QJsonValue words(const std::optional<QStringList> &list)
{
    return list ? QJsonValue(QJsonArray::fromStringList(*list)) : QJsonValue();
}

// GLib's absent value and an empty one mean the same to a desktop.
QJsonValue normal(const QJsonValue &value)
{
    return value.isString() && value.toString().isEmpty() ? QJsonValue() : value;
}

} // namespace

void TestDesktopOracle::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Entries that take the quoting, escapes and field codes to their corners.
    const QString folder = m_dir.filePath(QStringLiteral("made"));
    QVERIFY(QDir().mkpath(folder));
    const QList<std::pair<const char *, QByteArray>> made = {
        {"quoted.desktop", R"(Exec="/opt/My App/run" --title "say \\"hi\\"" "a\\$b" "c\\\\d" %F)"},
        {"escapes.desktop", "Exec=prog --tab\\targ --sp\\sace\nName=Line\\sbreak\\\\ two"},
        {"inword.desktop", "Exec=prog --startup-script=%f --literal=%% %U"},
        {"codes-ick.desktop", "Exec=prog %i %c %k\nIcon=prog-icon"},
        {"terminal.desktop", "Exec=htop -d 5\nTerminal=true\nPath=/tmp"},
        {"localized.desktop",
         "Exec=prog\nName[de]=Deutsch\nName[de_DE]=Deutschland\nName[fr]=Fran\xc3\xa7"
         "ais"},
        {"env.desktop", "Exec=env LANG=C prog --x"},
        {"blanks.desktop", "Exec=  prog   a  \nIcon = spaced \nName=  padded  "},
    };
    for (const auto &[name, keys] : made) {
        const QByteArray hasName = keys.contains("\nName=") ? "" : "Name=Made\n";
        put(folder + u'/' + QLatin1String(name),
            "[Desktop Entry]\nType=Application\n" + hasName + keys + '\n');
    }
}

void TestDesktopOracle::agreesWithGLib_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("fewest");
    // Every entry the test machine has installed, and some made here.
    QTest::newRow("installed") << QStringLiteral("/usr/share/applications") << 1;
    QTest::newRow("made here") << m_dir.filePath(QStringLiteral("made")) << 8;
}

void TestDesktopOracle::agreesWithGLib()
{
    QFETCH(QString, folder);
    QFETCH(int, fewest);

    QProcess glib;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("LC_ALL"), QLatin1String(Locale));
    glib.setProcessEnvironment(environment);
    // The system's Python, which has the system's GLib bindings.
    glib.start(QStringLiteral("/usr/bin/python3"), {QFINDTESTDATA("glibentries.py"), folder});
    QVERIFY2(glib.waitForStarted(10000),
             "/usr/bin/python3 is missing: install Debian's package python3 (scripts/test "
             "installs what the tests need)");
    QVERIFY(glib.waitForFinished(120000));
    QVERIFY2(glib.exitCode() == 0, glib.readAllStandardError().constData());
    QCOMPARE(glib.exitCode(), 0);
    const QJsonArray entries = QJsonDocument::fromJson(glib.readAllStandardOutput()).array();
    QVERIFY2(entries.size() >= fewest, qPrintable(QString::number(entries.size())));

    QStringList disagreements;
    int compared = 0;
    for (const QJsonValue &value : entries) {
        const QJsonObject theirs = value.toObject();
        const QString path = theirs[QLatin1String("file")].toString();
        if (theirs.contains(QLatin1String("error")))
            continue; // Not a key file GLib can read at all.
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const std::optional<DesktopEntry> entry = parseDesktopEntry(file.readAll());
        if (!entry) {
            disagreements << path + QStringLiteral(": the launcher finds no [Desktop Entry]");
            continue;
        }
        ++compared;
        const QJsonObject ours{
            {QStringLiteral("Name"), text(entry->name)},
            {QStringLiteral("localizedName"), text(entry->nameFor(QLatin1String(Locale)))},
            {QStringLiteral("Icon"), text(entry->icon)},
            {QStringLiteral("Path"), text(entry->path)},
            {QStringLiteral("terminal"), entry->terminal},
            {QStringLiteral("words"),
             entry->exec.isEmpty() ? QJsonValue() : words(execArguments(entry->exec))},
        };
        for (auto key = ours.constBegin(); key != ours.constEnd(); ++key) {
            const QJsonValue glibs = normal(theirs[key.key()]);
            if (glibs == normal(*key) ||
                explained().contains(QFileInfo(path).fileName() + u':' + key.key()))
                continue;
            disagreements
                << QStringLiteral("%1 %2: GLib %3, the launcher %4")
                       .arg(path, key.key(),
                            QString::fromUtf8(
                                QJsonDocument(QJsonArray{glibs}).toJson(QJsonDocument::Compact)),
                            QString::fromUtf8(
                                QJsonDocument(QJsonArray{*key}).toJson(QJsonDocument::Compact)));
        }
    }
    qInfo("%d entries compared", compared);
    QVERIFY2(disagreements.isEmpty(), qPrintable(disagreements.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestDesktopOracle)
#include "tst_desktoporacle.moc"
