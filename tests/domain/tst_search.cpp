/*
 * Checks the search layer at two depths: Search::tokenize, numberForms, parseQuery and matchLevel
 * on single words and numbers, and SearchIndex::search on small indexes built for each test. Each
 * test builds its own index through sampleIndex (default guide codes, a few extensions, one line
 * and two phone-book entries) or extensionIndex (extensions only, optionally reversed), so no
 * state passes between tests. Data-driven tests pair a _data slot that fills QTest columns with a
 * slot that fetches them in the same order. Later tests change an index after loading it, through
 * putRegister, removeRegister, putPhoneBook, removePhoneBook, setCodes, searchAhead and
 * takeEntries, and expect the very next search to reflect each change.
 */
#include "domain/guide/FamilyTrees.h"
#include "domain/search/Query.h"
#include "domain/search/SearchIndex.h"
#include "domain/search/Text.h"

#include <QTest>

#include <algorithm>
#include <string_view>

using Search::Group;

namespace {

// Dereferences what Search::familyByName returns for the Latin-1 name; the tests call it only with
// "NT" and "DT", and groupsAndMarks compares the families of results by the address of this
// reference.
const Family &family(const char *name)
{
    return *Search::familyByName(QString::fromLatin1(name));
}

// A small register and phone book beside the whole guide with the default codes.
Search::SearchIndex sampleIndex()
{
    Search::SearchIndex index;
    // The default codes are what the *751, 751 and spaced "7 5 1" rows of queries_data expect to
    // find on the guide's topics.
    index.setCodes(defaultFeatureCodes());
    // The last two names differ only by a leading ה, a prefix letter; the departments give words
    // that find an entry by department, as the "מכירות" row shows.
    const QList<RegisterEntry> extensions{
        {1, QStringLiteral("101"), QStringLiteral("משה כהן"), QStringLiteral("הנהלה")},
        {2, QStringLiteral("102"), QStringLiteral("Dana Levi"), QStringLiteral("מכירות")},
        {3, QStringLiteral("205"), QStringLiteral("רינה שְׁלוֹמִי"), QStringLiteral("כספים")},
        {4, QStringLiteral("301"), QStringLiteral("הדר"), QStringLiteral("מחסן")},
        {5, QStringLiteral("302"), QStringLiteral("דר"), QStringLiteral("מחסן")},
    };
    // The line keeps its number run together, so the hyphen, bracket and dot rows reach it only
    // through the number forms of what is typed.
    const QList<RegisterEntry> lines{{7, QStringLiteral("031234567"), QStringLiteral("קו ראשי"), QString()}};
    PhoneBookEntry david;
    david.id = 11;
    // Fields are set by position: a name, a local number, an empty field, then three texts that
    // the address, e-mail and remark rows of queries_data search.
    david.fields = {
        QStringLiteral("דוד לוי"),     QStringLiteral("03-1234567"),        QString(),
        QStringLiteral("רחוב הרצל 5"), QStringLiteral("david@example.com"), QStringLiteral("ספק מחשבים")};
    PhoneBookEntry cloud;
    cloud.id = 12;
    // Stored with the +972 country code and only two fields filled; the "02-555" row reaches it
    // from a trunk-zero start.
    cloud.fields = {QStringLiteral("חברת ענן"), QStringLiteral("+972 2 555 0000")};
    // The arguments are extensions, lines and phone book, and each feeds its own result group:
    // Extensions, Lines and PhoneBook.
    index.setEntries(extensions, lines, {david, cloud});
    return index;
}

// What a group shows: topic texts for the guide, names for entries.
QStringList shown(const Search::Results &results, Group group)
{
    // Only the displayed title text is kept, so tests compare results by what the user sees, in
    // the order the group holds them.
    QStringList titles;
    for (const Search::Result &result : results.groups[int(group)].results)
        titles << result.title.text;
    return titles;
}

// An index of extensions only, read in the order given or reversed, so that
// an order the results keep can come only from the ranking.
Search::SearchIndex extensionIndex(const QStringList &names, bool reversed)
{
    QList<RegisterEntry> entries;
    // Ids start at 1 and numbers at 500, so the third name gets id 3 and number "502"; no
    // department is set, so only the name and number can match.
    for (qsizetype i = 0; i < names.size(); ++i)
        entries.append({EntryId(i + 1), QString::number(500 + i), names[i], QString()});
    // Reversing after the ids are assigned keeps every id paired with its name and number; only
    // the reading order changes.
    if (reversed)
        std::reverse(entries.begin(), entries.end());
    Search::SearchIndex index;
    index.setEntries(entries, {}, {});
    return index;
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

        // QTest columns hold the group as an int; queries() turns it back into a Group.
        const int onShow = int(Group::FamilyOnShow);
        const int ext = int(Group::Extensions);
        const int lines = int(Group::Lines);
        const int book = int(Group::PhoneBook);
        const QString moshe = QStringLiteral("משה כהן");
        const QString speedDial = QStringLiteral("ח.מקוצר - אישי");

        // The rows up to "address and remark together" must find their title in the given group;
        // each names one folding or matching rule.
        QTest::newRow("niqqud in the query") << QStringLiteral("מֹשֶׁה") << ext << moshe << true;
        QTest::newRow("niqqud in the entry")
            << QStringLiteral("שלומי") << ext << QStringLiteral("רינה שְׁלוֹמִי") << true;
        QTest::newRow("cantillation") << QStringLiteral("מ֑שה") << ext << moshe << true;
        // The typed word ends in an ordinary nun where the stored name has a final one; both fold
        // to the same letter.
        QTest::newRow("final letter typed plain") << QStringLiteral("כהנ") << ext << moshe << true;
        QTest::newRow("abbreviation with a dot") << QStringLiteral("ח.מקוצר") << onShow << speedDial << true;
        QTest::newRow("abbreviation with gershayim") << QStringLiteral("ח\"מ") << onShow << speedDial << true;
        QTest::newRow("abbreviation with a real gershayim")
            << QStringLiteral("ח״מ") << onShow << speedDial << true;
        QTest::newRow("abbreviation with a space")
            << QStringLiteral("ח מקוצר") << onShow << speedDial << true;
        QTest::newRow("words an abbreviation stands for")
            << QStringLiteral("חיוג מקוצר") << onShow << speedDial << true;
        // The typed word carries the prefix letters ו, כ and ש in front of a name, a run the
        // prefixes test also lists.
        QTest::newRow("prefix taken off") << QStringLiteral("וכשמשה") << ext << moshe << true;
        QTest::newRow("two prefixes taken off") << QStringLiteral("שבהנהלה") << ext << moshe << true;
        // The word begins with the prefix letter מ, yet it is found whole in the department of the
        // Latin-named extension.
        QTest::newRow("prefix letters that are the word")
            << QStringLiteral("מכירות") << ext << QStringLiteral("Dana Levi") << true;
        QTest::newRow("latin without case")
            << QStringLiteral("dana") << ext << QStringLiteral("Dana Levi") << true;
        QTest::newRow("latin hyphenated")
            << QStringLiteral("sp-phone") << onShow << QStringLiteral("חניה על קו או שלוחה") << true;
        // Words of a topic's section heading also find the topic, not only the words of its title.
        QTest::newRow("section of the heading")
            << QStringLiteral("פעולות כלליות") << onShow << QStringLiteral("חנית שיחה") << true;
        QTest::newRow("inside a word") << QStringLiteral("הן") << ext << moshe << true;
        QTest::newRow("number with a hyphen")
            << QStringLiteral("03-1234567") << lines << QStringLiteral("קו ראשי") << true;
        QTest::newRow("number run together")
            << QStringLiteral("031234567") << book << QStringLiteral("דוד לוי") << true;
        // +972 with no trunk zero still reaches a book number stored as 03-1234567, through the +
        // form that numberForms gives both.
        QTest::newRow("number with the country")
            << QStringLiteral("+972 3 123 4567") << book << QStringLiteral("דוד לוי") << true;
        QTest::newRow("number in brackets")
            << QStringLiteral("(03) 123.4567") << lines << QStringLiteral("קו ראשי") << true;
        // A number's first digits are enough to find it; the "number is not found inside" row
        // shows that its middle is not.
        QTest::newRow("start of a number")
            << QStringLiteral("0312") << book << QStringLiteral("דוד לוי") << true;
        // Found through the national + form, which numberForms gives both to trunk-zero numbers
        // and to +972 ones, typed here only in part.
        QTest::newRow("stored with the country, typed with 0")
            << QStringLiteral("02-555") << book << QStringLiteral("חברת ענן") << true;
        // "10" is the start of extension 101's number, so it matches as a number start.
        QTest::newRow("extension by number") << QStringLiteral("10") << ext << moshe << true;
        // A feature code is found with its star, by its bare digits and with spaces between the
        // digits, in line with numberForms giving both *751 and 751.
        QTest::newRow("code with its star")
            << QStringLiteral("*751") << onShow << QStringLiteral("הודעת העדרות") << true;
        QTest::newRow("code by its digits")
            << QStringLiteral("751") << onShow << QStringLiteral("הודעת העדרות") << true;
        QTest::newRow("code typed spaced")
            << QStringLiteral("7 5 1") << onShow << QStringLiteral("הודעת העדרות") << true;
        QTest::newRow("e-mail") << QStringLiteral("example") << book << QStringLiteral("דוד לוי") << true;
        QTest::newRow("address and remark together")
            << QStringLiteral("הרצל מחשבים") << book << QStringLiteral("דוד לוי") << true;

        // From here come rows that must not be found, and edge cases: found false expects the
        // title missing, or the group empty when the title is empty.
        QTest::newRow("no such word") << QStringLiteral("xyzzy") << ext << QString() << false;
        // Every typed word must match the same entry, and the second word is not in it.
        QTest::newRow("every word must match") << QStringLiteral("משה לוי") << ext << moshe << false;
        // A typed word longer than the stored one matches nothing, even though the stored word is
        // its start.
        QTest::newRow("longer than the word") << QStringLiteral("כהנים") << ext << moshe << false;
        // Taking כ off leaves two letters, which matchLevels shows may match only a whole word, so
        // the INFO topic must not come back.
        QTest::newRow("prefix taken off leaves no word")
            << QStringLiteral("כהן") << onShow << QStringLiteral("INFO") << false;
        // Taking ל off leaves four letters, more than two, so they may match as the start of a
        // word in the name.
        QTest::newRow("prefix taken off, the start of a word")
            << QStringLiteral("לשלומ") << ext << QStringLiteral("רינה שְׁלוֹמִי") << true;
        // 1234567 starts none of the line's number forms, and numbers are not searched from
        // inside.
        QTest::newRow("number is not found inside")
            << QStringLiteral("1234567") << lines << QStringLiteral("קו ראשי") << false;
        QTest::newRow("other number")
            << QStringLiteral("03-7654321") << book << QStringLiteral("דוד לוי") << false;
        // A single letter is not looked for in a remark or a page line, though it does find a
        // name.
        QTest::newRow("one letter: not in a remark")
            << QStringLiteral("ס") << book << QStringLiteral("דוד לוי") << false;
        QTest::newRow("one letter: not in a page line")
            << QStringLiteral("ע") << onShow << QStringLiteral("הודעת העדרות") << false;
        QTest::newRow("one letter: a name")
            << QStringLiteral("ד") << book << QStringLiteral("דוד לוי") << true;
        // Quotes, hyphen and dot alone leave no word to search, so nothing is found.
        QTest::newRow("only marks") << QStringLiteral("\"-.") << book << QString() << false;
        QTest::newRow("empty") << QString() << ext << QString() << false;
        // Forty copies of the abbreviation in one query must still find the topic.
        QTest::newRow("many abbreviations")
            << QString(QStringLiteral("ח.מקוצר ")).repeated(40) << onShow << speedDial << true;
        // A query of 20000 words must still find the extension, which the row's name takes from
        // its first words.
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
        // Every row searches with the NT family on show.
        const Search::Results results = index.search(query, family("NT"));
        const QStringList titles = shown(results, Group(group));
        // Rows without a title check only whether the group is empty; the others look for one
        // title among possibly several results, and on failure the message lists the titles the
        // group held, joined by |.
        if (title.isEmpty())
            QCOMPARE(titles.isEmpty(), !found);
        else
            QVERIFY2(titles.contains(title) == found, qPrintable(titles.join(u'|')));
    }

    // Each final letter folds to its ordinary form: a name written with it is
    // found typed either way, and typing the final form finds the ordinary
    // one inside a longer word.
    void finalLetters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::newRow("kaf, typed plain") << QStringLiteral("אלי מלך") << QStringLiteral("מלכ");
        QTest::newRow("kaf, inside a word") << QStringLiteral("מלכה לוי") << QStringLiteral("מלך");
        QTest::newRow("mem, typed plain") << QStringLiteral("בית שלום") << QStringLiteral("שלומ");
        QTest::newRow("mem, inside a word") << QStringLiteral("שלומית") << QStringLiteral("שלום");
        QTest::newRow("nun, typed plain") << QStringLiteral("משה כהן") << QStringLiteral("כהנ");
        QTest::newRow("nun, inside a word") << QStringLiteral("כהנא") << QStringLiteral("כהן");
        QTest::newRow("pe, typed plain") << QStringLiteral("יוסף") << QStringLiteral("יוספ");
        QTest::newRow("pe, inside a word") << QStringLiteral("יוספה") << QStringLiteral("יוסף");
        QTest::newRow("tsadi, typed plain") << QStringLiteral("ארץ") << QStringLiteral("ארצ");
        QTest::newRow("tsadi, inside a word") << QStringLiteral("ארצי") << QStringLiteral("ארץ");
    }
    void finalLetters()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        // The second extension must never be found, so the group must hold exactly the one name.
        Search::SearchIndex index = extensionIndex({name, QStringLiteral("אחר")}, false);
        QCOMPARE(shown(index.search(typed, family("NT")), Group::Extensions), QStringList{name});
        // Both forms fold to the same key.
        const QChar last = typed.back();
        // For a "typed plain" row the last letter is ordinary, for an "inside a word" row it is
        // final; either way its key at a word's end must equal that letter's key at a word's
        // start, where it is followed by א.
        QCOMPARE(Search::tokenize(typed).value(0).key.back(),
                 Search::tokenize(QString(last) + u'א').value(0).key.front());
    }

    // Every mark the Hebrew block puts on a letter is left out, and none of
    // them splits the word.
    void marksLeftOut_data()
    {
        // Both bounds are inclusive code points; the rows with one point give first equal to last.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("cantillation") << 0x0591 << 0x05AF;
        QTest::newRow("niqqud and dagesh") << 0x05B0 << 0x05BC;
        QTest::newRow("meteg") << 0x05BD << 0x05BD;
        QTest::newRow("rafe") << 0x05BF << 0x05BF;
        QTest::newRow("shin and sin dots") << 0x05C1 << 0x05C2;
        QTest::newRow("upper and lower dots") << 0x05C4 << 0x05C5;
        QTest::newRow("qamats qatan") << 0x05C7 << 0x05C7;
        QTest::newRow("combining marks of other scripts") << 0x0300 << 0x036F;
    }
    void marksLeftOut()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        // The index holds one extension whose first word is the one each marked query spells, so
        // every mark must leave the search still finding it.
        Search::SearchIndex index = extensionIndex({QStringLiteral("משה כהן")}, false);
        for (int mark = first; mark <= last; ++mark) {
            // Each mark goes right after the first letter, inside the word, so a mark that split
            // the word or stayed in the key would show.
            const QString marked = QStringLiteral("מ") + QChar(mark) + QStringLiteral("שה");
            const QList<Search::Token> tokens = Search::tokenize(marked);
            // The failure message names the code point that failed, in hex.
            QVERIFY2(tokens.size() == 1 && tokens.front().key == QStringLiteral("משה"),
                     qPrintable(QString::number(mark, 16)));
            QVERIFY2(!shown(index.search(marked, family("NT")), Group::Extensions).isEmpty(),
                     qPrintable(QString::number(mark, 16)));
        }
    }

    // Each character that joins the parts of one word (ח"מ, ח.מקוצר, e-mail):
    // left out, and the parts stay one word.
    void joiners_data()
    {
        QTest::addColumn<int>("joiner");
        // The list holds the ASCII apostrophe, quote, backtick, dot and hyphen, the Hebrew maqaf,
        // geresh and gershayim, and Unicode hyphens, an en dash and curly quotes; each row is
        // named by its code point.
        for (const char16_t joiner :
             std::u16string_view(u"'\"`.-\u05BE\u05F3\u05F4\u2010\u2011\u2013\u2018\u2019\u201C\u201D"))
            QTest::addRow("U+%04X", unsigned(joiner)) << int(joiner);
    }
    void joiners()
    {
        QFETCH(int, joiner);
        // Both parts are plain Latin letters, so only the way the joiner is handled can change the
        // result.
        const QList<Search::Token> tokens =
            Search::tokenize(QStringLiteral("ab") + QChar(joiner) + QStringLiteral("cd"));
        // One token, keyed without the joiner and marked joined; its length of 5 counts the
        // joiner, so length spans the source text while the key has four characters.
        QCOMPARE(tokens.size(), 1);
        QCOMPARE(tokens.front().key, QStringLiteral("abcd"));
        QVERIFY(tokens.front().joined);
        QCOMPARE(tokens.front().length, 5);
    }

    // What a word is made of: letters and digits of any script, and the star
    // and hash of the codes; anything else parts words.
    void words_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("keys");
        // * and # belong to a word, so *41# stays one key, while the space parts it from 5.
        QTest::newRow("code with star and hash") << QStringLiteral("*41# 5") << QStringList{"*41#", "5"};
        // Latin is lower-cased but keeps its diacritic: Ä becomes ä, not a.
        QTest::newRow("Latin folded") << QStringLiteral("MENU Ä") << QStringList{"menu", QStringLiteral("ä")};
        // Digits of other scripts stay as written in the key; they are not turned into ASCII
        // digits.
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("ext \u0663\u0660\u0661")
                                             << QStringList{"ext", QStringLiteral("\u0663\u0660\u0661")};
        QTest::newRow("fullwidth digits") << QStringLiteral("ext \uFF13\uFF10\uFF11")
                                          << QStringList{"ext", QStringLiteral("\uFF13\uFF10\uFF11")};
        // The no-break space U+00A0 parts words like an ordinary space.
        QTest::newRow("punctuation and spaces part words")
            << QStringLiteral("a,b;c/d (e) f\u00A0g") << QStringList{"a", "b", "c", "d", "e", "f", "g"};
    }
    void words()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, keys);
        QStringList found;
        for (const Search::Token &token : Search::tokenize(text))
            found << token.key;
        QCOMPARE(found, keys);
    }

    // Each of the seven one-letter prefixes alone and in the usual runs of
    // two and three; other letters are part of the word.
    void prefixes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        // ו, ה, ב, כ, ל, מ and ש each go alone in front of the name; the row is named by the
        // prefix itself.
        for (const QChar letter : QStringView(u"והבכלמש"))
            QTest::addRow("%s", qPrintable(QString(letter)))
                << QString(letter) + QStringLiteral("רינה") << true;
        // Runs of two and three that the search must take off; the list is not every combination
        // of the seven letters.
        for (const char16_t *run : {u"וה", u"וב", u"וכ", u"ול", u"ומ", u"וש", u"שה", u"שב", u"של", u"כש",
                                    u"מה", u"לכש", u"ושה", u"וכש", u"ומה"}) {
            const QString prefix = QString::fromUtf16(run);
            QTest::addRow("%s", qPrintable(prefix)) << prefix + QStringLiteral("רינה") << true;
        }
        QTest::newRow("not a prefix letter") << QStringLiteral("ארינה") << false;
        // A run of four prefix letters is not taken off, so the name is not reached.
        QTest::newRow("four prefix letters") << QStringLiteral("ושבהרינה") << false;
    }
    void prefixes()
    {
        QFETCH(QString, typed);
        QFETCH(bool, found);
        // A single extension whose first word is the one every row types behind its prefixes.
        Search::SearchIndex index = extensionIndex({QStringLiteral("רינה שלומי")}, false);
        QCOMPARE(!shown(index.search(typed, family("NT")), Group::Extensions).isEmpty(), found);
    }

    // The forms a number is kept and found by, exactly.
    void numberForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("forms");
        // A trunk-zero number has two forms: its digits with separators dropped, and + followed by
        // the digits after the zero, so 03-1234567 gives 031234567 and +31234567.
        const QStringList local{QStringLiteral("031234567"), QStringLiteral("+31234567")};
        QTest::newRow("trunk zero, hyphen") << QStringLiteral("03-1234567") << local;
        QTest::newRow("spaces") << QStringLiteral("03 123 4567") << local;
        QTest::newRow("dots and brackets") << QStringLiteral("(03) 123.4567") << local;
        QTest::newRow("slash") << QStringLiteral("03/1234567") << local;
        // With +972 the digit form keeps the country code, and the + form drops it, meeting the
        // local number's + form.
        QTest::newRow("plus and country")
            << QStringLiteral("+972-3-1234567") << QStringList{"97231234567", "+31234567"};
        // A (0) after the country stays in the digit form but not in the + form.
        QTest::newRow("plus, country and trunk zero")
            << QStringLiteral("+972 (0)3 1234567") << QStringList{"972031234567", "+31234567"};
        // 00 in place of + stays in the digit form, and the + form is the same as for +972.
        QTest::newRow("double zero and country")
            << QStringLiteral("00972 3 1234567") << QStringList{"0097231234567", "+31234567"};
        QTest::newRow("mobile") << QStringLiteral("050-1234567") << QStringList{"0501234567", "+501234567"};
        // Only these 972 and trunk-zero numbers get a + form; another country keeps just its
        // digits, without the plus.
        QTest::newRow("another country kept whole")
            << QStringLiteral("+44 20 7946 0000") << QStringList{"442079460000"};
        // Without + or 00, a leading 972 is just digits.
        QTest::newRow("972 without a plus is a number")
            << QStringLiteral("9723123") << QStringList{"9723123"};
        QTest::newRow("extension") << QStringLiteral("301") << QStringList{"301"};
        // A star or hash code gives the code as written, spaces dropped, and then its bare digits.
        QTest::newRow("code with a star") << QStringLiteral("*751") << QStringList{"*751", "751"};
        QTest::newRow("code with a hash") << QStringLiteral("#55") << QStringList{"#55", "55"};
        QTest::newRow("code with a star, spaced") << QStringLiteral("* 7 5 1") << QStringList{"*751", "751"};
        // Without digits there are no forms at all, not even a code form.
        QTest::newRow("no digits") << QStringLiteral("*#") << QStringList{};
    }
    void numberForms()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, forms);
        // The comparison takes order into account, so the digit form must come before the + form.
        QCOMPARE(Search::numberForms(text), forms);
    }

    // A number stored in one form is found typed in each of the others.
    void numberTypedAnyWay_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        const QString local = QStringLiteral("03-1234567");
        const QString international = QStringLiteral("+972-3-1234567");
        // Two stored forms times ten typed forms make twenty rows.
        for (const QString &stored : {local, international}) {
            // The last typed form has neither trunk zero nor country code, and it must still find
            // the entry.
            for (const char *typed :
                 {"031234567", "03 123 4567", "03-123-4567", "03.123.4567", "(03) 1234567", "+972 3 1234567",
                  "+97231234567", "00972-3-1234567", "+972 (0)3 1234567", "31234567"}) {
                QTest::addRow("%s as %s", qPrintable(stored), typed) << stored << QString::fromLatin1(typed);
            }
        }
    }
    void numberTypedAnyWay()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        Search::SearchIndex index;
        PhoneBookEntry entry;
        entry.id = 1;
        // Only the name and first phone are filled, so the number is the only way in.
        entry.fields[PhoneBookEntry::Name] = QStringLiteral("ספק");
        entry.fields[PhoneBookEntry::Phone1] = stored;
        index.setEntries({}, {}, {entry});
        QCOMPARE(shown(index.search(typed, family("NT")), Group::PhoneBook), QStringList{"ספק"});
    }

    // How one typed word matches one word, for every level of the ranking.
    void matchLevels_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("level");
        // The rows go down the ranking: whole, whole after a prefix, start, start after a prefix,
        // inside, and the cases that give NoMatch.
        QTest::newRow("whole word") << QStringLiteral("לוי") << QStringLiteral("לוי")
                                    << int(Search::WholeWord);
        QTest::newRow("whole word left by a prefix")
            << QStringLiteral("הדר") << QStringLiteral("דר") << int(Search::PrefixTakenOffWhole);
        QTest::newRow("start of a word")
            << QStringLiteral("לוי") << QStringLiteral("לויטן") << int(Search::WordStart);
        QTest::newRow("start of a word left by a prefix")
            << QStringLiteral("ולוי") << QStringLiteral("לויטן") << int(Search::PrefixTakenOffStart);
        // Taking ה off leaves two letters, which may match only a whole word, so the start of a
        // longer word does not count.
        QTest::newRow("two letters left by a prefix: whole only")
            << QStringLiteral("הדר") << QStringLiteral("דרור") << int(Search::NoMatch);
        QTest::newRow("inside a word")
            << QStringLiteral("לוי") << QStringLiteral("אבלוי") << int(Search::InsideWord);
        // After the prefix letter is taken off, the rest is not looked for inside a word, so this
        // gives NoMatch rather than InsideWord.
        QTest::newRow("a prefix is not looked for inside")
            << QStringLiteral("ולוי") << QStringLiteral("אבלוי") << int(Search::NoMatch);
        QTest::newRow("number whole")
            << QStringLiteral("301") << QStringLiteral("301") << int(Search::WholeWord);
        QTest::newRow("number start")
            << QStringLiteral("30") << QStringLiteral("301") << int(Search::WordStart);
        // Numbers match whole or from their start, never inside: 01 in 301 gives NoMatch.
        QTest::newRow("number not inside")
            << QStringLiteral("01") << QStringLiteral("301") << int(Search::NoMatch);
    }
    void matchLevels()
    {
        QFETCH(QString, typed);
        QFETCH(QString, word);
        QFETCH(int, level);
        // A one-word query must parse to exactly one variant, and the first token of that variant
        // is what gets matched against the word.
        const Search::Query query = Search::parseQuery(typed);
        QCOMPARE(query.variants.size(), 1);
        QCOMPARE(Search::matchLevel(query.variants.front().front(), word), level);
    }

    // The order of the results comes from the ranking alone: the same whether
    // the entries are read in one order or the other.
    void rankingWhateverTheOrder_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("department");
        QTest::addColumn<bool>("reversed");
        // Names in the order they must come; no two share a level.
        const auto both = [](const char *name, const QString &query, const QStringList &names,
                             const QString &department = QString()) {
            // Every case goes in twice, in the given order and reversed, the second row's name
            // ending in ", reversed".
            QTest::addRow("%s", name) << query << names << department << false;
            QTest::addRow("%s, reversed", name) << query << names << department << true;
        };
        // The names are listed in the order they must come back, which the test also uses as the
        // expected result.
        both("whole, start, inside", QStringLiteral("לוי"), {"לוי", "לויטן", "אבלוי"});
        both("whole as typed before whole with a prefix taken off", QStringLiteral("הדר"), {"הדר", "דר"});
        both("whole with a prefix taken off before the start as typed", QStringLiteral("הדר"),
             {"דר", "הדרה"});
        // The first name matches the typed word as typed, the second only after ו is taken off, so
        // it comes second.
        both("start as typed before start with a prefix taken off", QStringLiteral("ולוי"),
             {"ולויטן", "לויטן"});
        // Every entry after the first gets the department, so the first matches by its name and
        // the second only by its department.
        both("name before department", QStringLiteral("כספים"), {"כספים", "רינה"}, QStringLiteral("כספים"));
    }
    void rankingWhateverTheOrder()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, names);
        QFETCH(QString, department);
        QFETCH(bool, reversed);
        QList<RegisterEntry> entries;
        // Departments go on the entries after the first before any reversal, so reversing cannot
        // move the department to another name.
        for (qsizetype i = 0; i < names.size(); ++i)
            entries.append(
                {EntryId(i + 1), QString::number(500 + i), names[i], i > 0 ? department : QString()});
        if (reversed)
            std::reverse(entries.begin(), entries.end());
        Search::SearchIndex index;
        index.setEntries(entries, {}, {});
        // The expected order is the names list itself, whichever way the entries were read.
        QCOMPARE(shown(index.search(query, family("NT")), Group::Extensions), names);
    }

    // Whole word before the start of a word before inside a word; as typed
    // before with a prefix taken off; the topic's title before its lines.
    void ranking()
    {
        Search::SearchIndex index;
        index.setCodes(defaultFeatureCodes());
        const auto entry = [](EntryId id, const char *name) {
            // Numbers are 100 + id, so id 3 gets 103, and no number can match the Hebrew queries.
            return RegisterEntry{id, QString::number(100 + id), QString::fromUtf8(name), QString()};
        };
        // The names are given out of rank order, so the expected orders below can come only from
        // the ranking.
        index.setEntries(
            {entry(1, "אבלוי"), entry(2, "לויטן"), entry(3, "לוי"), entry(4, "הדר"), entry(5, "דר")}, {}, {});
        // The three names match whole, by their start and inside, and must come in that order.
        QCOMPARE(shown(index.search(QStringLiteral("לוי"), family("NT")), Group::Extensions),
                 (QStringList{"לוי", "לויטן", "אבלוי"}));
        // The second name matches only with ה taken off, so it ranks after the one matching as
        // typed.
        QCOMPARE(shown(index.search(QStringLiteral("הדר"), family("NT")), Group::Extensions),
                 (QStringList{"הדר", "דר"}));
        // The typed word is in this topic's title, so the topic must be first among the on-show
        // results, ahead of topics that hold the word only in their lines.
        const Search::Results park = index.search(QStringLiteral("חנית"), family("NT"));
        QCOMPARE(shown(park, Group::FamilyOnShow).value(0), QStringLiteral("חנית שיחה"));
    }

    // The family on show has its own group; the others follow, each topic
    // with its family; a page shows the line that matched, with the words marked.
    void groupsAndMarks()
    {
        Search::SearchIndex index = sampleIndex();
        // Searching with DT on show puts DT's topics in FamilyOnShow and other families' in
        // OtherFamilies, checked by the address of each family.
        const Search::Results results = index.search(QStringLiteral("*751"), family("DT"));
        const Search::ResultGroup &onShow = results.groups[int(Group::FamilyOnShow)];
        QVERIFY(!onShow.results.isEmpty());
        for (const Search::Result &result : onShow.results)
            QCOMPARE(result.family, &family("DT"));
        for (const Search::Result &result : results.groups[int(Group::OtherFamilies)].results)
            QVERIFY(result.family != &family("DT"));
        const Search::Result &first = onShow.results.front();
        // A non-negative line means the match was on a page line, which the detail then shows.
        QVERIFY(first.line >= 0);
        QCOMPARE(first.detail.marks.size(), 1);
        const Search::Span mark = first.detail.marks.front();
        // The single mark spans exactly the typed code inside that line's text.
        QCOMPARE(first.detail.text.mid(mark.start, mark.length), QStringLiteral("*751"));

        // Counts for the rest beyond the shown ones.
        const Search::Results few = index.search(QStringLiteral("שפופרת"), family("NT"), 3);
        QCOMPARE(few.groups[int(Group::FamilyOnShow)].results.size(), 3);
        QVERIFY(few.groups[int(Group::FamilyOnShow)].total > 3);

        const Search::Results number = index.search(QStringLiteral("03 1234567"), family("NT"));
        const Search::Result &line = number.groups[int(Group::Lines)].results.value(0);
        // A line is shown by its stored number, and the number query marks all nine digits from
        // position 0, though it was typed with a space.
        QCOMPARE(line.detail.text, QStringLiteral("031234567"));
        QCOMPARE(line.detail.marks, (QList<Search::Span>{{0, 9}}));
    }

    // Entries added, changed and removed, and new codes, are found by the next search.
    void followsChanges()
    {
        Search::SearchIndex index = sampleIndex();
        const Family &nt = family("NT");
        // Id 20 is new, so this put adds an entry; the next put with the same id replaces it, and
        // the old name is no longer found.
        index.putRegister(RegisterKind::Extensions,
                          {20, QStringLiteral("120"), QStringLiteral("יעל אורן"), {}});
        QCOMPARE(shown(index.search(QStringLiteral("אורן"), nt), Group::Extensions), QStringList{"יעל אורן"});
        index.putRegister(RegisterKind::Extensions,
                          {20, QStringLiteral("120"), QStringLiteral("יעל ברק"), {}});
        QVERIFY(shown(index.search(QStringLiteral("אורן"), nt), Group::Extensions).isEmpty());
        QCOMPARE(shown(index.search(QStringLiteral("ברק"), nt), Group::Extensions), QStringList{"יעל ברק"});
        // Removing by register kind and id leaves nothing of the entry to find.
        index.removeRegister(RegisterKind::Extensions, 20);
        QVERIFY(shown(index.search(QStringLiteral("ברק"), nt), Group::Extensions).isEmpty());
        // The same identity in the other register is another entry.
        index.putRegister(RegisterKind::Lines, {1, QStringLiteral("5"), QStringLiteral("קו ברק"), {}});
        QCOMPARE(shown(index.search(QStringLiteral("משה"), nt), Group::Extensions), QStringList{"משה כהן"});

        PhoneBookEntry entry;
        entry.id = 11;
        entry.fields[PhoneBookEntry::Name] = QStringLiteral("דוד לויאן");
        // Id 11 is the sample's first phone-book entry; putting it again replaces it whole, so the
        // address word from its old fields is no longer found.
        index.putPhoneBook(entry);
        QCOMPARE(shown(index.search(QStringLiteral("לויאן"), nt), Group::PhoneBook),
                 QStringList{"דוד לויאן"});
        QVERIFY(shown(index.search(QStringLiteral("הרצל"), nt), Group::PhoneBook).isEmpty());
        index.removePhoneBook(11);
        QVERIFY(shown(index.search(QStringLiteral("לויאן"), nt), Group::PhoneBook).isEmpty());

        FeatureCodeList codes = defaultFeatureCodes();
        codes[3] = QStringLiteral("*999");
        codes[8] = QStringLiteral("*999");
        // After the new codes, the old digits find no topic on show, and the new digits find the
        // topic the earlier queries reached with *751.
        index.setCodes(codes);
        QVERIFY(shown(index.search(QStringLiteral("751"), nt), Group::FamilyOnShow).isEmpty());
        QVERIFY(shown(index.search(QStringLiteral("999"), nt), Group::FamilyOnShow).contains("הודעת העדרות"));
    }

    // A one-character search made ahead answers as the search itself would,
    // for its family only, and every change to the entries drops it.
    void searchAheadFollowsChanges()
    {
        Search::SearchIndex index = sampleIndex();
        const Family &nt = family("NT");
        const Family &dt = family("DT");
        // Searches the single letter י in the Extensions group, with the given family on show.
        const auto extensions = [&](const Family &on) {
            return shown(index.search(QStringLiteral("י"), on), Group::Extensions);
        };
        const QStringList before = extensions(nt);
        // Searching ahead for both families must not change what NT's search returns.
        index.searchAhead(u'י', nt);
        index.searchAhead(u'י', dt);
        QCOMPARE(extensions(nt), before);
        Search::SearchIndex fresh = sampleIndex();
        // Each family's on-show group must also match a fresh index, so what was searched ahead
        // for one family does not answer for the other.
        for (const Family *on : {&nt, &dt}) {
            QCOMPARE(shown(index.search(QStringLiteral("י"), *on), Group::FamilyOnShow),
                     shown(fresh.search(QStringLiteral("י"), *on), Group::FamilyOnShow));
        }
        // A change after searching ahead must show at once: the new name is found.
        index.putRegister(RegisterKind::Extensions,
                          {20, QStringLiteral("120"), QStringLiteral("יעל אורן"), {}});
        QVERIFY(extensions(nt).contains(QStringLiteral("יעל אורן")));
        // Each change below follows a fresh searchAhead, so removal, a phone-book put and
        // takeEntries are each checked to drop it.
        index.searchAhead(u'י', nt);
        index.removeRegister(RegisterKind::Extensions, 20);
        QCOMPARE(extensions(nt), before);
        PhoneBookEntry entry;
        entry.id = 30;
        entry.fields[PhoneBookEntry::Name] = QStringLiteral("יוסי");
        index.searchAhead(u'י', nt);
        index.putPhoneBook(entry);
        QVERIFY(
            shown(index.search(QStringLiteral("י"), nt), Group::PhoneBook).contains(QStringLiteral("יוסי")));
        index.searchAhead(u'י', nt);
        // takeEntries replaces this index's entries with the other index's, so only its one
        // extension is left.
        index.takeEntries(extensionIndex({QStringLiteral("ירון")}, false));
        QCOMPARE(extensions(nt), QStringList{"ירון"});
    }

    // Entries read into an index of their own join one that holds the guide:
    // both are found, and a change then replaces the entry it names.
    void entriesTakenIntoTheGuidesIndex()
    {
        const Family &nt = family("NT");
        Search::SearchIndex index;
        index.setCodes(defaultFeatureCodes());
        // An index with codes but no entries reports none.
        QVERIFY(!index.hasEntries());
        // Taking entries from an extensions-only index keeps this index's codes, so the guide is
        // still found below.
        index.takeEntries(extensionIndex({QStringLiteral("משה כהן"), QStringLiteral("Dana Levi")}, false));
        QVERIFY(index.hasEntries());
        QCOMPARE(shown(index.search(QStringLiteral("משה"), nt), Group::Extensions), QStringList{"משה כהן"});
        QVERIFY(!shown(index.search(QStringLiteral("*751"), nt), Group::FamilyOnShow).isEmpty());

        // Id 1 is the first taken extension; putting id 1 replaces it and leaves the second taken
        // entry in place.
        index.putRegister(RegisterKind::Extensions,
                          {1, QStringLiteral("500"), QStringLiteral("יעל אורן"), {}});
        QVERIFY(shown(index.search(QStringLiteral("משה"), nt), Group::Extensions).isEmpty());
        QCOMPARE(shown(index.search(QStringLiteral("אורן"), nt), Group::Extensions), QStringList{"יעל אורן"});
        QCOMPARE(shown(index.search(QStringLiteral("Dana"), nt), Group::Extensions),
                 QStringList{"Dana Levi"});
    }

    // Forms that share their first characters, in several scripts, and long
    // numbers that share their first digits: read in at once and then one by
    // one and in a batch, each is found whole and by its start, and no other
    // with it.
    void formsSharingTheirStart()
    {
        // Nine stems in Hebrew, Latin, Greek, Cyrillic, Arabic, accented Latin and Chinese; no two
        // share a first character, which the by-letter count depends on.
        const QStringList stems{
            QStringLiteral("אבגדהוזחטיכ"), QStringLiteral("abcdefghijkl"), QStringLiteral("ελληνικα"),
            QStringLiteral("привет"),      QStringLiteral("مرحبا"),        QStringLiteral("josé"),
            QStringLiteral("émile"),       QStringLiteral("èric"),         QStringLiteral("漢字")};
        QList<RegisterEntry> entries;
        const auto entry = [&](int stem, int i) {
            // id = stem*1000 + i, and the number is a fixed 16-digit run plus the id padded to
            // five digits: stem 2, i 7 gives id 2007, number 123456789012345602007 and the name
            // stem + "7".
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
        // For each stem, the stem and its first letter must each match count entries, and four
        // entries are looked up by name and number, the last being the newest.
        const auto check = [&](int count) {
            for (int stem = 0; stem < stems.size(); ++stem) {
                const Search::Results all = index.search(stems[stem], family("NT"));
                QCOMPARE(all.groups[int(Group::Extensions)].total, count);
                const Search::Results byLetter = index.search(stems[stem].left(1), family("NT"));
                QCOMPARE(byLetter.groups[int(Group::Extensions)].total, count);
                for (const int i : {0, 7, 42, count - 1}) {
                    const RegisterEntry wanted = entry(stem, i);
                    const Search::Results byName = index.search(wanted.name, family("NT"));
                    // By name the wanted entry comes first, though names such as stem + "70" to
                    // stem + "79" also start with stem + "7".
                    QCOMPARE(shown(byName, Group::Extensions).value(0), wanted.name);
                    const Search::Results byNumber = index.search(wanted.number, family("NT"));
                    // By its full number exactly one entry is found.
                    QCOMPARE(shown(byNumber, Group::Extensions), QStringList{wanted.name});
                }
                // Ten numbers share all but their last digit.
                const QString start = entry(stem, 10).number.chopped(1);
                // For stem 0, entry 10 has a number ending 00010; dropping the last digit leaves
                // one ending 0001, shared by entries 10 to 19.
                QCOMPARE(index.search(start, family("NT")).groups[int(Group::Extensions)].total, 10);
            }
        };
        // All 100 entries of each stem are loaded at once by setEntries.
        check(100);
        // A few added one by one (put in their places), then more than a
        // batch before the next search (sorted and merged).
        int count = 100;
        // First five per stem are added one by one (100 to 104), then 195 per stem (105 to 299)
        // before the next search.
        for (const int upTo : {105, 300}) {
            for (int stem = 0; stem < stems.size(); ++stem) {
                for (int i = count; i < upTo; ++i)
                    index.putRegister(RegisterKind::Extensions, entry(stem, i));
            }
            count = upTo;
            // After each round every stem must hold exactly count matches.
            check(count);
        }
    }

    // The entries are read in two halves; equal matches still come in the
    // order they were given, one identity given twice is the later entry,
    // and a changed entry is found in whichever half it went to.
    void readInHalves()
    {
        QList<RegisterEntry> extensions;
        // Ids 1 to 300 share one name, and their numbers are 1000 + id.
        for (int i = 1; i <= 300; ++i)
            extensions.append({i, QString::number(1000 + i), QStringLiteral("שלוחה"), QString()});
        // Id 5 comes again at the end with another name and number, and this later entry must be
        // the one kept.
        extensions.append({5, QStringLiteral("5005"), QStringLiteral("שלוחה חמש"), QString()});
        QList<PhoneBookEntry> book;
        // Ids 101 to 200 share one name, so all of them are equal matches for it.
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
        // Only ids 101 to 150 are shown, in the order given, while total counts all 100.
        for (EntryId id = 101; id <= 150; ++id)
            expected << id;
        QCOMPARE(ids(QStringLiteral("זהה"), Group::PhoneBook), expected);
        QCOMPARE(index.search(QStringLiteral("זהה"), family("NT")).groups[int(Group::PhoneBook)].total, 100);
        // The earlier id 5, with number 1005, is gone, and the later one is found by its own name.
        QCOMPARE(ids(QStringLiteral("1005"), Group::Extensions), QList<EntryId>());
        QCOMPARE(ids(QStringLiteral("חמש"), Group::Extensions), QList<EntryId>{5});
        // The repeated id counts once, so 300 entries match the shared name.
        QCOMPARE(index.search(QStringLiteral("שלוחה"), family("NT")).groups[int(Group::Extensions)].total,
                 300);

        // book[399] is id 400; renamed, it joins the matches and raises total to 101, but the
        // shown ones stay the same since it was given last.
        PhoneBookEntry changed = book[399];
        changed.fields[PhoneBookEntry::Name] = QStringLiteral("זהה");
        index.putPhoneBook(changed);
        QCOMPARE(index.search(QStringLiteral("זהה"), family("NT")).groups[int(Group::PhoneBook)].total, 101);
        QCOMPARE(ids(QStringLiteral("זהה"), Group::PhoneBook), expected);
        // Removing id 101 moves 102 to the front.
        index.removePhoneBook(101);
        QCOMPARE(ids(QStringLiteral("זהה"), Group::PhoneBook).value(0), 102);
    }

    // Many removals compact the lists and still find what is left.
    void manyRemovals()
    {
        Search::SearchIndex index;
        QList<RegisterEntry> entries;
        // Numbers are 1000 + i, so entry 2999 has number 3999.
        for (int i = 0; i < 3000; ++i)
            entries.append({i, QString::number(1000 + i), QStringLiteral("שם %1").arg(i), QString()});
        index.setEntries(entries, {}, {});
        // Removing 2900 of the 3000 leaves 100 entries, ids 2900 to 2999, all starting with שם.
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
