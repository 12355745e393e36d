/*
 * Tests the register, phone book and feature-code stores of a DataFile on a new TestFolder per
 * test, often writing to the same file behind the store's back through folder->sql or a second
 * store opened on it. init opens the folder and store before each test, and cleanup releases the
 * store before the folder, so every test starts from the folder's initial contents. Results are
 * checked through the stores' return codes (Added, Duplicate, Done, Changed, Gone, Failed),
 * through their error texts, and by reading a raw table back with column0.
 */
#include "storage/DataFile.h"
#include "support/TestFolder.h"

#include <QTest>

// The stores act on an entry by its identity, whatever another program adds
// or removes meanwhile, and keep a reason for every failure.
class tst_Stores : public QObject {
    Q_OBJECT

    QStringList numbers(RegisterKind kind)
    {
        // Lists the numbers of one register in the order entries returns them; a failed read
        // yields the single item "<failed>", so a QCOMPARE prints the failure rather than an empty
        // list.
        QList<RegisterEntry> entries;
        if (!store->registers().entries(kind, &entries))
            return {QStringLiteral("<failed>")};
        QStringList list;
        for (const RegisterEntry &entry : entries)
            list << entry.number;
        return list;
    }

    RegisterEntry entry(const QString &number, const QString &name = QStringLiteral("n"))
    {
        // New entries carry NoEntry as their id, since add reports the id through its pointer
        // argument; the name defaults to "n" and the group is always "g".
        return {NoEntry, number, name, QStringLiteral("g")};
    }

    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<DataFile> store;

private slots:
    void init()
    {
        folder = std::make_unique<TestFolder>();
        store = folder->openStore();
        QVERIFY(store);
    }
    void cleanup()
    {
        // The store goes before the folder that holds its file.
        store.reset();
        folder.reset();
    }

    void registersAreApartAndRefuseDuplicates()
    {
        EntryId first = NoEntry;
        QCOMPARE(store->registers().add(RegisterKind::Extensions, entry("10"), &first),
                 RegisterStore::AddResult::Added);
        QVERIFY(first != NoEntry);
        // A second "10" with another name is still refused: duplicates are judged by number within
        // one register.
        QCOMPARE(store->registers().add(RegisterKind::Extensions, entry("10", "other")),
                 RegisterStore::AddResult::Duplicate);
        // Numbers compare as text, so "010" is not a duplicate of "10".
        QCOMPARE(store->registers().add(RegisterKind::Extensions, entry("010")),
                 RegisterStore::AddResult::Added);
        // Each register is checked on its own, so "10" may also be a line.
        QCOMPARE(store->registers().add(RegisterKind::Lines, entry("10")), RegisterStore::AddResult::Added);
        QCOMPARE(numbers(RegisterKind::Extensions), (QStringList{"10", "010"}));
        QCOMPARE(numbers(RegisterKind::Lines), QStringList{"10"});
        // Extensions live in the stations table, kept in the order they were added.
        QCOMPARE(folder->column0(QStringLiteral("stations")), (QStringList{"10", "010"}));
    }

    // Another program removes, adds and changes rows after the entries were
    // read: an edit and a delete still reach the entry the caller holds, one
    // that has gone or no longer holds what was read is reported, and nothing
    // is written over it or confused with a neighbour.
    void identityOutlivesOtherWriters()
    {
        folder->sql(QStringLiteral(
            "INSERT INTO stations VALUES ('10','a','x'),('20','b','x'),('30','c','x'),('40','d','x');"));
        QList<RegisterEntry> read;
        QVERIFY(store->registers().entries(RegisterKind::Extensions, &read));
        QCOMPARE(read.size(), 4);
        // After the read, row 10 is deleted, row 5 added and the group of row 40 changed from x to
        // y.
        folder->sql(QStringLiteral("DELETE FROM stations WHERE data_number = '10';"
                                   "INSERT INTO stations VALUES ('5','new','x');"
                                   "UPDATE stations SET data_group = 'y' WHERE data_number = '40';"));

        RegisterEntry thirty = read[2];
        thirty.name = QStringLiteral("changed");
        // read[2] is row 30, which nobody else touched, so its update lands on it although the row
        // before it has gone.
        QCOMPARE(store->registers().update(RegisterKind::Extensions, read[2], thirty), ChangeResult::Done);
        QCOMPARE(store->registers().entry(RegisterKind::Extensions, thirty.id)->name,
                 QStringLiteral("changed"));

        QString error;
        // read[0] is the deleted row 10: both update and remove report Gone, with a reason, and
        // neither reaches another row.
        QCOMPARE(store->registers().update(RegisterKind::Extensions, read[0], thirty, &error),
                 ChangeResult::Gone);
        QVERIFY(error.contains(QStringLiteral("no longer")));
        QCOMPARE(store->registers().remove(RegisterKind::Extensions, read[0]), ChangeResult::Gone);
        QVERIFY(!store->registers().entry(RegisterKind::Extensions, read[0].id));

        RegisterEntry forty = read[3];
        forty.name = QStringLiteral("old values");
        // read[3] is row 40, which still exists but no longer matches what was read, so update and
        // remove both report Changed and leave the other program's values: name d, group y.
        QCOMPARE(store->registers().update(RegisterKind::Extensions, read[3], forty), ChangeResult::Changed);
        QCOMPARE(store->registers().remove(RegisterKind::Extensions, read[3]), ChangeResult::Changed);
        QCOMPARE(*store->registers().entry(RegisterKind::Extensions, read[3].id),
                 (RegisterEntry{read[3].id, "40", "d", "y"}));

        // read[1] (row 20) is intact and is removed, leaving 30, 40 and then the newly inserted 5.
        QCOMPARE(store->registers().remove(RegisterKind::Extensions, read[1]), ChangeResult::Done);
        QCOMPARE(numbers(RegisterKind::Extensions), (QStringList{"30", "40", "5"}));
    }

    // The id of a deleted last entry is never handed out again, whether this
    // store or another program (which knows nothing of ids) adds next, so a
    // stale list can never name the newcomer.
    void idsAreNeverReused_data()
    {
        QTest::addColumn<bool>("otherProgramAdds");
        QTest::newRow("this store adds") << false;
        QTest::newRow("another program adds") << true;
    }
    void idsAreNeverReused()
    {
        QFETCH(bool, otherProgramAdds);
        // A second store on the same file acts as another instance of the program.
        const std::unique_ptr<DataFile> other = folder->openStore();
        for (const RegisterKind kind : {RegisterKind::Extensions, RegisterKind::Lines}) {
            const QString table = DataFile::tableName(kind);
            QCOMPARE(store->registers().add(kind, entry("1")), RegisterStore::AddResult::Added);
            EntryId last = NoEntry;
            QCOMPARE(store->registers().add(kind, entry("2"), &last), RegisterStore::AddResult::Added);
            const RegisterEntry seen = *store->registers().entry(kind, last);
            // The other store deletes the entry with the highest id, so an allocator based on the
            // largest id present would hand that id out again.
            QCOMPARE(other->registers().remove(kind, seen), ChangeResult::Done);
            EntryId added = NoEntry;
            // Either path adds an entry equal to the deleted one in number, name and group, so
            // only the id can tell them apart.
            if (otherProgramAdds)
                folder->sql(QStringLiteral("INSERT INTO %1 VALUES ('2', 'n', 'g');").arg(table));
            else
                QCOMPARE(other->registers().add(kind, entry("2"), &added), RegisterStore::AddResult::Added);
            QList<RegisterEntry> now;
            QVERIFY(store->registers().entries(kind, &now));
            QCOMPARE(now.size(), 2);
            // The newcomer's id must exceed the deleted one; when a store added it, the id listed
            // must be the one add returned.
            QVERIFY(now[1].id > last);
            if (added != NoEntry)
                QCOMPARE(now[1].id, added);
            // The same number, name and department, but not the entry the user saw.
            QCOMPARE(store->registers().remove(kind, seen), ChangeResult::Gone);
            QCOMPARE(store->registers().update(kind, seen, entry("2", "x")), ChangeResult::Gone);
        }
        // The phone book in the my_phone table, with its six text columns, follows the same rule.
        PhoneBookEntry person;
        person.fields[PhoneBookEntry::Name] = QStringLiteral("דנה");
        EntryId last = NoEntry;
        QVERIFY(store->phoneBook().add(person, &last));
        person.id = last;
        QCOMPARE(other->phoneBook().remove(person), ChangeResult::Done);
        if (otherProgramAdds)
            folder->sql(QStringLiteral("INSERT INTO my_phone VALUES ('דנה', '', '', '', '', '');"));
        else
            QVERIFY(other->phoneBook().add(person));
        QCOMPARE(store->phoneBook().remove(person), ChangeResult::Gone);
        QList<PhoneBookEntry> book;
        QVERIFY(store->phoneBook().entries(&book));
        QCOMPARE(book.size(), 1);
        QVERIFY(book[0].id > last);
    }

    // A file of the previous version (plain row ids, some deleted) keeps every
    // entry, its id and its order when opened, and older code still reads and
    // writes it.
    void earlierFilesGetLastingIds()
    {
        store.reset();
        // Dropping the three triggers and the entry_ids table returns the file to the earlier
        // layout; deleting 10 leaves row ids 1 and 3 with a gap between them.
        folder->sql(QStringLiteral(
            "DROP TRIGGER stations_lasting_id; DROP TRIGGER lines_lasting_id;"
            "DROP TRIGGER my_phone_lasting_id; DROP TABLE entry_ids;"
            "INSERT INTO stations VALUES ('30','c','x'),('10','a','x'),('20','b','x');"
            "DELETE FROM stations WHERE data_number = '10';"
            "INSERT INTO my_phone VALUES ('p', '1', '', '', '', ''), ('q', '', '', '', '', '');"));
        store = folder->openStore();
        QVERIFY(store);
        QList<RegisterEntry> read;
        QVERIFY(store->registers().entries(RegisterKind::Extensions, &read));
        // Ids come from the old row ids: 30 was inserted first (1) and 20 third (3), and the order
        // is kept.
        QCOMPARE(read, (QList<RegisterEntry>{{1, "30", "c", "x"}, {3, "20", "b", "x"}}));
        QList<PhoneBookEntry> book;
        QVERIFY(store->phoneBook().entries(&book));
        QCOMPARE(book.size(), 2);
        // q was the second phone book row, so its id is 2.
        QCOMPARE(book[1].id, 2);
        QCOMPARE(book[1].name(), QStringLiteral("q"));

        QCOMPARE(store->registers().remove(RegisterKind::Extensions, read[1]), ChangeResult::Done);
        // An insert naming only the three columns, as older code writes it, must still work on the
        // converted file.
        folder->sql(QStringLiteral(
            "INSERT INTO stations (data_number, data_name, data_group) VALUES ('40','d','x');"));
        QCOMPARE(folder->column0(QStringLiteral("stations")), (QStringList{"30", "40"}));
        QVERIFY(store->registers().entries(RegisterKind::Extensions, &read));
        // Row 20 had id 3; the 40 added after its removal gets 4, so 3 is not handed out again.
        QCOMPARE(read[1].id, 4);
        // Opening again writes nothing: a file held locked by another program still opens.
        store.reset();
        // With the file locked for writing, opening it must still succeed, so opening may not need
        // to write.
        WriteLock lock(folder->dataFile());
        QVERIFY(folder->openStore());
    }

    // A file another tool wrote: register columns found by name, the phone
    // book's fields by position; a write that needs a missing column fails.
    void filesFromOtherTools()
    {
        // stations has no data_name and puts its columns in another order; my_phone has seven
        // unnamed columns, a NULL third field and an extra seventh value.
        folder->sql(
            QStringLiteral("DROP TABLE stations;"
                           "CREATE TABLE stations (data_group TEXT, data_number TEXT);"
                           "INSERT INTO stations VALUES ('x', '7');"
                           "DROP TABLE my_phone;"
                           "CREATE TABLE my_phone (a, b, c, d, e, f, g);"
                           "INSERT INTO my_phone VALUES ('n', 'p1', NULL, 'ad', 'em', 're', 'extra');"));
        QList<RegisterEntry> stations;
        QVERIFY(store->registers().entries(RegisterKind::Extensions, &stations));
        QCOMPARE(stations.size(), 1);
        QCOMPARE(stations[0].number, QStringLiteral("7"));
        QCOMPARE(stations[0].group, QStringLiteral("x"));
        // The missing name column reads as empty.
        QVERIFY(stations[0].name.isEmpty());
        // Adding needs the missing name column, so it fails instead of writing a partial row.
        QCOMPARE(store->registers().add(RegisterKind::Extensions, entry("8")),
                 RegisterStore::AddResult::Failed);

        QList<PhoneBookEntry> book;
        QVERIFY(store->phoneBook().entries(&book));
        QCOMPARE(book.size(), 1);
        // The first six columns fill the fields by position: NULL reads as empty and the seventh
        // column is ignored.
        QCOMPARE(book[0].fields, (std::array<QString, 6>{"n", "p1", "", "ad", "em", "re"}));
        QList<PhoneBookName> names;
        QVERIFY(store->phoneBook().names(&names));
        QCOMPARE(names.size(), 1);
        QCOMPARE(names[0].id, book[0].id);
        QCOMPARE(names[0].name, QStringLiteral("n"));
        PhoneBookEntry edited = book[0];
        edited.fields[PhoneBookEntry::Remark] = QStringLiteral("r2");
        // Editing one field works on this layout as well, and the entry read back by its id
        // carries the new remark.
        QCOMPARE(store->phoneBook().update(book[0], edited), ChangeResult::Done);
        QCOMPARE(store->phoneBook().entry(edited.id)->fields[PhoneBookEntry::Remark], QStringLiteral("r2"));
    }

    void phoneBookRoundTrip()
    {
        PhoneBookEntry added;
        // Right-to-left text, an empty field and a remark with a CR LF line break must all read
        // back unchanged.
        added.fields = {"שם", "03-1234567", "", "רחוב 1", "a@b.c", QStringLiteral("line 1\r\nline 2")};
        EntryId id = NoEntry;
        QVERIFY(store->phoneBook().add(added, &id));
        added.id = id;
        QCOMPARE(*store->phoneBook().entry(id), added);
        PhoneBookEntry changed = added;
        changed.fields[PhoneBookEntry::Email] = QStringLiteral("new@b.c");
        QCOMPARE(store->phoneBook().update(added, changed), ChangeResult::Done);
        // added no longer matches the stored row, which now holds changed, so a second update
        // based on it reports Changed.
        QCOMPARE(store->phoneBook().update(added, changed), ChangeResult::Changed);
        // Removing by the stale added is refused in the same way; only the current values remove
        // the entry.
        QCOMPARE(store->phoneBook().remove(added), ChangeResult::Changed);
        QCOMPARE(store->phoneBook().remove(changed), ChangeResult::Done);
        // Once removed, the entry is reported Gone.
        QCOMPARE(store->phoneBook().remove(changed), ChangeResult::Gone);
        QList<PhoneBookEntry> book;
        QVERIFY(store->phoneBook().entries(&book));
        QVERIFY(book.isEmpty());
    }

    // Two editors opened on the same codes: the second save finds them changed.
    void codesAreNotWrittenOverAnotherSave()
    {
        const FeatureCodeList seen = store->codes().codesForEditor();
        FeatureCodeList first = seen;
        first[0] = QStringLiteral("*1");
        FeatureCodeList second = seen;
        second[1] = QStringLiteral("*2");
        QCOMPARE(store->codes().saveCodes(seen, first), ChangeResult::Done);
        // The second save is based on seen, which no longer matches the stored codes, so it is
        // refused and first stays in place.
        QCOMPARE(store->codes().saveCodes(seen, second), ChangeResult::Changed);
        QCOMPARE(store->codes().codesForEditor(), first);
    }

    void lockedFileFailsWithAReason()
    {
        // While the lock is held, both an add and a save of the codes fail with a non-empty
        // reason.
        WriteLock lock(folder->dataFile());
        QString error;
        QCOMPARE(store->registers().add(RegisterKind::Lines, entry("1"), nullptr, &error),
                 RegisterStore::AddResult::Failed);
        QVERIFY(!error.isEmpty());
        const FeatureCodeList seen = store->codes().codesForEditor();
        QCOMPARE(store->codes().saveCodes(seen, defaultFeatureCodes(), &error), ChangeResult::Failed);
        QVERIFY(!error.isEmpty());
    }

    void openFailsWithAReasonAndNoPassword()
    {
        QString error;
        QVERIFY(!DataFile::open(folder->dataFile(), QStringLiteral("wrong-secret"), &error));
        QVERIFY(!error.isEmpty());
        // The reason must not repeat the password it was given.
        QVERIFY(!error.contains(QStringLiteral("wrong-secret")));
    }
};

QTEST_GUILESS_MAIN(tst_Stores)
#include "tst_stores.moc"
