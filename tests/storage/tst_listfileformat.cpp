/*
 * Checks the format of list files in both directions: bytes to entries with parse() and
 * FieldReader, entries to bytes with field() and encode(). The reading tests use hand-written
 * bytes, including forms that encode() does not write, such as lone CRs and Windows-1252 text. The
 * writing tests settle when an entry needs quotes. The round trips join the two sides: what
 * encode() writes must parse back to the same list, except that a line break inside an entry comes
 * back as a blank.
 */
#include "listfileformat.h"

#include <QRandomGenerator>
#include <QTest>

using namespace ListFileFormat;

// Qt Test runs a function once for each row its _data partner adds, and QFETCH picks the columns
// by name, so the names and types in both must agree.
class TestListFileFormat : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void field_data();
    void field();
    void encodeWritesCrLfAfterEveryLine();
    void decodeFallsBackToWindows1252();
    void encodingIsDecidedPerField_data();
    void encodingIsDecidedPerField();
    void lineBreaksNeverSplitAnEntry_data();
    void lineBreaksNeverSplitAnEntry();
    void roundTrip_data();
    void roundTrip();
    void roundTripGenerated();
};

void TestListFileFormat::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("zero-length file") << QByteArray() << QStringList();
    QTest::newRow("CR LF lines") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("LF lines") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("last line without end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("empty lines skipped")
        << QByteArray("a\r\n\r\n\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("comma splits, blanks after it go")
        << QByteArray("left, right\r\n") << QStringList{"left", "right"};
    QTest::newRow("empty pieces skipped") << QByteArray("a,,b,\r\n,\r\n") << QStringList{"a", "b"};
    QTest::newRow("leading blanks dropped") << QByteArray("   x\r\n") << QStringList{"x"};
    QTest::newRow("blanks and tabs at both ends dropped")
        << QByteArray("\t x \t\r\n") << QStringList{"x"};
    // Only quotes can make an empty or blank entry: the two middle lines give nothing, so Other
    // becomes the second entry, not the fourth.
    QTest::newRow("name, empty, one blank, name")
        << QByteArray("Name\r\n\r\n \r\nOther\r\n") << QStringList{"Name", "Other"};
    QTest::newRow("quoted comma stays") << QByteArray("\"a, b\"\r\n") << QStringList{"a, b"};
    QTest::newRow("quoted empty and blank accepted")
        << QByteArray("\"\"\r\n\" \"\r\n") << QStringList{"", " "};
    QTest::newRow("doubled quote is one")
        << QByteArray("\"say \"\"hi\"\"\"\r\n") << QStringList{"say \"hi\""};
    QTest::newRow("blanks before a quoted field") << QByteArray("  \"x\"\r\n") << QStringList{"x"};
    // What follows the closing quote is dropped only up to the next comma, so b is still read as
    // an entry.
    QTest::newRow("text after the closing quote dropped")
        << QByteArray("\"a\" junk,b\r\n") << QStringList{"a", "b"};
    // A quote opens a quoted field only as its first character after any blanks; later ones are
    // kept as they are and need no doubling.
    QTest::newRow("quote inside an unquoted field is plain")
        << QByteArray("say \"hi\"\r\n") << QStringList{"say \"hi\""};
    // A missing closing quote costs one line at most: the comma stays in the entry, but the next
    // line is read as usual.
    QTest::newRow("open quote ends at the line end")
        << QByteArray("\"open, still\r\nnext\r\n") << QStringList{"open, still", "next"};
    QTest::newRow("backslashes are plain") << QByteArray("C:\\windows\\system32\\calc.exe\r\n")
                                           << QStringList{"C:\\windows\\system32\\calc.exe"};
    QTest::newRow("UTF-8") << QByteArray("Caf\xc3\xa9 \xe2\x82\xac\r\n") << QStringList{"Café €"};
    QTest::newRow("byte-order mark skipped")
        << QByteArray("\xef\xbb\xbfx\r\ny\r\n") << QStringList{"x", "y"};
    QTest::newRow("Windows-1252") << QByteArray("Caf\xe9 \x80\r\n") << QStringList{"Café €"};
}

void TestListFileFormat::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, entries);
    // The qualified name is needed, since inside this class a bare parse would be the test slot.
    QCOMPARE(ListFileFormat::parse(bytes), entries);
    // Counting what a full list leaves out follows the same grammar.
    QCOMPARE(FieldReader(withoutByteOrderMark(bytes)).countRest(), entries.size());
}

// Quotes are written only where reading would otherwise lose or split something: an empty entry, a
// blank or tab at either end, a comma, a leading quote or a leading byte-order mark.
void TestListFileFormat::field_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("line");

    QTest::newRow("plain") << "Notepad"
                           << "Notepad";
    QTest::newRow("inner blank and quote") << "say \"hi\" now"
                                           << "say \"hi\" now";
    QTest::newRow("empty") << ""
                           << "\"\"";
    QTest::newRow("one blank") << " "
                               << "\" \"";
    QTest::newRow("leading blank") << " x"
                                   << "\" x\"";
    QTest::newRow("trailing tab") << "x\t"
                                  << "\"x\t\"";
    QTest::newRow("comma") << "a,b"
                           << "\"a,b\"";
    // Each inner quote is doubled and one pair goes around the whole, so the entry's leading quote
    // becomes three in a row.
    QTest::newRow("leading quote") << "\"q\" r"
                                   << "\"\"\"q\"\" r\"";
    // Unquoted, as the first entry of a file, this character would be taken for the file's own
    // byte-order mark and skipped.
    QTest::newRow("leading byte-order mark")
        << QStringLiteral("\uFEFFx") << QStringLiteral("\"\uFEFFx\"");
}

void TestListFileFormat::field()
{
    QFETCH(QString, entry);
    QFETCH(QString, line);
    QCOMPARE(ListFileFormat::field(entry), line);
}

void TestListFileFormat::encodeWritesCrLfAfterEveryLine()
{
    // No entries give no bytes at all, not a lone line end.
    QCOMPARE(encode({}), QByteArray());
    // The empty entry is written as a pair of quotes because a bare empty line is skipped when
    // read.
    QCOMPARE(encode({"a", "", "Café"}), QByteArray("a\r\n\"\"\r\nCaf\xc3\xa9\r\n"));
}

void TestListFileFormat::decodeFallsBackToWindows1252()
{
    // The five bytes that 1252 leaves unassigned survive as the controls of the same value.
    QCOMPARE(ListFileFormat::parse("\x81\x8d\x8f\x90\x9d"),
             QStringList{"\u0081\u008d\u008f\u0090\u009d"});
    // All 128 bytes from 0x80 to 0xFF in one field. They hold no comma, quote or line end, and
    // cannot be UTF-8, which never starts with 0x80. Each byte gives one character, hence one
    // entry of length 128.
    QByteArray high;
    for (int b = 0x80; b < 0x100; ++b)
        high += char(b);
    const QStringList entries = ListFileFormat::parse(high);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().size(), 128);
    QVERIFY(!entries.first().contains(QChar::ReplacementCharacter));
}

void TestListFileFormat::encodingIsDecidedPerField_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("entries");

    // An old list in Windows-1252 that gained entries in UTF-8 later: each keeps its meaning.
    QTest::newRow("UTF-8 line, then 1252 line")
        << QByteArray("caf\xc3\xa9\r\n\x93q\x94\r\n") << QStringList{"café", "“q”"};
    QTest::newRow("1252 line, then UTF-8 line")
        << QByteArray("caf\xe9\r\nna\xc3\xafve \xe2\x82\xac\r\n") << QStringList{"café", "naïve €"};
    // The same word stands in both encodings on one line, so a decision made for each line would
    // garble one of the two.
    QTest::newRow("mixed within one line, split by a comma")
        << QByteArray("\xc3\xa9t\xc3\xa9,\xe9t\xe9\r\n") << QStringList{"été", "été"};
    QTest::newRow("quoted 1252 field next to UTF-8")
        << QByteArray("\"a, \x80\"\r\n\xe2\x82\xac\r\n") << QStringList{"a, €", "€"};
    QTest::newRow("byte-order mark, then a 1252 line")
        << QByteArray("\xef\xbb\xbfok\r\nd\xe9j\xe0\r\n") << QStringList{"ok", "déjà"};
}

void TestListFileFormat::encodingIsDecidedPerField()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, entries);
    QCOMPARE(ListFileFormat::parse(bytes), entries);
    // The next save writes every entry as UTF-8, and it reads back the same.
    QCOMPARE(ListFileFormat::parse(encode(entries)), entries);
}

void TestListFileFormat::lineBreaksNeverSplitAnEntry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("LF inside") << "a\nb"
                               << "a b";
    // CR LF counts as one break and gives one blank, while the two LFs further down give two.
    QTest::newRow("CR LF inside") << "a\r\nb"
                                  << "a b";
    QTest::newRow("lone CR inside") << "a\rb"
                                    << "a b";
    QTest::newRow("two breaks") << "a\n\nb"
                                << "a  b";
    // The blank that replaces the break is now at the entry's end, so the field must be quoted for
    // it to survive the read.
    QTest::newRow("at the end") << "path\n"
                                << "path ";
    QTest::newRow("at the start") << "\r\nx"
                                  << " x";
    QTest::newRow("only a break") << "\n"
                                  << " ";
}

void TestListFileFormat::lineBreaksNeverSplitAnEntry()
{
    QFETCH(QString, entry);
    QFETCH(QString, readBack);
    // A list that somehow holds a line break still writes one line per entry, so the entries
    // after it keep their slots.
    const QByteArray bytes = encode({entry, "next"});
    QCOMPARE(bytes.count("\r\n"), 2);
    // Two line ends of two bytes each make four; a higher count would mean a stray CR or LF from
    // the entry had reached the file.
    QCOMPARE(bytes.count('\r') + bytes.count('\n'), 4);
    QCOMPARE(ListFileFormat::parse(bytes), (QStringList{readBack, "next"}));
}

void TestListFileFormat::roundTrip_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("none") << QStringList();
    QTest::newRow("plain") << QStringList{"Explorer", "C:\\windows\\explorer.exe"};
    // The repeated empty entries must both come back: neither duplicates nor empties may be
    // dropped, or later entries would move up.
    QTest::newRow("empty and blanks") << QStringList{"", " ", "  ", "\t", "", "x"};
    QTest::newRow("commas") << QStringList{"a,b", ",", ",,", "a, b"};
    QTest::newRow("quotes") << QStringList{"\"",         "\"\"",      "\"a\"",  "a\"",
                                           "say \"hi\"", "\"a,b\" c", "\" x \""};
    QTest::newRow("blanks at the ends") << QStringList{" lead", "trail ", " both ", "\tt"};
    // The first is quoted for its leading quote, the second for its comma, and the third is
    // written plain.
    QTest::newRow("command lines")
        << QStringList{"\"/opt/My App/app\" --x", "sh -c \"echo a, b\"", "/usr/bin/xterm"};
    QTest::newRow("non-ASCII") << QStringList{"Café", "€ 5", "日本", "😀", QStringLiteral("\uFEFF")};
}

void TestListFileFormat::roundTrip()
{
    QFETCH(QStringList, entries);
    QCOMPARE(ListFileFormat::parse(encode(entries)), entries);
}

void TestListFileFormat::roundTripGenerated()
{
    // Lists drawn from the characters that the format treats specially, and a few others.
    const QString alphabet = QStringLiteral(" \t,\"a\\é€\uFEFF") + QStringLiteral("😀");
    // The seed is fixed, so every run draws the same lists and a failure can be repeated.
    QRandomGenerator random(20261215);
    for (int run = 0; run < 2000; ++run) {
        QStringList entries;
        const int count = int(random.bounded(6));
        for (int i = 0; i < count; ++i) {
            QString entry;
            const int length = int(random.bounded(7));
            for (int c = 0; c < length; ++c) {
                // The alphabet has 11 UTF-16 units, the last two being the halves of the emoji.
                // Picks run from 0 to 9: 0 to 8 take a single unit and 9 takes both halves, so no
                // entry holds half a character, which UTF-8 could not carry.
                const int pick = int(random.bounded(alphabet.size() - 1));
                entry += pick == alphabet.size() - 2 ? alphabet.right(2) : QString(alphabet[pick]);
            }
            entries.append(entry);
        }
        const QStringList back = ListFileFormat::parse(encode(entries));
        // Compared by hand so that the message can show both lists whole; the bar that joins the
        // entries is not in the alphabet, so it marks their borders clearly.
        if (back != entries)
            QFAIL(qPrintable(QStringLiteral("lost in a round trip: [%1] came back as [%2]")
                                 .arg(entries.join(u'|'), back.join(u'|'))));
    }
}

QTEST_GUILESS_MAIN(TestListFileFormat)
#include "tst_listfileformat.moc"
