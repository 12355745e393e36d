/*
 * Tests the rules for register and phone-book entries, plus a helper that finds the first text
 * with a given prefix. Register rows pass one entry through both the new-entry check and the edit
 * check. Each check reports only its first problem, so the rows fix the order in which the checks
 * run. Phone-book sorting is checked for case folding and for stability, and the prefix search for
 * case-sensitive, exact matching.
 */
#include "domain/Entries.h"

#include <QTest>

using RegisterRules::Problem;

class tst_Entries : public QObject {
    Q_OBJECT
private slots:
    // The checks come in a fixed order: the first problem is the one reported.
    void registerChecks_data()
    {
        // asNew and asEdit hold Problem values as ints, because the data table stores an int
        // column.
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("asNew");
        QTest::addColumn<int>("asEdit");
        QTest::newRow("good") << "120"
                              << "a"
                              << "b" << int(Problem::None) << int(Problem::None);
        // The new-entry check reports NoNumber first, while the edit check starts with the name,
        // so it reports NoName.
        QTest::newRow("all empty") << ""
                                   << ""
                                   << "" << int(Problem::NoNumber) << int(Problem::NoName);
        // NoName is reported before the letters in "1x", so for a new entry the order is number,
        // name, group, digits.
        QTest::newRow("no name before letters") << "1x"
                                                << ""
                                                << "b" << int(Problem::NoName) << int(Problem::NoName);
        QTest::newRow("no group") << "1"
                                  << "a"
                                  << "" << int(Problem::NoGroup) << int(Problem::NoGroup);
        // The edit check never looks at the digits, so a bad number passes as None.
        QTest::newRow("letters") << "12a"
                                 << "a"
                                 << "b" << int(Problem::NotDigits) << int(Problem::None);
        QTest::newRow("space") << "1 2"
                               << "a"
                               << "b" << int(Problem::NotDigits) << int(Problem::None);
        // A digit from another script is refused; only ASCII '0' to '9' count.
        QTest::newRow("arabic-indic digit") << QString::fromUtf8("\u0661") << "a"
                                            << "b" << int(Problem::NotDigits) << int(Problem::None);
        QTest::newRow("leading zero") << "007"
                                      << "a"
                                      << "b" << int(Problem::None) << int(Problem::None);
        // The characters on either side of '0'..'9': only the digits pass.
        QTest::newRow("0 and 9") << "09"
                                 << "a"
                                 << "b" << int(Problem::None) << int(Problem::None);
        // '/' and ':' sit just outside '0' to '9' in ASCII, so a range check that is off by one
        // would let one of them through.
        QTest::newRow("slash, just below 0") << "0/"
                                             << "a"
                                             << "b" << int(Problem::NotDigits) << int(Problem::None);
        QTest::newRow("colon, just above 9") << "9:"
                                             << "a"
                                             << "b" << int(Problem::NotDigits) << int(Problem::None);
    }
    void registerChecks()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, group);
        // NoEntry is used as the id: the entry is checked as if not yet stored.
        const RegisterEntry entry{NoEntry, number, name, group};
        QTEST(int(RegisterRules::checkNew(entry)), "asNew");
        QTEST(int(RegisterRules::checkEdit(entry)), "asEdit");
    }

    void numbersCompareAsWritten()
    {
        // Numbers are compared as text, so a leading zero makes them differ.
        QVERIFY(RegisterRules::sameNumber(QStringLiteral("07"), QStringLiteral("07")));
        QVERIFY(!RegisterRules::sameNumber(QStringLiteral("07"), QStringLiteral("7")));
    }

    void phoneBookSortsByNameIgnoringCaseAndKeepsOrderOfEquals()
    {
        QList<PhoneBookEntry> entries;
        for (const auto &[id, name] : std::initializer_list<std::pair<int, const char *>>{
                 {1, "beta"}, {2, "Alpha"}, {3, "alpha"}, {4, "\xd7\x90"}, {5, "ALPHA"}}) {
            PhoneBookEntry entry;
            entry.id = id;
            entry.fields[PhoneBookEntry::Name] = QString::fromUtf8(name);
            entries << entry;
        }
        PhoneBookRules::sortByName(&entries);
        QList<EntryId> order;
        for (const PhoneBookEntry &entry : entries)
            order << entry.id;
        // Names are compared without case, so Alpha, alpha and ALPHA tie and keep their input
        // order 2, 3, 5. Then comes beta, and the UTF-8 name sorts last.
        QCOMPARE(order, (QList<EntryId>{2, 3, 5, 1, 4}));
        // An entry left at its defaults cannot be saved.
        QVERIFY(!PhoneBookRules::canSave(PhoneBookEntry{}));
    }

    void prefixSearch_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<qsizetype>("found");
        // An empty prefix matches the first text, index 0. A result of -1 means no text matches.
        QTest::newRow("empty finds the first") << "" << qsizetype(0);
        QTest::newRow("hebrew") << QString::fromUtf8("\xd7\x93\xd7\x95") << qsizetype(1);
        // Case counts: "ab" does not match "Abc".
        QTest::newRow("case counts") << "ab" << qsizetype(-1);
        QTest::newRow("differs in case only") << "abc" << qsizetype(-1);
        QTest::newRow("whole") << "Abc" << qsizetype(2);
        QTest::newRow("none") << "z" << qsizetype(-1);
    }
    void prefixSearch()
    {
        QFETCH(QString, prefix);
        const QStringList texts{QString::fromUtf8("\xd7\x90"), QString::fromUtf8("\xd7\x93\xd7\x95\xd7\x93"),
                                QStringLiteral("Abc")};
        QTEST(firstStartingWith(texts, prefix), "found");
    }
};

QTEST_GUILESS_MAIN(tst_Entries)
#include "tst_entries.moc"
