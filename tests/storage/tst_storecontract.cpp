// What every place the program keeps its data promises, run over each of
// them: the local data file and the site's PostgreSQL server (one the test
// runs itself). Another program on the same data is a second store opened on
// it: a second copy on the file, a second desk on the server.

#include "storage/DataFile.h"
#include "storage/FieldMerge.h"
#include "storage/server/ServerAdmin.h"
#include "storage/server/ServerSchema.h"
#include "storage/server/ServerStore.h"
#include "support/PostgresSandbox.h"
#include "support/ReplyDroppingProxy.h"
#include "support/TestFolder.h"

#include <QTemporaryDir>
#include <QTest>

#include <variant>

namespace {

// Every test below runs once for each row of the global "backend" column, and init picks one
// Backend for it; fresh must run before open, and each open gives a separate store over the same
// data, so two stores act as two programs.
class Backend {
public:
    virtual ~Backend() = default;
    // Empty data with the factory codes.
    virtual void fresh() = 0;
    // One more program on the same data.
    virtual std::unique_ptr<DataStore> open() = 0;
};

// Keeps the data in a TestFolder that lives only until the next fresh.
class FileBackend final : public Backend {
public:
    // Replacing the pointer destroys the previous test's folder, so no data is carried from one
    // test to the next; open before the first fresh would use a null folder.
    void fresh() override { m_folder = std::make_unique<TestFolder>(); }
    std::unique_ptr<DataStore> open() override { return m_folder->openStore(); }

private:
    std::unique_ptr<TestFolder> m_folder;
};

// One PostgreSQL sandbox serves the whole run; each fresh drops and rebuilds the pbxguide schema,
// while the "admin" user is made only once, by failure.
class ServerBackend final : public Backend {
public:
    // Returns an empty string only when the sandbox has no failure and the admin user exists;
    // while the sandbox reports a failure, no user is made and the fixed text is returned instead.
    QString failure()
    {
        // The roles come with the tables.
        if (m_server.failure().isEmpty() && !m_userMade) {
            // The QVERIFY checks inside fresh return only from fresh, so a problem there shows up
            // here as addUser or a later check failing, not as a stopped test.
            fresh();
            // m_userMade is set here only, so repeated calls never add the user twice.
            m_userMade = m_server.addUser(QStringLiteral("admin"), ServerSchema::AdminRole);
        }
        return m_userMade ? m_server.failure() : QStringLiteral("cannot make the user");
    }
    // CASCADE drops the tables and everything depending on them in one statement;
    // ServerAdmin::init then rebuilds the schema with the factory codes, connecting as the sandbox
    // superuser.
    void fresh() override
    {
        QVERIFY(!m_server.sql(QStringLiteral("DROP SCHEMA IF EXISTS pbxguide CASCADE")).isNull());
        // Passed to init as an out value; nothing reads it afterwards.
        int from = 0;
        QString error;
        QVERIFY2(ServerAdmin::init(m_server.settings(QString::fromLatin1(PostgresSandbox::Superuser)), &from,
                                   &error),
                 qPrintable(error));
    }
    std::unique_ptr<DataStore> open() override
    {
        // Each desk gets its own cache file, desk1.json, desk2.json and so on; m_desks is never
        // reset, so the names stay unique across every test of the run.
        return ServerStore::open(m_server.settings(QStringLiteral("admin")),
                                 m_cache.filePath(QStringLiteral("desk%1.json").arg(++m_desks)));
    }
    // A desk that reaches the server through the proxy.
    std::unique_ptr<ServerStore> openThrough(const ReplyDroppingProxy &proxy)
    {
        // Starts from the admin settings and points them at the proxy instead of the server's
        // socket folder.
        ServerSettings settings = m_server.settings(QStringLiteral("admin"));
        for (auto &[key, value] : settings.parameters) {
            // The proxy listens on the loopback address, so any host entry is rewritten; without a
            // host entry only the port below is added.
            if (key == u"host")
                value = QStringLiteral("127.0.0.1");
        }
        // Appended after any port already in the list, so both appear in the parameters.
        settings.parameters.append({QStringLiteral("port"), QString::number(proxy.port())});
        return ServerStore::open(settings, m_cache.filePath(QStringLiteral("desk%1.json").arg(++m_desks)));
    }
    // The path of the server's Unix socket for the default port 5432 in the sandbox's socket
    // folder; the proxy forwards to it.
    QString socket() const { return m_server.socketFolder() + QStringLiteral("/.s.PGSQL.5432"); }

private:
    // Made with the test object and kept until cleanupTestCase, so it stays up whichever backend
    // rows run.
    PostgresSandbox m_server;
    // Holds the desks' cache files; removed with the backend.
    QTemporaryDir m_cache;
    bool m_userMade = false;
    int m_desks = 0;
};

// What a change is made on.
enum class Target { Extensions, Lines, PhoneBook };

// Target::PhoneBook also maps to Extensions here; every caller only passes it register targets.
RegisterKind kindOf(Target target)
{
    return target == Target::Lines ? RegisterKind::Lines : RegisterKind::Extensions;
}

// The remark spans two lines joined by CR LF, so every entry compared whole below checks that such
// text comes back from the store unchanged.
PhoneBookEntry person(const QString &name, const QString &phone = QStringLiteral("03-1234567"))
{
    PhoneBookEntry entry;
    entry.fields[PhoneBookEntry::Name] = name;
    entry.fields[PhoneBookEntry::Phone1] = phone;
    // Fields not set here stay as a default PhoneBookEntry has them.
    entry.fields[PhoneBookEntry::Remark] = QStringLiteral("שורה 1\r\nשורה 2");
    return entry;
}

RegisterEntry extension(const QString &number, const QString &name = QStringLiteral("קבלה"))
{
    // Fields in the order id, number, name, group; NoEntry as the id marks an entry not yet
    // stored.
    return {NoEntry, number, name, QStringLiteral("הנהלה")};
}

// An entry of either kind, as the tests hand it around.
using AnyEntry = std::variant<RegisterEntry, PhoneBookEntry>;

EntryId idOf(const AnyEntry &entry)
{
    // Both alternatives have an id member, so one generic lambda serves either.
    return std::visit([](const auto &e) { return e.id; }, entry);
}

} // namespace

// Each slot runs once per backend row, with a fresh data set and two stores made in init and
// closed in cleanup.
class tst_StoreContract : public QObject {
    Q_OBJECT

    FileBackend m_file;
    // Created in initTestCase, so the server must start even for the file rows.
    std::unique_ptr<ServerBackend> m_server;
    // Not owned; points at m_file or at the object m_server holds.
    Backend *m_backend = nullptr;
    // The program under test, and another one on the same data.
    std::unique_ptr<DataStore> m_store;
    std::unique_ptr<DataStore> m_other;

    // Adds an entry of target through store; its identity, or NoEntry.
    static AnyEntry add(DataStore &store, Target target, const QString &key)
    {
        if (target == Target::PhoneBook) {
            PhoneBookEntry entry = person(key);
            QString error;
            // The new identity is written into the returned entry, so it can later stand for what
            // the user saw.
            if (!store.phoneBook().add(entry, &entry.id, &error))
                qWarning("add failed: %s", qPrintable(error));
            return entry;
        }
        RegisterEntry entry = extension(key);
        QString error;
        // Anything but Added, a duplicate number included, counts as a failure here.
        if (store.registers().add(kindOf(target), entry, &entry.id, &error)
            != RegisterStore::AddResult::Added)
            qWarning("add failed: %s", qPrintable(error));
        return entry;
    }
    // Entries in the order the store gives them; a failed read yields an empty list, which the
    // size checks of the callers catch.
    static QList<AnyEntry> stored(DataStore &store, Target target)
    {
        QList<AnyEntry> all;
        if (target == Target::PhoneBook) {
            QList<PhoneBookEntry> book;
            if (store.phoneBook().entries(&book))
                all = QList<AnyEntry>(book.cbegin(), book.cend());
        } else {
            QList<RegisterEntry> entries;
            if (store.registers().entries(kindOf(target), &entries))
                all = QList<AnyEntry>(entries.cbegin(), entries.cend());
        }
        return all;
    }
    // Sends seen as the state the user saw and a copy with only the name changed as the new one,
    // so the store can tell whether the entry still matches what was seen.
    static ChangeResult update(DataStore &store, Target target, const AnyEntry &seen, const QString &name,
                               QString *error = nullptr)
    {
        if (target == Target::PhoneBook) {
            PhoneBookEntry now = std::get<PhoneBookEntry>(seen);
            now.fields[PhoneBookEntry::Name] = name;
            // std::get throws if seen holds the other alternative; callers pair each target with
            // its kind of entry.
            return store.phoneBook().update(std::get<PhoneBookEntry>(seen), now, error);
        }
        RegisterEntry now = std::get<RegisterEntry>(seen);
        now.name = name;
        return store.registers().update(kindOf(target), std::get<RegisterEntry>(seen), now, error);
    }
    // Passes the whole seen entry, not just its id, so a delete is refused when the entry changed
    // meanwhile.
    static ChangeResult remove(DataStore &store, Target target, const AnyEntry &seen,
                               QString *error = nullptr)
    {
        if (target == Target::PhoneBook)
            return store.phoneBook().remove(std::get<PhoneBookEntry>(seen), error);
        return store.registers().remove(kindOf(target), std::get<RegisterEntry>(seen), error);
    }
    // Prefixes each row name with test, giving one row per register and one for the phone book.
    static void targets(const char *test)
    {
        QTest::addColumn<Target>("target");
        QTest::addRow("%s extensions", test) << Target::Extensions;
        QTest::addRow("%s lines", test) << Target::Lines;
        QTest::addRow("%s phone book", test) << Target::PhoneBook;
    }

private slots:
    // Global data: every slot runs once with "file" and once with "server".
    void initTestCase_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("file") << QStringLiteral("file");
        QTest::newRow("server") << QStringLiteral("server");
    }
    void initTestCase()
    {
        // The server is needed only by the server rows, yet it is checked here once for all of
        // them, so a sandbox that cannot start fails the run before any test.
        m_server = std::make_unique<ServerBackend>();
        const QString failure = m_server->failure();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    // Destroys the ServerBackend and its sandbox before the test object goes.
    void cleanupTestCase() { m_server.reset(); }
    void init()
    {
        QFETCH_GLOBAL(QString, backend);
        // The cast gives both branches of the conditional the same pointer type.
        m_backend = backend == u"server" ? static_cast<Backend *>(m_server.get()) : &m_file;
        // Fresh data before the stores open, so each test starts from empty data with the factory
        // codes.
        m_backend->fresh();
        m_store = m_backend->open();
        m_other = m_backend->open();
        QVERIFY(m_store && m_other);
        // Only the first store is checked for reachability; the other is checked only for being
        // made.
        QCOMPARE(m_store->unreachable(), QString());
    }
    void cleanup()
    {
        // Both stores are closed here, before the next init replaces the folder or drops the
        // schema under them.
        m_store.reset();
        m_other.reset();
    }

    // An id once handed out names that entry for good: after the last entry
    // is deleted, neither this program nor another, adding one by one or in
    // an import, gets its id again, and a list still showing it reaches nothing.
    void idsAreNeverReused_data()
    {
        QTest::addColumn<Target>("target");
        QTest::addColumn<bool>("byImport");
        for (const auto &[name, target] :
             {std::pair{"extensions", Target::Extensions}, std::pair{"lines", Target::Lines},
              std::pair{"phone book", Target::PhoneBook}}) {
            QTest::addRow("%s, added one by one", name) << target << false;
            QTest::addRow("%s, added by an import", name) << target << true;
        }
    }
    void idsAreNeverReused()
    {
        QFETCH(Target, target);
        QFETCH(bool, byImport);
        // The first entry stays, so the data never empties; the second, removed next, holds the
        // highest id handed out so far.
        add(*m_store, target, QStringLiteral("1"));
        const AnyEntry last = add(*m_store, target, QStringLiteral("2"));
        QVERIFY(idOf(last) != NoEntry);
        // The other program deletes it while this one still holds it as seen.
        QCOMPARE(remove(*m_other, target, last), ChangeResult::Done);

        // The same number and name again, by the other program.
        EntryId added = NoEntry;
        if (!byImport) {
            // Same number and name as the deleted entry, so only a new id tells them apart.
            added = idOf(add(*m_other, target, QStringLiteral("2")));
        } else if (target == Target::PhoneBook) {
            QList<PhoneBookEntry> batch{person(QStringLiteral("2"))};
            // addAll and writeAll write the new ids back into the batch, which is why it is passed
            // by pointer.
            QVERIFY(m_other->phoneBook().addAll(&batch));
            added = batch[0].id;
        } else {
            QList<RegisterEntry> batch{extension(QStringLiteral("2"))};
            QVERIFY(m_other->registers().writeAll(kindOf(target), &batch));
            added = batch[0].id;
        }
        // Read through the first store, so it must see what the other program did.
        const QList<AnyEntry> now = stored(*m_store, target);
        QCOMPARE(now.size(), 2);
        QCOMPARE(idOf(now[1]), added);
        // A greater id, not just a different one: the deleted id is not handed out again.
        QVERIFY2(added > idOf(last), qPrintable(QStringLiteral("%1 after %2").arg(added).arg(idOf(last))));
        // What the user still sees is the old entry, not the newcomer.
        QCOMPARE(remove(*m_store, target, last), ChangeResult::Gone);
        // Still Gone after the newcomer took the number and name, because the change is matched by
        // id.
        QCOMPARE(update(*m_store, target, last, QStringLiteral("x")), ChangeResult::Gone);
        QCOMPARE(stored(*m_store, target).size(), 2);
    }

    // The names a list shows are the entries' names with their identities,
    // in stored order, after others added, renamed and deleted entries.
    void namesAreTheEntriesNames()
    {
        // A duplicate name is allowed, and the order is that of adding, not of the names: b, a, c,
        // a.
        for (const char *key : {"b", "a", "c", "a"})
            add(*m_store, Target::PhoneBook, QString::fromLatin1(key));
        const QList<AnyEntry> before = stored(*m_other, Target::PhoneBook);
        // before[0] is "b", renamed; before[2] is "c", deleted; three entries remain: the new
        // name, "a" and "a".
        QCOMPARE(update(*m_other, Target::PhoneBook, before[0], QStringLiteral("שם חדש")),
                 ChangeResult::Done);
        QCOMPARE(remove(*m_other, Target::PhoneBook, before[2]), ChangeResult::Done);
        QList<PhoneBookEntry> entries;
        QVERIFY(m_store->phoneBook().entries(&entries));
        QList<PhoneBookName> names;
        QVERIFY(m_store->phoneBook().names(&names));
        QCOMPARE(names.size(), 3);
        // Names and entries are matched index by index, so both must come in the same stored
        // order.
        for (qsizetype i = 0; i < names.size(); ++i) {
            QCOMPARE(names[i].id, entries[i].id);
            QCOMPARE(names[i].name, entries[i].name());
        }
        QCOMPARE(names[0].name, QStringLiteral("שם חדש"));
    }

    // A change is written only while the entry still holds what the user
    // saw; otherwise nothing is written and the user learns which it was.
    void changeOfWhatWasSeen_data()
    {
        // Three targets, two kinds of change and four things done meanwhile make 24 rows.
        QTest::addColumn<Target>("target");
        QTest::addColumn<QString>("meanwhile"); // what the other program did first
        QTest::addColumn<bool>("removing");     // the change: a delete, otherwise an edit
        QTest::addColumn<ChangeResult>("result");
        for (const auto &[name, target] :
             {std::pair{"extensions", Target::Extensions}, std::pair{"lines", Target::Lines},
              std::pair{"phone book", Target::PhoneBook}}) {
            for (const bool removing : {false, true}) {
                const char *change = removing ? "delete" : "edit";
                // Rows whose meanwhile matches none of the cases handled in the test leave the
                // data untouched.
                QTest::addRow("%s: %s, unchanged", name, change)
                    << target << "nothing" << removing << ChangeResult::Done;
                QTest::addRow("%s: %s, a neighbour changed", name, change)
                    << target << "neighbour" << removing << ChangeResult::Done;
                QTest::addRow("%s: %s, changed meanwhile", name, change)
                    << target << "edit" << removing << ChangeResult::Changed;
                QTest::addRow("%s: %s, gone meanwhile", name, change)
                    << target << "delete" << removing << ChangeResult::Gone;
            }
        }
    }
    void changeOfWhatWasSeen()
    {
        QFETCH(Target, target);
        QFETCH(QString, meanwhile);
        QFETCH(bool, removing);
        QFETCH(ChangeResult, result);
        // The seen entry is the middle of three, so in the neighbour case entries on both sides of
        // it change.
        add(*m_store, target, QStringLiteral("10"));
        const AnyEntry seen = add(*m_store, target, QStringLiteral("20"));
        add(*m_store, target, QStringLiteral("30"));
        // The other program reads before changing anything, so before[1] is the same entry as
        // seen.
        const QList<AnyEntry> before = stored(*m_other, target);
        QCOMPARE(before.size(), 3);

        if (meanwhile == u"neighbour") {
            // Removes 10, renames 30 and adds 5; 20, the entry seen, stays as it was, so the
            // change is still Done.
            QCOMPARE(remove(*m_other, target, before[0]), ChangeResult::Done);
            QCOMPARE(update(*m_other, target, before[2], QStringLiteral("אחר")), ChangeResult::Done);
            add(*m_other, target, QStringLiteral("5"));
        } else if (meanwhile == u"edit") {
            QCOMPARE(update(*m_other, target, before[1], QStringLiteral("של אחר")), ChangeResult::Done);
        } else if (meanwhile == u"delete") {
            QCOMPARE(remove(*m_other, target, before[1]), ChangeResult::Done);
        }
        // What the data holds just before this program's change, the baseline for both outcomes.
        const QList<AnyEntry> others = stored(*m_other, target);

        QString error;
        const ChangeResult got = removing ? remove(*m_store, target, seen, &error)
                                          : update(*m_store, target, seen, QStringLiteral("שלי"), &error);
        QCOMPARE(got, result);
        // Any result but Done comes with an explanation for the user; Done comes with none.
        QCOMPARE(error.isEmpty(), result == ChangeResult::Done);
        const QList<AnyEntry> after = stored(*m_other, target);
        if (result != ChangeResult::Done) {
            // A refused change writes nothing at all.
            QCOMPARE(after, others);
            return;
        }
        // Exactly the entry seen, by its identity; every other stays as it was.
        QList<AnyEntry> expected = others;
        // Found by id, not by position, because the neighbour case shifts the entries around.
        const auto at = std::find_if(expected.begin(), expected.end(),
                                     [&](const AnyEntry &e) { return idOf(e) == idOf(seen); });
        QVERIFY(at != expected.end());
        if (removing) {
            expected.erase(at);
        } else if (target == Target::PhoneBook) {
            std::get<PhoneBookEntry>(*at).fields[PhoneBookEntry::Name] = QStringLiteral("שלי");
        } else {
            std::get<RegisterEntry>(*at).name = QStringLiteral("שלי");
        }
        QCOMPARE(after, expected);
    }

    // A register holds a number once; the two registers are apart, and a
    // number is its text (leading zeros count).
    void duplicateNumbers()
    {
        RegisterStore &registers = m_store->registers();
        EntryId first = NoEntry;
        // The first add records its id, used later to fetch the stored entry.
        QCOMPARE(registers.add(RegisterKind::Extensions, extension("10"), &first),
                 RegisterStore::AddResult::Added);
        // A different name does not make the number new.
        QCOMPARE(registers.add(RegisterKind::Extensions, extension("10", "אחר")),
                 RegisterStore::AddResult::Duplicate);
        // The other program is refused too, so the rule holds across stores, not just within one.
        QCOMPARE(m_other->registers().add(RegisterKind::Extensions, extension("10")),
                 RegisterStore::AddResult::Duplicate);
        // "010" is a different text from "10", so it is a number of its own.
        QCOMPARE(registers.add(RegisterKind::Extensions, extension("010")), RegisterStore::AddResult::Added);
        QCOMPARE(registers.add(RegisterKind::Lines, extension("10")), RegisterStore::AddResult::Added);
        // A number freed by a delete can be added again, as a new entry.
        const RegisterEntry ten = *registers.entry(RegisterKind::Extensions, first);
        QCOMPARE(m_other->registers().remove(RegisterKind::Extensions, ten), ChangeResult::Done);
        EntryId again = NoEntry;
        QCOMPARE(registers.add(RegisterKind::Extensions, extension("10"), &again),
                 RegisterStore::AddResult::Added);
        // The freed number comes back under a fresh id, not the deleted one.
        QVERIFY(again != first);
        QCOMPARE(stored(*m_store, Target::Extensions).size(), 2);
        QCOMPARE(stored(*m_store, Target::Lines).size(), 1);
    }

    // An import writes all its entries in one transaction or none of them.
    void importIsAllOrNothing_data()
    {
        QTest::addColumn<QString>("spoiler"); // the batch's last entry; empty: none
        QTest::newRow("all written") << "";
        QTest::newRow("a new number stored already") << "stored number";
        QTest::newRow("a number twice in the batch") << "twice";
        QTest::newRow("an entry to rewrite is gone") << "gone";
    }
    void importIsAllOrNothing()
    {
        QFETCH(QString, spoiler);
        // The stored entries are 100 and 200; the batch below renames 100 and adds 501 and 502,
        // one spoiler row adding a fourth.
        RegisterEntry kept = extension("100");
        QCOMPARE(m_store->registers().add(RegisterKind::Extensions, kept, &kept.id),
                 RegisterStore::AddResult::Added);
        RegisterEntry doomed = extension("200");
        QCOMPARE(m_store->registers().add(RegisterKind::Extensions, doomed, &doomed.id),
                 RegisterStore::AddResult::Added);
        const QList<AnyEntry> before = stored(*m_store, Target::Extensions);

        RegisterEntry renamed = kept;
        renamed.name = QStringLiteral("מרכזיה");
        // An entry with a stored id is written over that entry; one with NoEntry is added as new.
        QList<RegisterEntry> batch{extension("501", "חדש"), renamed, extension("502", "חדש")};
        if (spoiler == u"stored number") {
            batch << extension("200", "כפול");
        } else if (spoiler == u"twice") {
            batch << extension("501", "כפול");
        } else if (spoiler == u"gone") {
            // The other program deletes 200 first, so the batch rewrites an entry that no longer
            // exists.
            QCOMPARE(m_other->registers().remove(RegisterKind::Extensions, doomed), ChangeResult::Done);
            RegisterEntry rewrite = doomed;
            rewrite.name = QStringLiteral("שוב");
            batch << rewrite;
        }
        QString error;
        const bool written = m_store->registers().writeAll(RegisterKind::Extensions, &batch, &error);
        QCOMPARE(written, spoiler.isEmpty());
        if (!written) {
            QVERIFY(!error.isEmpty());
            // On failure the new entries keep NoEntry, so no id is handed back for something not
            // written.
            QCOMPARE(batch[0].id, NoEntry);
            QCOMPARE(batch[2].id, NoEntry);
            QList<AnyEntry> expected = before;
            // The deletion by the other program stands; only the import is undone, so 200, the
            // last entry before, is missing.
            if (spoiler == u"gone")
                expected.removeLast();
            QCOMPARE(stored(*m_other, Target::Extensions), expected);
            return;
        }
        // Every one of them, each under the identity the import handed back.
        const QList<AnyEntry> after = stored(*m_other, Target::Extensions);
        // Stored entries keep their places and new ones follow in batch order: 100 renamed, 200,
        // 501, 502.
        QCOMPARE(after, (QList<AnyEntry>{renamed, doomed, batch[0], batch[2]}));

        // The phone book's import, and its ids, likewise.
        QList<PhoneBookEntry> book{person(QStringLiteral("אחד")), person(QStringLiteral("שניים"), QString())};
        // The ids the import hands back into book must match the stored ones exactly, since whole
        // entries are compared.
        QVERIFY(m_store->phoneBook().addAll(&book));
        QCOMPARE(stored(*m_other, Target::PhoneBook), (QList<AnyEntry>{book[0], book[1]}));
    }

    // The other program changes one field while this one edits another: the
    // change is refused once, and saved again it writes only the field this
    // program changed, keeping the other's.
    void conflictKeepsUntouchedFields_data() { targets("conflict"); }
    void conflictKeepsUntouchedFields()
    {
        QFETCH(Target, target);
        const AnyEntry first = add(*m_store, target, QStringLiteral("40"));
        if (target == Target::PhoneBook) {
            const PhoneBookEntry seen = std::get<PhoneBookEntry>(first);
            PhoneBookEntry theirs = seen;
            // The other program sets Phone2 and clears the remark; this one changes the name and
            // the email.
            theirs.fields[PhoneBookEntry::Phone2] = QStringLiteral("050-7654321");
            theirs.fields[PhoneBookEntry::Remark] = QString();
            QCOMPARE(m_other->phoneBook().update(seen, theirs), ChangeResult::Done);
            PhoneBookEntry mine = seen;
            mine.fields[PhoneBookEntry::Name] = QStringLiteral("שלי");
            mine.fields[PhoneBookEntry::Email] = QStringLiteral("a@b.example");
            // Refused because the entry no longer matches seen, although the two changes touch
            // different fields.
            QCOMPARE(m_store->phoneBook().update(seen, mine), ChangeResult::Changed);
            const std::optional<PhoneBookEntry> now = m_store->phoneBook().entry(seen.id);
            QVERIFY(now);
            // merge starts from now and applies the fields mine changed from seen, so Phone2 stays
            // and the cleared remark stays cleared.
            QCOMPARE(m_store->phoneBook().update(*now, FieldMerge::merge(seen, mine, *now)),
                     ChangeResult::Done);
            // Their entry plus only the two fields this program changed.
            PhoneBookEntry expected = theirs;
            expected.fields[PhoneBookEntry::Name] = mine.fields[PhoneBookEntry::Name];
            expected.fields[PhoneBookEntry::Email] = mine.fields[PhoneBookEntry::Email];
            QCOMPARE(m_other->phoneBook().entry(seen.id), std::optional(expected));
            return;
        }
        const RegisterKind kind = kindOf(target);
        const RegisterEntry seen = std::get<RegisterEntry>(first);
        RegisterEntry theirs = seen;
        theirs.group = QStringLiteral("מחסן");
        QCOMPARE(m_other->registers().update(kind, seen, theirs), ChangeResult::Done);
        RegisterEntry mine = seen;
        mine.name = QStringLiteral("שלי");
        // The other program changed the group, this one the name; the first save is refused.
        QCOMPARE(m_store->registers().update(kind, seen, mine), ChangeResult::Changed);
        const std::optional<RegisterEntry> now = m_store->registers().entry(kind, seen.id);
        QVERIFY(now);
        QCOMPARE(m_store->registers().update(kind, *now, FieldMerge::merge(seen, mine, *now)),
                 ChangeResult::Done);
        // Number from the start, name from this program, group from the other.
        QCOMPARE(m_other->registers().entry(kind, seen.id),
                 std::optional(RegisterEntry{seen.id, seen.number, mine.name, theirs.group}));
    }

    // The same for the codes: the other program's slot stays.
    void codeConflictKeepsUntouchedSlots()
    {
        const FeatureCodeList seen = m_store->codes().codesForEditor();
        FeatureCodeList theirs = seen;
        // Slot 5 is the other program's, slot 7 this one's; after the merge both changes stand.
        theirs[5] = QStringLiteral("55");
        QCOMPARE(m_other->codes().saveCodes(seen, theirs), ChangeResult::Done);
        FeatureCodeList mine = seen;
        mine[7] = QStringLiteral("77");
        QCOMPARE(m_store->codes().saveCodes(seen, mine), ChangeResult::Changed);
        const FeatureCodeList now = m_store->codes().codesForEditor();
        QCOMPARE(m_store->codes().saveCodes(now, FieldMerge::merge(seen, mine, now)), ChangeResult::Done);
        FeatureCodeList expected = theirs;
        expected[7] = mine[7];
        QCOMPARE(m_other->codes().codesForEditor(), expected);
    }

    // The server kept a write but its answer was lost: the desk reports a
    // failure, and the same write tried again finds the first one instead of
    // adding a second copy.
    void lostAnswerWritesOnce_data()
    {
        QTest::addColumn<Target>("target");
        QTest::addColumn<bool>("byImport");
        for (const auto &[name, target] :
             {std::pair{"extensions", Target::Extensions}, std::pair{"phone book", Target::PhoneBook}}) {
            QTest::addRow("%s, one entry", name) << target << false;
            QTest::addRow("%s, an import", name) << target << true;
        }
    }
    void lostAnswerWritesOnce()
    {
        QFETCH_GLOBAL(QString, backend);
        // The file rows skip, so only the server rows reach the proxy.
        if (backend != u"server")
            QSKIP("the data file answers in the same process");
        QFETCH(Target, target);
        QFETCH(bool, byImport);
        // The proxy relays to the server's socket and can drop one answer on the way back.
        ReplyDroppingProxy proxy(m_server->socket());
        QVERIFY(proxy.port() != 0);
        const std::unique_ptr<ServerStore> desk = m_server->openThrough(proxy);
        QCOMPARE(desk->unreachable(), QString());

        QList<PhoneBookEntry> book{person(QStringLiteral("אחד")), person(QStringLiteral("שניים"))};
        QList<RegisterEntry> entries{extension(QStringLiteral("301")), extension(QStringLiteral("302"))};
        // Every branch returns whether the write was reported done; ids come back into book or
        // entries.
        const auto write = [&] {
            if (target == Target::PhoneBook && byImport)
                return desk->phoneBook().addAll(&book);
            if (target == Target::PhoneBook)
                return desk->phoneBook().add(book[0], &book[0].id);
            if (byImport)
                return desk->registers().writeAll(RegisterKind::Extensions, &entries);
            return desk->registers().add(RegisterKind::Extensions, entries[0], &entries[0].id)
                   == RegisterStore::AddResult::Added;
        };
        // For an import the answer to COMMIT is dropped, so the whole transaction is stored while
        // the desk hears nothing; a single add loses the answer to its INSERT.
        proxy.dropAnswerTo(byImport ? QByteArrayLiteral("COMMIT")
                                    : QByteArrayLiteral("INSERT INTO pbxguide."));
        // The write itself reaches the server; only the missing answer makes the desk report a
        // failure.
        QVERIFY(!write());
        QCOMPARE(proxy.dropped(), 1);
        // Polls for up to 10 seconds until the desk can reach the server again.
        QTRY_COMPARE_WITH_TIMEOUT(desk->unreachable(), QString(), 10000);
        // The same call again must find the write already stored and report the ids it has.
        QVERIFY(write());

        const qsizetype count = byImport ? 2 : 1;
        const QList<AnyEntry> now = stored(*m_other, target);
        // One copy of each entry, not two, and each under the id the desk reported.
        QCOMPARE(now.size(), count);
        for (qsizetype i = 0; i < count; ++i) {
            const EntryId id = target == Target::PhoneBook ? book[i].id : entries[i].id;
            QCOMPARE(idOf(now[i]), id);
        }
        // A new write, the same again on purpose, is a write of its own.
        if (target == Target::PhoneBook && !byImport) {
            QVERIFY(desk->phoneBook().add(book[0]));
            QCOMPARE(stored(*m_other, target).size(), 2);
        }
    }

    // The 36 codes are saved together, only while they are still what the
    // editor showed.
    void codes()
    {
        CodeStore &codes = m_store->codes();
        FeatureCodeList read;
        QVERIFY(codes.readCodes(&read));
        // readCodes and the editor's view both start from the factory codes.
        QCOMPARE(read, defaultFeatureCodes());
        const FeatureCodeList seen = codes.codesForEditor();
        QCOMPARE(seen, defaultFeatureCodes());

        FeatureCodeList mine = seen;
        mine[0] = QStringLiteral("*1");
        // Slot 35, the last of the 36, may be empty.
        mine[35] = QString();
        QCOMPARE(codes.saveCodes(seen, mine), ChangeResult::Done);
        QVERIFY(m_other->codes().readCodes(&read));
        QCOMPARE(read, mine);
        // Saving again from what this editor now shows.
        FeatureCodeList again = mine;
        again[1] = QStringLiteral("#2");
        // Saved from the codes now stored, so it is Done.
        QCOMPARE(codes.saveCodes(mine, again), ChangeResult::Done);

        // The other program's editor still shows the codes from before.
        FeatureCodeList theirs = mine;
        theirs[2] = QStringLiteral("99");
        QString error;
        // The other program's editor still shows mine, no longer what is stored, so the save is
        // refused with a reason and nothing is written.
        QCOMPARE(m_other->codes().saveCodes(mine, theirs, &error), ChangeResult::Changed);
        QVERIFY(!error.isEmpty());
        // Both stores still hold again, with slot 2 untouched.
        QCOMPARE(m_other->codes().codesForEditor(), again);
        QVERIFY(codes.readCodes(&read));
        QCOMPARE(read, again);
    }
};

QTEST_GUILESS_MAIN(tst_StoreContract)
#include "tst_storecontract.moc"
