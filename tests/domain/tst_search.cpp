#include "domain/guide/FamilyTrees.h"
#include "domain/search/SearchIndex.h"

#include <QTest>

using Search::Group;

namespace {

const Family &family(const char *name)
{
    return *Search::familyByName(QString::fromLatin1(name));
}

// A small register and phone book beside the whole guide with the default codes.
Search::SearchIndex sampleIndex()
{
    Search::SearchIndex index;
    index.setCodes(defaultFeatureCodes());
    const QList<RegisterEntry> extensions{
        {1, QStringLiteral("101"), QStringLiteral("משה כהן"), QStringLiteral("הנהלה")},
        {2, QStringLiteral("102"), QStringLiteral("Dana Levi"), QStringLiteral("מכירות")},
        {3, QStringLiteral("205"), QStringLiteral("רינה שְׁלוֹמִי"), QStringLiteral("כספים")},
        {4, QStringLiteral("301"), QStringLiteral("הדר"), QStringLiteral("מחסן")},
        {5, QStringLiteral("302"), QStringLiteral("דר"), QStringLiteral("מחסן")},
    };
    const QList<RegisterEntry> lines{{7, QStringLiteral("031234567"), QStringLiteral("קו ראשי"), QString()}};
    PhoneBookEntry david;
    david.id = 11;
    david.fields = {
        QStringLiteral("דוד לוי"),     QStringLiteral("03-1234567"),        QString(),
        QStringLiteral("רחוב הרצל 5"), QStringLiteral("david@example.com"), QStringLiteral("ספק מחשבים")};
    PhoneBookEntry cloud;
    cloud.id = 12;
    cloud.fields = {QStringLiteral("חברת ענן"), QStringLiteral("+972 2 555 0000")};
    index.setEntries(extensions, lines, {david, cloud});
    return index;
}

// What a group shows: topic texts for the guide, names for entries.
QStringList shown(const Search::Results &results, Group group)
{
    QStringList titles;
    for (const Search::Result &result : results.groups[int(group)].results)
        titles << result.title.text;
    return titles;
}

} // namespace

class tst_Search : public QObject {
    Q_OBJECT
private slots:
    // Queries and what they must find (or must not) in one group.
    void queries_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("found");

        const int onShow = int(Group::FamilyOnShow);
        const int ext = int(Group::Extensions);
        const int lines = int(Group::Lines);
        const int book = int(Group::PhoneBook);
        const QString moshe = QStringLiteral("משה כהן");
        const QString speedDial = QStringLiteral("ח.מקוצר - אישי");

        QTest::newRow("niqqud in the query") << QStringLiteral("מֹשֶׁה") << ext << moshe << true;
        QTest::newRow("niqqud in the entry")
            << QStringLiteral("שלומי") << ext << QStringLiteral("רינה שְׁלוֹמִי") << true;
        QTest::newRow("cantillation") << QStringLiteral("מ֑שה") << ext << moshe << true;
        QTest::newRow("final letter typed plain") << QStringLiteral("כהנ") << ext << moshe << true;
        QTest::newRow("abbreviation with a dot") << QStringLiteral("ח.מקוצר") << onShow << speedDial << true;
        QTest::newRow("abbreviation with gershayim") << QStringLiteral("ח\"מ") << onShow << speedDial << true;
        QTest::newRow("abbreviation with a real gershayim")
            << QStringLiteral("ח״מ") << onShow << speedDial << true;
        QTest::newRow("abbreviation with a space")
            << QStringLiteral("ח מקוצר") << onShow << speedDial << true;
        QTest::newRow("words an abbreviation stands for")
            << QStringLiteral("חיוג מקוצר") << onShow << speedDial << true;
        QTest::newRow("prefix taken off") << QStringLiteral("וכשמשה") << ext << moshe << true;
        QTest::newRow("two prefixes taken off") << QStringLiteral("שבהנהלה") << ext << moshe << true;
        QTest::newRow("prefix letters that are the word")
            << QStringLiteral("מכירות") << ext << QStringLiteral("Dana Levi") << true;
        QTest::newRow("latin without case")
            << QStringLiteral("dana") << ext << QStringLiteral("Dana Levi") << true;
        QTest::newRow("latin hyphenated")
            << QStringLiteral("sp-phone") << onShow << QStringLiteral("חניה על קו או שלוחה") << true;
        QTest::newRow("section of the heading")
            << QStringLiteral("פעולות כלליות") << onShow << QStringLiteral("חנית שיחה") << true;
        QTest::newRow("inside a word") << QStringLiteral("הן") << ext << moshe << true;
        QTest::newRow("number with a hyphen")
            << QStringLiteral("03-1234567") << lines << QStringLiteral("קו ראשי") << true;
        QTest::newRow("number run together")
            << QStringLiteral("031234567") << book << QStringLiteral("דוד לוי") << true;
        QTest::newRow("number with the country")
            << QStringLiteral("+972 3 123 4567") << book << QStringLiteral("דוד לוי") << true;
        QTest::newRow("number in brackets")
            << QStringLiteral("(03) 123.4567") << lines << QStringLiteral("קו ראשי") << true;
        QTest::newRow("start of a number")
            << QStringLiteral("0312") << book << QStringLiteral("דוד לוי") << true;
        QTest::newRow("stored with the country, typed with 0")
            << QStringLiteral("02-555") << book << QStringLiteral("חברת ענן") << true;
        QTest::newRow("extension by number") << QStringLiteral("10") << ext << moshe << true;
        QTest::newRow("code with its star")
            << QStringLiteral("*751") << onShow << QStringLiteral("הודעת העדרות") << true;
        QTest::newRow("code by its digits")
            << QStringLiteral("751") << onShow << QStringLiteral("הודעת העדרות") << true;
        QTest::newRow("code typed spaced")
            << QStringLiteral("7 5 1") << onShow << QStringLiteral("הודעת העדרות") << true;
        QTest::newRow("e-mail") << QStringLiteral("example") << book << QStringLiteral("דוד לוי") << true;
        QTest::newRow("address and remark together")
            << QStringLiteral("הרצל מחשבים") << book << QStringLiteral("דוד לוי") << true;

        QTest::newRow("no such word") << QStringLiteral("xyzzy") << ext << QString() << false;
        QTest::newRow("every word must match") << QStringLiteral("משה לוי") << ext << moshe << false;
        QTest::newRow("longer than the word") << QStringLiteral("כהנים") << ext << moshe << false;
        QTest::newRow("prefix taken off leaves no word")
            << QStringLiteral("כהן") << onShow << QStringLiteral("INFO") << false;
        QTest::newRow("prefix taken off, the start of a word")
            << QStringLiteral("לשלומ") << ext << QStringLiteral("רינה שְׁלוֹמִי") << true;
        QTest::newRow("number is not found inside")
            << QStringLiteral("1234567") << lines << QStringLiteral("קו ראשי") << false;
        QTest::newRow("other number")
            << QStringLiteral("03-7654321") << book << QStringLiteral("דוד לוי") << false;
        QTest::newRow("one letter: not in a remark")
            << QStringLiteral("ס") << book << QStringLiteral("דוד לוי") << false;
        QTest::newRow("one letter: not in a page line")
            << QStringLiteral("ע") << onShow << QStringLiteral("הודעת העדרות") << false;
        QTest::newRow("one letter: a name")
            << QStringLiteral("ד") << book << QStringLiteral("דוד לוי") << true;
        QTest::newRow("only marks") << QStringLiteral("\"-.") << book << QString() << false;
        QTest::newRow("empty") << QString() << ext << QString() << false;
        QTest::newRow("many abbreviations")
            << QString(QStringLiteral("ח.מקוצר ")).repeated(40) << onShow << speedDial << true;
        QTest::newRow("a pasted page: its first words")
            << QStringLiteral("משה ").repeated(20000) << ext << moshe << true;
    }
    void queries()
    {
        QFETCH(QString, query);
        QFETCH(int, group);
        QFETCH(QString, title);
        QFETCH(bool, found);
        Search::SearchIndex index = sampleIndex();
        const Search::Results results = index.search(query, family("NT"));
        const QStringList titles = shown(results, Group(group));
        if (title.isEmpty())
            QCOMPARE(titles.isEmpty(), !found);
        else
            QVERIFY2(titles.contains(title) == found, qPrintable(titles.join(u'|')));
    }

    // Whole word before the start of a word before inside a word; as typed
    // before with a prefix taken off; the topic's title before its lines.
    void ranking()
    {
        Search::SearchIndex index;
        index.setCodes(defaultFeatureCodes());
        const auto entry = [](EntryId id, const char *name) {
            return RegisterEntry{id, QString::number(100 + id), QString::fromUtf8(name), QString()};
        };
        index.setEntries(
            {entry(1, "אבלוי"), entry(2, "לויטן"), entry(3, "לוי"), entry(4, "הדר"), entry(5, "דר")}, {}, {});
        QCOMPARE(shown(index.search(QStringLiteral("לוי"), family("NT")), Group::Extensions),
                 (QStringList{"לוי", "לויטן", "אבלוי"}));
        QCOMPARE(shown(index.search(QStringLiteral("הדר"), family("NT")), Group::Extensions),
                 (QStringList{"הדר", "דר"}));
        const Search::Results park = index.search(QStringLiteral("חנית"), family("NT"));
        QCOMPARE(shown(park, Group::FamilyOnShow).value(0), QStringLiteral("חנית שיחה"));
    }

    // The family on show has its own group; the others follow, each topic
    // with its family; a page shows the line that matched, with the words marked.
    void groupsAndMarks()
    {
        Search::SearchIndex index = sampleIndex();
        const Search::Results results = index.search(QStringLiteral("*751"), family("DT"));
        const Search::ResultGroup &onShow = results.groups[int(Group::FamilyOnShow)];
        QVERIFY(!onShow.results.isEmpty());
        for (const Search::Result &result : onShow.results)
            QCOMPARE(result.family, &family("DT"));
        for (const Search::Result &result : results.groups[int(Group::OtherFamilies)].results)
            QVERIFY(result.family != &family("DT"));
        const Search::Result &first = onShow.results.front();
        QVERIFY(first.line >= 0);
        QCOMPARE(first.detail.marks.size(), 1);
        const Search::Span mark = first.detail.marks.front();
        QCOMPARE(first.detail.text.mid(mark.start, mark.length), QStringLiteral("*751"));

        // Counts for the rest beyond the shown ones.
        const Search::Results few = index.search(QStringLiteral("שפופרת"), family("NT"), 3);
        QCOMPARE(few.groups[int(Group::FamilyOnShow)].results.size(), 3);
        QVERIFY(few.groups[int(Group::FamilyOnShow)].total > 3);

        const Search::Results number = index.search(QStringLiteral("03 1234567"), family("NT"));
        const Search::Result &line = number.groups[int(Group::Lines)].results.value(0);
        QCOMPARE(line.detail.text, QStringLiteral("031234567"));
        QCOMPARE(line.detail.marks, (QList<Search::Span>{{0, 9}}));
    }

    // Entries added, changed and removed, and new codes, are found by the next search.
    void followsChanges()
    {
        Search::SearchIndex index = sampleIndex();
        const Family &nt = family("NT");
        index.putRegister(RegisterKind::Extensions,
                          {20, QStringLiteral("120"), QStringLiteral("יעל אורן"), {}});
        QCOMPARE(shown(index.search(QStringLiteral("אורן"), nt), Group::Extensions), QStringList{"יעל אורן"});
        index.putRegister(RegisterKind::Extensions,
                          {20, QStringLiteral("120"), QStringLiteral("יעל ברק"), {}});
        QVERIFY(shown(index.search(QStringLiteral("אורן"), nt), Group::Extensions).isEmpty());
        QCOMPARE(shown(index.search(QStringLiteral("ברק"), nt), Group::Extensions), QStringList{"יעל ברק"});
        index.removeRegister(RegisterKind::Extensions, 20);
        QVERIFY(shown(index.search(QStringLiteral("ברק"), nt), Group::Extensions).isEmpty());
        // The same identity in the other register is another entry.
        index.putRegister(RegisterKind::Lines, {1, QStringLiteral("5"), QStringLiteral("קו ברק"), {}});
        QCOMPARE(shown(index.search(QStringLiteral("משה"), nt), Group::Extensions), QStringList{"משה כהן"});

        PhoneBookEntry entry;
        entry.id = 11;
        entry.fields[PhoneBookEntry::Name] = QStringLiteral("דוד לויאן");
        index.putPhoneBook(entry);
        QCOMPARE(shown(index.search(QStringLiteral("לויאן"), nt), Group::PhoneBook),
                 QStringList{"דוד לויאן"});
        QVERIFY(shown(index.search(QStringLiteral("הרצל"), nt), Group::PhoneBook).isEmpty());
        index.removePhoneBook(11);
        QVERIFY(shown(index.search(QStringLiteral("לויאן"), nt), Group::PhoneBook).isEmpty());

        FeatureCodeList codes = defaultFeatureCodes();
        codes[3] = QStringLiteral("*999");
        codes[8] = QStringLiteral("*999");
        index.setCodes(codes);
        QVERIFY(shown(index.search(QStringLiteral("751"), nt), Group::FamilyOnShow).isEmpty());
        QVERIFY(shown(index.search(QStringLiteral("999"), nt), Group::FamilyOnShow).contains("הודעת העדרות"));
    }

    // Forms that share their first characters, in several scripts, and long
    // numbers that share their first digits: read in at once and then one by
    // one and in a batch, each is found whole and by its start, and no other
    // with it.
    void formsSharingTheirStart()
    {
        const QStringList stems{
            QStringLiteral("אבגדהוזחטיכ"), QStringLiteral("abcdefghijkl"), QStringLiteral("ελληνικα"),
            QStringLiteral("привет"),      QStringLiteral("مرحبا"),        QStringLiteral("josé"),
            QStringLiteral("émile"),       QStringLiteral("èric"),         QStringLiteral("漢字")};
        QList<RegisterEntry> entries;
        const auto entry = [&](int stem, int i) {
            const int id = stem * 1000 + i;
            return RegisterEntry{id, QStringLiteral("1234567890123456%1").arg(id, 5, 10, QLatin1Char('0')),
                                 stems[stem] + QString::number(i), QString()};
        };
        for (int stem = 0; stem < stems.size(); ++stem) {
            for (int i = 0; i < 100; ++i)
                entries.append(entry(stem, i));
        }
        Search::SearchIndex index;
        index.setEntries(entries, {}, {});
        const auto check = [&](int count) {
            for (int stem = 0; stem < stems.size(); ++stem) {
                const Search::Results all = index.search(stems[stem], family("NT"));
                QCOMPARE(all.groups[int(Group::Extensions)].total, count);
                const Search::Results byLetter = index.search(stems[stem].left(1), family("NT"));
                QCOMPARE(byLetter.groups[int(Group::Extensions)].total, count);
                for (const int i : {0, 7, 42, count - 1}) {
                    const RegisterEntry wanted = entry(stem, i);
                    const Search::Results byName = index.search(wanted.name, family("NT"));
                    QCOMPARE(shown(byName, Group::Extensions).value(0), wanted.name);
                    const Search::Results byNumber = index.search(wanted.number, family("NT"));
                    QCOMPARE(shown(byNumber, Group::Extensions), QStringList{wanted.name});
                }
                // Ten numbers share all but their last digit.
                const QString start = entry(stem, 10).number.chopped(1);
                QCOMPARE(index.search(start, family("NT")).groups[int(Group::Extensions)].total, 10);
            }
        };
        check(100);
        // A few added one by one (put in their places), then more than a
        // batch before the next search (sorted and merged).
        int count = 100;
        for (const int upTo : {105, 300}) {
            for (int stem = 0; stem < stems.size(); ++stem) {
                for (int i = count; i < upTo; ++i)
                    index.putRegister(RegisterKind::Extensions, entry(stem, i));
            }
            count = upTo;
            check(count);
        }
    }

    // The entries are read in two halves; equal matches still come in the
    // order they were given, one identity given twice is the later entry,
    // and a changed entry is found in whichever half it went to.
    void readInHalves()
    {
        QList<RegisterEntry> extensions;
        for (int i = 1; i <= 300; ++i)
            extensions.append({i, QString::number(1000 + i), QStringLiteral("שלוחה"), QString()});
        extensions.append({5, QStringLiteral("5005"), QStringLiteral("שלוחה חמש"), QString()});
        QList<PhoneBookEntry> book;
        for (int i = 1; i <= 400; ++i) {
            PhoneBookEntry entry;
            entry.id = i;
            entry.fields[PhoneBookEntry::Name] =
                i > 100 && i <= 200 ? QStringLiteral("זהה") : QStringLiteral("אחר");
            book.append(entry);
        }
        Search::SearchIndex index;
        index.setEntries(extensions, {}, book);
        const auto ids = [&](const QString &query, Group group) {
            QList<EntryId> found;
            const Search::Results results = index.search(query, family("NT"));
            for (const Search::Result &result : results.groups[int(group)].results)
                found << result.id;
            return found;
        };
        QList<EntryId> expected;
        for (EntryId id = 101; id <= 150; ++id)
            expected << id;
        QCOMPARE(ids(QStringLiteral("זהה"), Group::PhoneBook), expected);
        QCOMPARE(index.search(QStringLiteral("זהה"), family("NT")).groups[int(Group::PhoneBook)].total, 100);
        QCOMPARE(ids(QStringLiteral("1005"), Group::Extensions), QList<EntryId>());
        QCOMPARE(ids(QStringLiteral("חמש"), Group::Extensions), QList<EntryId>{5});
        QCOMPARE(index.search(QStringLiteral("שלוחה"), family("NT")).groups[int(Group::Extensions)].total,
                 300);

        PhoneBookEntry changed = book[399];
        changed.fields[PhoneBookEntry::Name] = QStringLiteral("זהה");
        index.putPhoneBook(changed);
        QCOMPARE(index.search(QStringLiteral("זהה"), family("NT")).groups[int(Group::PhoneBook)].total, 101);
        QCOMPARE(ids(QStringLiteral("זהה"), Group::PhoneBook), expected);
        index.removePhoneBook(101);
        QCOMPARE(ids(QStringLiteral("זהה"), Group::PhoneBook).value(0), 102);
    }

    // Many removals compact the lists and still find what is left.
    void manyRemovals()
    {
        Search::SearchIndex index;
        QList<RegisterEntry> entries;
        for (int i = 0; i < 3000; ++i)
            entries.append({i, QString::number(1000 + i), QStringLiteral("שם %1").arg(i), QString()});
        index.setEntries(entries, {}, {});
        for (int i = 0; i < 2900; ++i)
            index.removeRegister(RegisterKind::Extensions, i);
        const Search::Results results = index.search(QStringLiteral("שם"), family("NT"));
        QCOMPARE(results.groups[int(Group::Extensions)].total, 100);
        QCOMPARE(shown(index.search(QStringLiteral("3999"), family("NT")), Group::Extensions),
                 QStringList{"שם 2999"});
    }
};

QTEST_GUILESS_MAIN(tst_Search)
#include "tst_search.moc"
