/*
 * Tests where the feature codes live in the data file: a fresh file holds the defaults, the
 * defaults match the table kept under the test data, start-up reading and the editor behave
 * differently by row count, and saving fills the first 36 rows. Each test builds its own
 * TestFolder, sets its rows, then opens a connection that the functions under test use.
 */
#include "domain/FeatureCodes.h"
#include "storage/Database.h"
#include "storage/FeatureCodeTable.h"
#include "support/TestFolder.h"

#include <QTest>

namespace {

// Rows "c0", "c1", ... as a site's own codes.
QStringList siteCodes(int count)
{
    // siteCodes(3) gives "c0", "c1", "c2"; a count of zero gives an empty list, as the "none" row
    // uses.
    QStringList codes;
    for (int i = 0; i < count; ++i)
        codes << QStringLiteral("c%1").arg(i);
    return codes;
}

// Copied into a QStringList so QCOMPARE can compare and print the whole list.
QStringList toList(const FeatureCodeList &codes)
{
    return QStringList(codes.begin(), codes.end());
}

} // namespace

class tst_FeatureCodes : public QObject {
    Q_OBJECT

private slots:
    void freshFileHoldsTheDefaults()
    {
        TestFolder folder;
        QCOMPARE(folder.column0(QStringLiteral("codes")), toList(defaultFeatureCodes()));
        // Slots 3 and 8 share a default, so a check that rejected duplicate codes would fail on
        // the defaults themselves.
        QCOMPARE(defaultFeatureCodes()[3], defaultFeatureCodes()[8]); // equal codes are allowed
    }

    // The factory codes and the feature names beside them, as reviewed: a
    // changed default is a diff of the table in tests/data.
    void defaultsAreTheReviewedOnes()
    {
        QFile table(QStringLiteral(PBX_TEST_DATA "/default-codes.tsv"));
        QVERIFY(table.open(QIODevice::ReadOnly | QIODevice::Text));
        // slot counts the lines that are not comments; each line must carry its own index, so a
        // missing, extra or reordered line fails right there.
        int slot = 0;
        for (const QString &line : QString::fromUtf8(table.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            if (line.startsWith(u'#'))
                continue;
            const QStringList fields = line.split(u'\t');
            QCOMPARE(fields.size(), 3);
            QCOMPARE(fields[0].toInt(), slot);
            // Checked before the arrays are indexed, so a line past the last slot fails instead of
            // reading out of range.
            QVERIFY(slot < FeatureCodeCount);
            QCOMPARE(defaultFeatureCodes()[slot], fields[1]);
            QCOMPARE(featureCodeSlots()[slot].name.toString(), fields[2]);
            ++slot;
        }
        // Catches a table shorter than FeatureCodeCount.
        QCOMPARE(slot, FeatureCodeCount);
    }

    // Start-up reads exactly 36 rows; the editor shows what there is and the defaults for the rest.
    void readByRowCount_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("startupReads");
        QTest::addColumn<QStringList>("editorShows");
        const QStringList defaults = toList(defaultFeatureCodes());
        QTest::newRow("none") << 0 << false << defaults;
        // For 35 rows start-up refuses, while the editor shows c0 to c34 and then only the default
        // of slot 35.
        QTest::newRow("35") << 35 << false << siteCodes(35) + defaults.mid(35);
        QTest::newRow("36") << 36 << true << siteCodes(36);
        // With 40 rows both take only c0 to c35.
        QTest::newRow("40") << 40 << true << siteCodes(36);
    }
    void readByRowCount()
    {
        QFETCH(int, rows);
        QFETCH(bool, startupReads);
        QFETCH(QStringList, editorShows);
        TestFolder folder;
        folder.setCodeRows(siteCodes(rows));
        auto db = folder.open();

        FeatureCodeList read;
        QCOMPARE(readFeatureCodes(*db, &read), startupReads);
        // read is checked only when the read reports success.
        if (startupReads)
            QCOMPARE(toList(read), siteCodes(36));
        QCOMPARE(toList(loadFeatureCodesForEditor(*db)), editorShows);
    }

    void missingTable()
    {
        TestFolder folder;
        folder.sql(QStringLiteral("DROP TABLE codes"));
        auto db = folder.open();
        FeatureCodeList read;
        QString error;
        // Without the table, reading fails with a message, the editor falls back to every default
        // and saving fails.
        QVERIFY(!readFeatureCodes(*db, &read, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(toList(loadFeatureCodesForEditor(*db)), toList(defaultFeatureCodes()));
        QVERIFY(!saveFeatureCodes(*db, defaultFeatureCodes()));
    }

    // A save makes the table whole: short tables get their missing rows,
    // rows after the 36th stay as they were.
    void saveWritesTheFirst36Rows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("35") << 35;
        QTest::newRow("36") << 36;
        QTest::newRow("40") << 40;
    }
    void saveWritesTheFirst36Rows()
    {
        QFETCH(int, rows);
        TestFolder folder;
        folder.setCodeRows(siteCodes(rows));
        auto db = folder.open();
        FeatureCodeList codes = defaultFeatureCodes();
        // Slot 0 emptied and slot 11 changed, so the saved values differ from both the site rows
        // and the defaults; the empty code still takes its row.
        codes[0] = QString();
        codes[11] = QStringLiteral("*99");
        QVERIFY(saveFeatureCodes(*db, codes));

        QStringList expected = toList(codes);
        // For 40 rows, c36 to c39 must survive after the 36 saved codes; for 35, the save adds the
        // 36th row.
        if (rows > 36)
            expected += siteCodes(rows).mid(36);
        QCOMPARE(folder.column0(QStringLiteral("codes")), expected);
    }

    void saveWhileAnotherProgramHoldsTheFileWritesNothing()
    {
        TestFolder folder;
        auto db = folder.open();
        // The write lock is held on the data file while the connection stays open, as another
        // program would hold it.
        auto lock = std::make_unique<WriteLock>(folder.dataFile());

        FeatureCodeList codes;
        // Every slot gets "*1", so a partial write would show up as a changed row.
        codes.fill(QStringLiteral("*1"));
        QString error;
        QVERIFY(!saveFeatureCodes(*db, codes, &error));
        QVERIFY(!error.isEmpty());
        // The lock is released before reading back; the table still equals the defaults, so the
        // failed save left every row untouched.
        lock.reset();
        QCOMPARE(folder.column0(QStringLiteral("codes")), toList(defaultFeatureCodes()));

        // Once the other program lets go, the same save goes through.
        QVERIFY(saveFeatureCodes(*db, codes));
        QCOMPARE(folder.column0(QStringLiteral("codes")), toList(codes));
    }
};

QTEST_GUILESS_MAIN(tst_FeatureCodes)
#include "tst_featurecodes.moc"
