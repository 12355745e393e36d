#include "storage/Database.h"
#include "storage/Settings.h"
#include "support/TestFolder.h"

#include <QFile>
#include <QTest>

class tst_Database : public QObject {
    Q_OBJECT

private:
    // Adds register rows through a cursor, as the entry dialogs do.
    static void addStations(Database &db, const QStringList &numbers)
    {
        auto table = db.openTable(QStringLiteral("stations"));
        QVERIFY(table);
        for (const QString &number : numbers) {
            QVERIFY(table->addNew({{"data_number", number},
                                   {"data_name", QStringLiteral("name ") + number},
                                   {"data_group", QStringLiteral("group")}}));
        }
    }

private slots:
    void walkReadsStoredOrderByPositionAndName()
    {
        TestFolder folder;
        auto db = folder.open();
        QVERIFY(db);
        addStations(*db, {QStringLiteral("30"), QStringLiteral("10"), QStringLiteral("20")});

        auto table = db->openTable(QStringLiteral("stations"));
        QVERIFY(table);
        QCOMPARE(table->recordCount(), 3);
        QStringList walked;
        table->moveFirst();
        for (int i = 0; i < table->recordCount(); ++i, table->moveNext())
            walked << table->text("data_number");
        QCOMPARE(walked, (QStringList{"30", "10", "20"}));
        QVERIFY(table->atEnd());

        table->moveFirst();
        table->move(2);
        QCOMPARE(table->text(0), QStringLiteral("20"));
        QCOMPARE(table->text(1), QStringLiteral("name 20"));
        QCOMPARE(table->text("data_group"), QStringLiteral("group"));

        bool ok = true;
        table->text(3, &ok);
        QVERIFY(!ok);
        table->text("no_such_column", &ok);
        QVERIFY(!ok);
    }

    void emptyTablesOpen_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("stations") << "stations";
        QTest::newRow("lines") << "lines";
        QTest::newRow("my_phone") << "my_phone";
    }
    void emptyTablesOpen()
    {
        QFETCH(QString, table);
        TestFolder folder;
        auto db = folder.open();
        auto cursor = db->openTable(table);
        QVERIFY(cursor);
        QCOMPARE(cursor->recordCount(), 0);
        cursor->moveFirst();
        QVERIFY(cursor->atEnd());
        bool ok = true;
        QCOMPARE(cursor->text(0, &ok), QString());
        QVERIFY(!ok);
        QVERIFY(!cursor->update({{0, "x"}}));
        QVERIFY(!cursor->remove());
    }

    void unknownTableFails()
    {
        TestFolder folder;
        auto db = folder.open();
        QString error;
        QVERIFY(!db->openTable(QStringLiteral("stations\"; DROP TABLE codes; --"), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(folder.column0(QStringLiteral("codes")).size(), 36);
    }

    // A kept cursor still addresses the rows it showed after a delete; a
    // reopened one sees the shifted positions.
    void positionsAfterDelete()
    {
        TestFolder folder;
        auto db = folder.open();
        addStations(*db, {"1", "2", "3", "4"});

        auto kept = db->openTable(QStringLiteral("stations"));
        auto other = db->openTable(QStringLiteral("stations"));
        other->moveFirst();
        other->move(1);
        QVERIFY(other->remove());

        kept->moveFirst();
        kept->move(2);
        QCOMPARE(kept->text("data_number"), QStringLiteral("3"));
        kept->moveFirst();
        kept->move(1);
        bool ok = true;
        kept->text("data_number", &ok);
        QVERIFY2(!ok, "a deleted row must not read as another row");
        QVERIFY(!kept->update({{"data_name", "x"}}));

        auto fresh = db->openTable(QStringLiteral("stations"));
        QCOMPARE(fresh->recordCount(), 3);
        fresh->moveFirst();
        fresh->move(1);
        QCOMPARE(fresh->text("data_number"), QStringLiteral("3"));
    }

    // A long row-by-row walk reads ahead; it still shows exactly the rows of its
    // snapshot: a row removed since reads as gone, a row added since is not met,
    // and a row read again after a jump shows what is stored now.
    void longWalkSeesItsSnapshot()
    {
        TestFolder folder;
        folder.sql(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                           "INSERT INTO stations (data_number, data_name, data_group) "
                           "SELECT i, 'name ' || i, '' FROM n"));
        auto db = folder.open();
        auto walk = db->openTable(QStringLiteral("stations"));
        QCOMPARE(walk->recordCount(), 1000);
        walk->moveFirst();
        QCOMPARE(walk->text("data_number"), QStringLiteral("1"));

        folder.sql(QStringLiteral("DELETE FROM stations WHERE data_number IN ('300', '600');"
                                  "UPDATE stations SET data_name = 'changed' WHERE data_number = '900';"
                                  "INSERT INTO stations (data_number) VALUES ('new')"));
        QStringList numbers;
        int gone = 0;
        for (walk->moveNext(); !walk->atEnd(); walk->moveNext()) {
            bool ok = false;
            const QString number = walk->text("data_number", &ok);
            ok ? void(numbers << number) : void(++gone);
        }
        QCOMPARE(gone, 2);
        QCOMPARE(numbers.size(), 997);
        QCOMPARE(numbers.first(), QStringLiteral("2"));
        QCOMPARE(numbers.last(), QStringLiteral("1000"));
        QVERIFY(!numbers.contains(QStringLiteral("new")));

        walk->moveFirst();
        walk->move(899);
        QCOMPARE(walk->text("data_name"), QStringLiteral("changed"));
    }

    void updateKeepsPosition()
    {
        TestFolder folder;
        auto db = folder.open();
        addStations(*db, {"1", "2", "3"});
        auto table = db->openTable(QStringLiteral("stations"));
        table->moveFirst();
        table->move(1);
        QVERIFY(table->update({{"data_name", "new"}, {"data_group", "dept"}}));
        QCOMPARE(table->text("data_name"), QStringLiteral("new"));

        auto fresh = db->openTable(QStringLiteral("stations"));
        fresh->moveFirst();
        fresh->move(1);
        QCOMPARE(fresh->text("data_number"), QStringLiteral("2"));
        QCOMPARE(fresh->text("data_group"), QStringLiteral("dept"));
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
            auto db = folder.open();
            auto book = db->openTable(QStringLiteral("my_phone"));
            QVERIFY(book->addNew(
                {{0, text}, {1, text}, {2, QString()}, {3, QString()}, {4, QString()}, {5, text}}));
        }
        auto db = folder.open();
        auto book = db->openTable(QStringLiteral("my_phone"));
        QCOMPARE(book->recordCount(), 1);
        book->moveFirst();
        QCOMPARE(book->text(0), text);
        QCOMPARE(book->text(5), text);
        bool ok = false;
        QCOMPARE(book->text(2, &ok), QString());
        QVERIFY(ok);
        QCOMPARE(folder.column0(QStringLiteral("stations")).size(), 0);
    }

    void nullReadsAsEmptyText()
    {
        TestFolder folder;
        folder.sql(QStringLiteral("CREATE TABLE loose (a, b); INSERT INTO loose VALUES (NULL, 7);"));
        auto db = folder.open();
        auto table = db->openTable(QStringLiteral("loose"));
        table->moveFirst();
        bool ok = false;
        QCOMPARE(table->text(0, &ok), QString());
        QVERIFY(ok);
        QCOMPARE(table->text(1), QStringLiteral("7"));
    }

    void openFails_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("password");
        QTest::newRow("missing file") << QByteArray() << QString();
        QTest::newRow("zero length") << QByteArray("") << QString();
        QTest::newRow("not a database") << QByteArray("Standard Jet DB\0 not really", 27) << QString();
        QTest::newRow("wrong password") << QByteArray("keep") << QStringLiteral("123456");
    }
    void openFails()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, password);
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
        QVERIFY2(!error.contains(key), "the password must never appear in a message");
    }

    void transactionRollsBackOnFailure()
    {
        TestFolder folder;
        auto db = folder.open();
        QString error;
        const bool committed = db->transaction(
            [&](QString *reason) {
                auto codes = db->openTable(QStringLiteral("codes"));
                codes->moveFirst();
                if (!codes->update({{0, "changed"}}))
                    return false;
                *reason = QStringLiteral("stopped half way");
                return false;
            },
            &error);
        QVERIFY(!committed);
        QCOMPARE(error, QStringLiteral("stopped half way"));
        QCOMPARE(folder.column0(QStringLiteral("codes")).first(), QStringLiteral("0"));
    }

    void createNeverOverwrites()
    {
        TestFolder folder;
        folder.sql(QStringLiteral("UPDATE codes SET code = 'kept'"));
        QVERIFY(!Database::create(folder.dataFile(), QString::fromLatin1(Settings::DefaultDatabasePassword)));
        QCOMPARE(folder.column0(QStringLiteral("codes")).first(), QStringLiteral("kept"));
    }
};

QTEST_GUILESS_MAIN(tst_Database)
#include "tst_database.moc"
