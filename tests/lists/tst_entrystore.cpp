/*
 * Checks EntryStore against plain QStringLists that should hold the same texts. The largest test
 * is table driven: each row names some entries, a stretch to take out and what to put there, and
 * the same replacement is done once with texts and once with another store. The other tests cover
 * single edits, copies, equality and memory use. Contents are read back with checkHolds, which
 * also checks that each entry's Latin-1 flag fits its characters.
 */
#include "entrystore.h"

#include <QTest>

namespace {

QString lots(QChar c, qsizetype n)
{
    return QString(n, c);
}

// Counts from 1, so Button %1 with a count of 2 gives Button 1 and Button 2.
QStringList numbered(const QString &pattern, int count)
{
    QStringList texts;
    for (int i = 1; i <= count; ++i)
        texts.append(pattern.arg(i));
    return texts;
}

// Every entry read back one by one, by its beginning, and as a range.
void checkHolds(const EntryStore &store, const QStringList &expected)
{
    // A failed comparison returns from this function only; the test is marked failed, but its
    // caller goes on.
    QCOMPARE(store.count(), expected.size());
    QCOMPARE(store.isEmpty(), expected.isEmpty());
    for (qsizetype row = 0; row < expected.size(); ++row) {
        QCOMPARE(store.text(row), expected.at(row));
        // A prefix is decoded alone, and is the prefix of the whole.
        for (const qsizetype length : {0, 1, 5, 1000})
            QCOMPARE(store.head(row, length), expected.at(row).left(length));
        // The flag belongs to the single entry, whatever its neighbours hold, and an empty entry
        // counts as Latin-1.
        const bool latin1 = std::all_of(expected.at(row).cbegin(), expected.at(row).cend(),
                                        [](QChar c) { return c.unicode() < 0x100; });
        QCOMPARE(store.isLatin1(row), latin1);
        if (latin1)
            QCOMPARE(QString(store.latin1(row)), expected.at(row));
    }
    QCOMPARE(store.texts(), expected);
    if (expected.size() > 2)
        QCOMPARE(store.texts(1, expected.size() - 2), expected.mid(1, expected.size() - 2));
}

} // namespace

class TestEntryStore : public QObject {
    Q_OBJECT

private slots:
    void keepsEveryEntryThroughAReplace_data();
    void keepsEveryEntryThroughAReplace();
    void singleEntryChanges();
    void copiesStayAsTheyWere();
    void storesOfTheSameEntriesAreEqual();
    void latin1EntriesTakeAByteACharacter();
};

void TestEntryStore::keepsEveryEntryThroughAReplace_data()
{
    QTest::addColumn<QStringList>("initial");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("replacement");

    // Halves of the surrogate pair for one emoji. Alone they are not valid UTF-16, yet the store
    // has to give them back unchanged.
    const QString high = QString(QChar(0xD83D));
    const QString low = QString(QChar(0xDE00));
    // These entries have no characters, so only their count tells them apart from nothing: 3 less
    // 1 plus 2 leaves 4.
    QTest::newRow("empty entries") << QStringList{"", "", ""} << 1 << 1 << QStringList{"", ""};
    QTest::newRow("into an empty store") << QStringList{} << 0 << 0 << QStringList{"a", ""};
    QTest::newRow("non-Latin-1 text")
        << QStringList{QStringLiteral("Grüße"), QStringLiteral("日本語のボタン"), "ascii",
                       QStringLiteral("Ωmega")}
        << 1 << 2
        << QStringList{QStringLiteral("ÿ"), QStringLiteral("€ sign"), QStringLiteral("Ž")};
    QTest::newRow("surrogate pairs")
        << QStringList{QStringLiteral("😀 smile"), "x" + high, low + "y", high + low, low + high}
        << 2 << 1 << QStringList{high, QStringLiteral("𝄞"), low};
    // 1 << 20 is 1048576 characters, so lengths go far past 16 bits, and the replacement takes
    // wide text out while Latin-1 text goes in.
    QTest::newRow("very long entries")
        << QStringList{lots(u'n', 1 << 20), lots(QChar(0x3042), 1 << 20), "short"} << 1 << 1
        << QStringList{lots(u'é', 3 << 20), lots(QChar(0xDBFF), 1 << 19)};
    // Leaves 32767 - 100 + 3 = 32670 entries, with those behind the replaced stretch moved up by
    // 97 rows.
    QTest::newRow("32767 entries, the middle replaced")
        << numbered("Button %1", 32767) << 16000 << 100
        << numbered(QStringLiteral("/usr/bin/prögram-%1 --option välue"), 3);
    QTest::newRow("replace in the middle, growing")
        << QStringList{"one", "two", "three", "four"} << 1 << 2
        << QStringList{"TWO", "THREE", QStringLiteral("ünd"), QStringLiteral("ℵ")};
    QTest::newRow("replace in the middle, shrinking")
        << QStringList{"one", QStringLiteral("twö"), "three", "four", "five"} << 1 << 3
        << QStringList{"2"};
    QTest::newRow("remove in the middle")
        << QStringList{"one", QStringLiteral("двa"), "three"} << 1 << 1 << QStringList{};
    // A count of 0 takes nothing out, so the new entries go in before row 1.
    QTest::newRow("insert in the middle")
        << QStringList{"one", "three"} << 1 << 0 << QStringList{QStringLiteral("два"), ""};
    QTest::newRow("replace everything")
        << QStringList{"one", QStringLiteral("два")} << 0 << 2 << QStringList{"three"};
    QTest::newRow("replace the end") << QStringList{"one", QStringLiteral("два"), "three"} << 2 << 1
                                     << QStringList{QStringLiteral("три"), "four"};
}

void TestEntryStore::keepsEveryEntryThroughAReplace()
{
    QFETCH(QStringList, initial);
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(QStringList, replacement);

    EntryStore store(initial);
    checkHolds(store, initial);

    QStringList expected = initial;
    expected.remove(row, count);
    for (qsizetype i = 0; i < replacement.size(); ++i)
        expected.insert(row + i, replacement.at(i));

    EntryStore byTexts = store;
    byTexts.replace(row, count, replacement);
    checkHolds(byTexts, expected);

    // The same from another store's entries.
    EntryStore byStore = store;
    byStore.replace(row, count, EntryStore(replacement));
    checkHolds(byStore, expected);
    QVERIFY(byStore == byTexts);

    // Taken apart and put together again.
    QCOMPARE(byStore.mid(row, replacement.size()).texts(), replacement);
    EntryStore joined = byStore.mid(0, row);
    joined.append(byStore.mid(row, byStore.count() - row));
    QVERIFY(joined == byStore);

    // Both changes were made on copies, so the first store must be as it was.
    checkHolds(store, initial);
}

void TestEntryStore::singleEntryChanges()
{
    EntryStore store;
    store.append(QString());
    store.append(QStringLiteral("zwei €"));
    store.append(QStringList{"drei", QStringLiteral("vier")});
    checkHolds(store, {"", QStringLiteral("zwei €"), "drei", "vier"});
    store.set(0, QStringLiteral("eins"));
    // The new text has a dash outside Latin-1, so this entry changes its kind while its neighbours
    // keep theirs.
    store.set(2, QStringLiteral("drei – 3"));
    checkHolds(store, {"eins", QStringLiteral("zwei €"), QStringLiteral("drei – 3"), "vier"});
    store.remove(1);
    checkHolds(store, {"eins", QStringLiteral("drei – 3"), "vier"});
    store.remove(0, 2);
    checkHolds(store, {"vier"});
    store.clear();
    checkHolds(store, {});
    store.append(QStringLiteral("again"));
    checkHolds(store, {"again"});
    // A store made into part of itself.
    store.append(store);
    checkHolds(store, {"again", "again"});
    // The source is the store being changed, so its entries must not be lost before they are read:
    // one of two goes and both come in, giving three.
    store.replace(1, 1, store);
    checkHolds(store, {"again", "again", "again"});
}

void TestEntryStore::copiesStayAsTheyWere()
{
    EntryStore store(QStringList{"one", QStringLiteral("два"), "three"});
    const EntryStore copy = store;
    store.set(1, "two");
    store.append("four");
    store.remove(0);
    checkHolds(copy, {"one", QStringLiteral("два"), "three"});
    checkHolds(store, {"two", "three", "four"});
}

void TestEntryStore::storesOfTheSameEntriesAreEqual()
{
    // Built in two steps here and at once below; equality must depend on the entries alone, not on
    // the way they were added.
    EntryStore built;
    built.append(QStringList{"a", QStringLiteral("ö")});
    built.append(QStringLiteral("ж"));
    QVERIFY(built == EntryStore(QStringList{"a", QStringLiteral("ö"), QStringLiteral("ж")}));
    QVERIFY(built != EntryStore(QStringList{"a", QStringLiteral("ö"), QStringLiteral("ж"), ""}));
    QVERIFY(built != EntryStore(QStringList{"a", QStringLiteral("o"), QStringLiteral("ж")}));
    // The same characters split otherwise are other entries.
    QVERIFY(EntryStore(QStringList{"ab", ""}) != EntryStore(QStringList{"a", "b"}));
}

void TestEntryStore::latin1EntriesTakeAByteACharacter()
{
    const QStringList names = numbered("Button %1", 32767);
    // The names come to 382098 characters, so the limit is 382098 + 294903 + 4096 = 681097 bytes.
    // Two bytes a character would take 764196 for the text alone and fail.
    qint64 characters = 0;
    for (const QString &name : names)
        characters += name.size();
    EntryStore store(names);
    store.squeeze();
    // A byte a character, and the end and kind of each entry.
    QVERIFY2(store.memoryUse() <= characters + names.size() * 9 + 4096,
             qPrintable(QString::number(store.memoryUse())));
}

QTEST_GUILESS_MAIN(TestEntryStore)
#include "tst_entrystore.moc"
