/*
 * Tests the SQLite database layer and the data file over it. Each case runs on a fresh TestFolder
 * whose file is shaped with raw SQL through folder.sql and then opened through Database or the
 * store. Early cases check reading: stored order and column names, empty tables, unknown table
 * names, text kept exactly, NULL as empty text and UTF-8 decoding. Later ones check the file's
 * life: failed opens that never show the password, rollback, upgrades of earlier versions whose
 * ids are never reused, the numbers index, writes durable in the file alone, refusal of newer
 * files, all-or-nothing upgrades and a create that never overwrites.
 */
#include "storage/DataFile.h"
#include "storage/Database.h"
#include "storage/SchemaVersions.h"
#include "storage/Settings.h"
#include "support/TestFolder.h"

#include <QFile>
#include <QTest>

namespace {

// What the lasting ids added to a file of the first version.
const QString DropLastingIds =
    QStringLiteral("DROP TRIGGER stations_lasting_id; DROP TRIGGER lines_lasting_id;"
                   "DROP TRIGGER my_phone_lasting_id; DROP TABLE entry_ids;");

// The default password as text, for the opens that must succeed.
QString password()
{
    return QString::fromLatin1(Settings::DefaultDatabasePassword);
}

// SQLite's user_version as text, so it compares directly with
// QString::number(Database::SchemaVersion).
QString fileVersion(const TestFolder &folder)
{
    return folder.value(QStringLiteral("PRAGMA user_version"));
}

// The extension register as "id:number:name" lines in the store's order, e.g. "1:30:c". The
// two-argument arg fills %2 and %3 in one pass, so a number or name holding "%3" is not read as a
// placeholder.
QStringList ids(DataFile &file)
{
    QList<RegisterEntry> entries;
    file.registers().entries(RegisterKind::Extensions, &entries);
    QStringList list;
    for (const RegisterEntry &entry : entries)
        list << QStringLiteral("%1:%2:%3").arg(entry.id).arg(entry.number, entry.name);
    return list;
}

} // namespace

class tst_Database : public QObject {
    Q_OBJECT

private:
    // A failed query only warns and returns no rows, so the comparison that follows fails with the
    // SQL and error already in the log.
    static QList<QStringList> rows(Database &db, const QString &sql, QStringList *columns = nullptr)
    {
        Database::Rows read;
        QString error;
        if (!db.query(sql, {}, &read, &error))
            qWarning("%s: %s", qPrintable(sql), qPrintable(error));
        if (columns)
            *columns = read.columns;
        return read.rows;
    }

private slots:
    void readsStoredOrderWithColumnNames()
    {
        TestFolder folder;
        // The rows are written out of number order, so reading them by rowid proves they come back
        // as stored, "30" first, not sorted by number.
        folder.sql(QStringLiteral("INSERT INTO stations VALUES ('30', 'name 30', 'group'), "
                                  "('10', 'name 10', 'group'), ('20', 'name 20', 'group');"));
        auto db = folder.open();
        QVERIFY(db);
        QStringList columns;
        const QList<QStringList> read =
            rows(*db, QStringLiteral("SELECT * FROM stations ORDER BY rowid"), &columns);
        QCOMPARE(columns, (QStringList{"data_number", "data_name", "data_group"}));
        QCOMPARE(read.size(), 3);
        QCOMPARE(read[0][0], QStringLiteral("30"));
        QCOMPARE(read[2], (QStringList{"20", "name 20", "group"}));
        QStringList found;
        // The phone book table has six columns, the same six the insert in textRoundTripsVerbatim
        // fills.
        QVERIFY(db->tableColumns(QStringLiteral("my_phone"), &found));
        QCOMPARE(found.size(), 6);
    }

    void emptyTablesRead_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("stations") << "stations";
        QTest::newRow("lines") << "lines";
        QTest::newRow("my_phone") << "my_phone";
    }
    void emptyTablesRead()
    {
        QFETCH(QString, table);
        TestFolder folder;
        auto db = folder.open();
        Database::Rows read;
        QVERIFY(db->query(QStringLiteral("SELECT * FROM %1").arg(Database::quoted(table)), {}, &read));
        QVERIFY(read.rows.isEmpty());
        // The columns are known without a row.
        QVERIFY(read.columns.size() >= 3);
        int changes = -1;
        // A delete that matches nothing still succeeds and reports 0 changes. changes starts at
        // -1, so a count left unset shows.
        QVERIFY(db->execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(Database::quoted(table)),
                            {1}, &changes));
        QCOMPARE(changes, 0);
    }

    void unknownTableFails()
    {
        TestFolder folder;
        auto db = folder.open();
        // The name holds a quote and a second statement. tableColumns must refuse it as unknown,
        // and Database::quoted must make the whole string one identifier, so the SELECT fails on a
        // missing table and the DROP never runs; the row count of codes confirms this.
        const QString hostile = QStringLiteral("stations\"; DROP TABLE codes; --");
        QString error;
        QStringList columns;
        QVERIFY(!db->tableColumns(hostile, &columns, &error));
        QVERIFY(!error.isEmpty());
        Database::Rows read;
        QVERIFY(
            !db->query(QStringLiteral("SELECT * FROM %1").arg(Database::quoted(hostile)), {}, &read, &error));
        QCOMPARE(folder.column0(QStringLiteral("codes")).size(), 36);
    }

    void textRoundTripsVerbatim_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("hebrew") << QStringLiteral("ספר טלפונים");
        QTest::newRow("leading zeros") << QStringLiteral("012");
        QTest::newRow("empty") << QString();
        QTest::newRow("quotes") << QStringLiteral("O'Neil \"the\" \\ boss");
        QTest::newRow("sql") << QStringLiteral("'; DROP TABLE stations; --");
        QTest::newRow("several lines") << QStringLiteral("שורה 1\r\nשורה 2\nשורה 3");
        QTest::newRow("bidi controls") << QStringLiteral("\u202Eabc\u2066d\u2069 \u0591");
    }
    void textRoundTripsVerbatim()
    {
        QFETCH(QString, text);
        TestFolder folder;
        {
            // This connection closes at the end of its block, so the second open reads what
            // reached the file.
            auto db = folder.open();
            // Columns 0 and 5 take the text and column 2 a null QString. Quotes, SQL text, line
            // breaks and bidi controls must all come back unchanged, since they go in as bound
            // parameters.
            QVERIFY(db->execute(QStringLiteral("INSERT INTO my_phone VALUES (?, ?, ?, ?, ?, ?)"),
                                {text, text, QString(), QString(), QString(), text}));
        }
        auto db = folder.open();
        const QList<QStringList> book = rows(*db, QStringLiteral("SELECT * FROM my_phone"));
        QCOMPARE(book.size(), 1);
        QCOMPARE(book[0][0], text);
        QCOMPARE(book[0][5], text);
        QCOMPARE(book[0][2], QString());
        // stations stays empty, so the text of the "sql" row was stored and not run.
        QCOMPARE(folder.column0(QStringLiteral("stations")).size(), 0);
    }

    void nullReadsAsEmptyText()
    {
        TestFolder folder;
        // A table with no declared types holds a NULL and an integer. The NULL must read as a null
        // QString and the integer as "7".
        folder.sql(QStringLiteral("CREATE TABLE loose (a, b); INSERT INTO loose VALUES (NULL, 7);"));
        auto db = folder.open();
        QCOMPARE(rows(*db, QStringLiteral("SELECT * FROM loose")), (QList<QStringList>{{QString(), "7"}}));
    }

    // The row-by-row read gives each text as QString::fromUtf8 does, whatever
    // another tool left in the file, reusing one buffer from row to row.
    void rowReadTakesEveryTextAsUtf8()
    {
        const QList<QByteArray> stored{
            "d790d7a8d795d79a20d79ed790d793", // a long Hebrew text first, then shorter ones
            "efbbbf41",                       // a byte order mark first
            "41ff42",                         // a byte that is no UTF-8
            "41e282",                         // a sequence cut off at the end
            "f09f988041",                     // outside the basic plane
            "",                               // empty
        };
        TestFolder folder;
        QString values;
        // A CAST of a blob literal stores the raw bytes as TEXT without any check, so bytes that
        // are not UTF-8 reach the file as another tool could leave them. An empty hex gives an
        // empty text, and a last NULL row follows.
        for (const QByteArray &hex : stored)
            values += QStringLiteral("(CAST(X'%1' AS TEXT)),").arg(QString::fromLatin1(hex));
        values += QStringLiteral("(NULL)");
        folder.sql(QStringLiteral("CREATE TABLE loose (a); INSERT INTO loose VALUES %1;").arg(values));
        auto db = folder.open();
        QString reused;
        QStringList read;
        QStringList whole;
        // Each row is read twice. readText writes into one QString kept across rows, where a long
        // value first and shorter ones after would show any leftover characters. text() returns a
        // fresh string.
        QVERIFY(db->readRows(QStringLiteral("SELECT a FROM loose ORDER BY rowid"), {},
                             [&](const Database::StatementRow &row) {
                                 row.readText(0, &reused);
                                 read << reused;
                                 whole << row.text(0);
                             }));
        // The expected values come from QString::fromUtf8 itself, so the mark, the bad byte and
        // the cut sequence must decode exactly as it decodes them, with NULL as a null QString.
        QStringList expected;
        for (const QByteArray &hex : stored)
            expected << QString::fromUtf8(QByteArray::fromHex(hex));
        expected << QString();
        QCOMPARE(read, expected);
        QCOMPARE(whole, expected);
    }

    void openFails_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("password");
        // A null content means no file at all, while QByteArray("") is empty but not null and
        // writes a zero-length file.
        QTest::newRow("missing file") << QByteArray() << QString();
        QTest::newRow("zero length") << QByteArray("") << QString();
        // The length 27 is given because the text holds a NUL, which would otherwise end it early.
        QTest::newRow("not a database") << QByteArray("Standard Jet DB\0 not really", 27) << QString();
        // "keep" leaves the real data file in place, so only the wrong password makes the open
        // fail.
        QTest::newRow("wrong password") << QByteArray("keep") << QStringLiteral("123456");
    }
    void openFails()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, password);
        // Only "keep" needs a real data file. The other rows start empty and write their content,
        // if any.
        TestFolder folder(content == "keep" ? TestFolder::WithDataFile : TestFolder::Empty);
        if (!content.isNull() && content != "keep") {
            QFile file(folder.dataFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const QString key =
            password.isEmpty() ? QString::fromLatin1(Settings::DefaultDatabasePassword) : password;
        QString error;
        QVERIFY(!Database::open(folder.dataFile(), key, &error));
        QVERIFY(!error.isEmpty());
        // The key used is looked for in the message, whatever the failure.
        QVERIFY2(!error.contains(key), "the password must never appear in a message");
    }

    void transactionRollsBackOnFailure()
    {
        TestFolder folder;
        auto db = folder.open();
        QString error;
        // The callback first changes every code, then returns false with its own reason. The
        // transaction must not commit, must pass that reason out as the error, and must undo the
        // update.
        const bool committed = db->transaction(
            [&](QString *reason) {
                // A failed execute writes its error into reason and returns false at once, so that
                // error would be the one the test sees.
                if (!db->execute(QStringLiteral("UPDATE codes SET code = 'changed'"), {}, nullptr, nullptr,
                                 reason))
                    return false;
                *reason = QStringLiteral("stopped half way");
                return false;
            },
            &error);
        QVERIFY(!committed);
        QCOMPARE(error, QStringLiteral("stopped half way"));
        QCOMPARE(folder.column0(QStringLiteral("codes")).first(), QStringLiteral("0"));
    }

    // Every earlier kind of file opens with its rows, ids and order and is
    // brought to this version; the previous program, which reads no version,
    // still reads and writes it, and its adds never take an id handed out before.
    void earlierVersionsOpen_data()
    {
        QTest::addColumn<QString>("arrange");
        QTest::addColumn<QString>("nextId"); // of the row the previous program adds after the upgrade
        // The arrange strings set the version. DropLastingIds turns a fresh file back into one
        // without lasting ids.
        QTest::newRow("no version, plain ids")
            << QStringLiteral("PRAGMA user_version = 0;") + DropLastingIds << "3";
        QTest::newRow("first version, plain ids")
            << QStringLiteral("PRAGMA user_version = 1;") + DropLastingIds << "3";
        // As the previous program made and left it.
        QTest::newRow("first version, lasting ids") << QStringLiteral("PRAGMA user_version = 1;") << "4";
        QTest::newRow("this version") << QString() << "4";
    }
    void earlierVersionsOpen()
    {
        QFETCH(QString, arrange);
        QFETCH(QString, nextId);
        TestFolder folder;
        // Numbers 30, 10 and 20 take ids 1, 2 and 3, and 20 is deleted at once. Where lasting ids
        // exist, id 3 is recorded as handed out; where they are dropped, nothing records it.
        folder.sql(
            arrange
            + QStringLiteral("INSERT INTO stations VALUES ('30','c','x'),('10','a','x'),('20','b','x');"
                             "DELETE FROM stations WHERE data_number = '20';"));
        {
            auto file = folder.openStore();
            QVERIFY(file);
            // Opening through the store upgrades the file, and the entries keep their ids and
            // order.
            QCOMPARE(ids(*file), (QStringList{"1:30:c", "2:10:a"}));
        }
        QCOMPARE(fileVersion(folder), QString::number(Database::SchemaVersion));

        // The previous program's add, edit and delete.
        folder.sql(
            QStringLiteral("INSERT INTO stations (data_number, data_name, data_group) VALUES ('40','d','x');"
                           "UPDATE stations SET data_name = 'A' WHERE rowid = 2;"
                           "DELETE FROM stations WHERE rowid = 1;"));
        // The reopen follows raw SQL written as the previous program would write it: insert 40,
        // rename id 2, delete id 1. With plain ids before the upgrade, 40 takes 3, the next after
        // the largest id left. With lasting ids it takes 4, since 3 was given to 20.
        auto file = folder.openStore();
        QCOMPARE(ids(*file), (QStringList{"2:10:A", nextId + ":40:d"}));
        // Its delete of the last entry and its add: a fresh id, even from a program that knows nothing of
        // ids.
        folder.sql(QStringLiteral("DELETE FROM stations WHERE data_number = '40';"
                                  "INSERT INTO stations VALUES ('50','e','x');"));
        // Deleting 40 leaves 10 at id 2 as the largest, so SQLite's own rowid choice would give 3
        // again. The same open store must instead see 50 at nextId plus one, i.e. 4 or 5.
        QCOMPARE(ids(*file), (QStringList{"2:10:A", QString::number(nextId.toInt() + 1) + ":50:e"}));
    }

    // The check for a number already there reads the registers' numbers
    // through an index: a new file has it, an older one gets it when opened,
    // without a new version; a file that cannot take it opens all the same.
    void numbersIndexed_data()
    {
        // Each row shapes the file, says whether another program holds the write lock during the
        // open, and lists the tables that must end with a numbers index.
        QTest::addColumn<QString>("arrange");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QStringList>("indexed");
        const QString dropIndexes = QStringLiteral("DROP INDEX stations_number; DROP INDEX lines_number;");
        const QStringList both{"stations", "lines"};
        QTest::newRow("new file") << QString() << false << both;
        QTest::newRow("this version without") << dropIndexes << false << both;
        QTest::newRow("first version without")
            << dropIndexes + QStringLiteral("PRAGMA user_version = 1;") + DropLastingIds << false << both;
        // A lines table with other column names gets no index, and the open still succeeds with
        // stations indexed.
        QTest::newRow("lines of another tool")
            << dropIndexes
                   + QStringLiteral("DROP TABLE lines; CREATE TABLE lines (nr TEXT, name TEXT, grp TEXT);")
            << false << QStringList{"stations"};
        // While a WriteLock is held nothing can be written, so no index is made, yet the file
        // opens and reads.
        QTest::newRow("held by another program") << dropIndexes << true << QStringList();
    }
    void numbersIndexed()
    {
        QFETCH(QString, arrange);
        QFETCH(bool, locked);
        QFETCH(QStringList, indexed);
        TestFolder folder;
        folder.sql(arrange + QStringLiteral("INSERT INTO stations VALUES ('10','a','x');"));
        {
            // The lock lives only for this block, so it is released before the checks below read
            // the file.
            auto lock = locked ? std::make_unique<WriteLock>(folder.dataFile()) : nullptr;
            auto file = folder.openStore();
            QVERIFY(file);
            QCOMPARE(ids(*file), QStringList{"1:10:a"});
        }
        QCOMPARE(fileVersion(folder), QString::number(Database::SchemaVersion));
        const QStringList names = folder.column(QStringLiteral("sqlite_master"), QStringLiteral("name"));
        // Each index is named after its table plus "_number" and must exist exactly when the table
        // is listed.
        for (const QString &table : {QStringLiteral("stations"), QStringLiteral("lines")})
            QVERIFY2(names.contains(table + QStringLiteral("_number")) == indexed.contains(table),
                     qPrintable(names.join(u' ')));
    }

    // Each write the user is told is done is on the disk when told: its
    // journal is left with its header cleared (a journal merely deleted can
    // come back after a power cut and undo it), and the file alone, copied
    // while the program still has it open, holds the write.
    void writesEndOnTheDiskInTheFileAlone_data()
    {
        // write picks which of four writes follows the first contact. numbers and names are what
        // the first columns of stations and my_phone must hold in the copied file.
        QTest::addColumn<int>("write");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QStringList>("names");
        const QString first = QStringLiteral("דנה");
        QTest::newRow("register add") << 0 << QStringList{"20"} << QStringList{first};
        QTest::newRow("register import") << 1 << QStringList{"21"} << QStringList{first};
        QTest::newRow("phone book add") << 2 << QStringList() << QStringList{first, QStringLiteral("אבי")};
        QTest::newRow("phone book edit") << 3 << QStringList() << QStringList{QStringLiteral("דנה לוי")};
    }
    void writesEndOnTheDiskInTheFileAlone()
    {
        QFETCH(int, write);
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, names);
        TestFolder folder;
        auto file = folder.openStore();
        QVERIFY(file);
        // One contact is always stored first, so even the register cases leave a phone book row in
        // the copy.
        PhoneBookEntry contact;
        contact.fields[PhoneBookEntry::Name] = QStringLiteral("דנה");
        QVERIFY(file->phoneBook().add(contact, &contact.id));
        QList<RegisterEntry> imported{
            {NoEntry, QStringLiteral("21"), QStringLiteral("b"), QStringLiteral("x")}};
        // changed copies the stored contact, id included. Case 2 adds it as a second entry with
        // the new name; case 3 updates the stored contact to it.
        PhoneBookEntry changed = contact;
        switch (write) {
        case 0:
            QCOMPARE(file->registers().add(RegisterKind::Extensions, {NoEntry, "20", "a", "x"}),
                     RegisterStore::AddResult::Added);
            break;
        case 1:
            QVERIFY(file->registers().writeAll(RegisterKind::Extensions, &imported));
            break;
        case 2:
            changed.fields[PhoneBookEntry::Name] = names.last();
            QVERIFY(file->phoneBook().add(changed));
            break;
        case 3:
            changed.fields[PhoneBookEntry::Name] = names.last();
            QCOMPARE(file->phoneBook().update(contact, changed), ChangeResult::Done);
            break;
        }
        // The journal must still exist after the write, and its first eight bytes must be zero.
        // That is the cleared header SQLite ignores when it finds the journal later.
        QFile journal(folder.dataFile() + QStringLiteral("-journal"));
        QVERIFY(journal.open(QIODevice::ReadOnly));
        QCOMPARE(journal.read(8), QByteArray(8, '\0'));

        // Only the main file is copied, with the store still open, and read in a new folder. The
        // write must be there without its journal.
        TestFolder copy(TestFolder::Empty);
        QVERIFY(QFile::copy(folder.dataFile(), copy.dataFile()));
        QCOMPARE(copy.column0(QStringLiteral("stations")), numbers);
        QCOMPARE(copy.column0(QStringLiteral("my_phone")), names);
    }

    // A file of a newer program is not opened, and not written: the user is
    // told in their words, the log gets the versions.
    void newerFileIsRefused()
    {
        TestFolder folder;
        // One past the version this program knows, with a row that must survive untouched.
        const QString newer = QString::number(Database::SchemaVersion + 1);
        folder.sql(QStringLiteral("PRAGMA user_version = %1; INSERT INTO stations VALUES ('1','a','x');")
                       .arg(newer));
        QString error;
        QString message;
        // openInFolder fills message with the user's text and error with the log's text, which
        // must name the newer version.
        QVERIFY(!DataFile::openInFolder(folder.path(), &error, &message));
        QCOMPARE(message, SchemaVersions::NewerFileMessage);
        QVERIFY2(error.contains(QStringLiteral("newer")) && error.contains(newer), qPrintable(error));
        bool isNewer = false;
        // Database::open reports the same case through isNewer.
        QVERIFY(!Database::open(folder.dataFile(), password(), &error, &isNewer));
        QVERIFY(isNewer);
        // Any other failure says nothing more than that the file cannot be opened.
        message.clear();
        // A wrong password is a different failure and leaves message empty.
        QVERIFY(!DataFile::open(folder.dataFile(), QStringLiteral("wrong"), &error, &message));
        QVERIFY(message.isEmpty());
        // Neither attempt wrote anything: the version and the row are as set.
        QCOMPARE(fileVersion(folder), newer);
        QCOMPARE(folder.column0(QStringLiteral("stations")), QStringList{"1"});
    }

    // An upgrade that cannot be written leaves the file as it was, and the
    // file still opens; the next open upgrades it.
    void upgradeIsAllOrNothing_data()
    {
        QTest::addColumn<bool>("locked"); // by another program; otherwise a step fails half way
        QTest::newRow("a step fails") << false;
        QTest::newRow("another program holds the file") << true;
    }
    void upgradeIsAllOrNothing()
    {
        QFETCH(bool, locked);
        TestFolder folder;
        // A first-version file without lasting ids, so the open has an upgrade to make.
        folder.sql(QStringLiteral("PRAGMA user_version = 1;") + DropLastingIds
                   + QStringLiteral("INSERT INTO stations VALUES ('1','a','x');"));
        // Only the unlocked row breaks the phone book, so the other row can upgrade later.
        if (!locked) {
            // The phone book without row ids: the step fails after the register's triggers were made.
            folder.sql(
                QStringLiteral("DROP TABLE my_phone; CREATE TABLE my_phone (name TEXT PRIMARY KEY, phone1,"
                               " phone2, address, email, remark) WITHOUT ROWID;"));
        }
        {
            // Either way the open succeeds and reads the register as it was.
            auto lock = locked ? std::make_unique<WriteLock>(folder.dataFile()) : nullptr;
            auto file = folder.openStore();
            QVERIFY(file);
            QCOMPARE(ids(*file), QStringList{"1:1:a"});
        }
        // The version is still 1 and nothing of the upgrade is left: no entry_ids table and no
        // trigger, even though the failing step came after the triggers were made.
        QCOMPARE(fileVersion(folder), QStringLiteral("1"));
        const QStringList names = folder.column(QStringLiteral("sqlite_master"), QStringLiteral("name"));
        QVERIFY2(!names.contains(QStringLiteral("entry_ids"))
                     && !names.contains(QStringLiteral("stations_lasting_id")),
                 qPrintable(names.join(u' ')));
        // Once the lock is gone, the same file upgrades to the current version. The WITHOUT ROWID
        // phone book of the other row would fail the step again, so only this row tries.
        if (locked) {
            QVERIFY(folder.openStore());
            QCOMPARE(fileVersion(folder), QString::number(Database::SchemaVersion));
        }
    }

    void createNeverOverwrites()
    {
        TestFolder folder;
        // The existing file is marked first, so a create that overwrote it would lose 'kept'.
        folder.sql(QStringLiteral("UPDATE codes SET code = 'kept'"));
        // A create on a path that already holds a file must fail.
        QVERIFY(!Database::create(folder.dataFile(), QString::fromLatin1(Settings::DefaultDatabasePassword)));
        QCOMPARE(folder.column0(QStringLiteral("codes")).first(), QStringLiteral("kept"));
    }
};

// Runs the test class under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_Database)
#include "tst_database.moc"
