// The register's printed order: numbers as numbers (signs and one decimal
// point), before any other text; text without regard to case, capitals
// first between two that differ only in case.

#include "domain/paper/RegisterPaper.h"

#include <QTest>

// Each row gives register numbers in input order and the order Paper::sortByNumber must leave them
// in; only the number field differs between entries.
class tst_RegisterOrder : public QObject {
    Q_OBJECT

private slots:
    void order_data()
    {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("numbers as numbers")
            << QStringList{"10", "9", "2.5", "+3"} << QStringList{"2.5", "+3", "9", "10"};
        QTest::newRow("signs") << QStringList{"+1", "0", "-1"} << QStringList{"-1", "0", "+1"};
        // A number padded with spaces still sorts among the numbers, and the entry keeps its
        // spaces in the result.
        QTest::newRow("numbers before text") << QStringList{"x", "5", " 7 "} << QStringList{"5", " 7 ", "x"};
        QTest::newRow("two points: text") << QStringList{"1.2.3", "2"} << QStringList{"2", "1.2.3"};
        QTest::newRow("a sign alone: text") << QStringList{"+", "1"} << QStringList{"1", "+"};
        QTest::newRow("text without case")
            << QStringList{"b", "B", "a", "A"} << QStringList{"A", "a", "B", "b"};
        // Latin text comes before Hebrew, and the Hebrew letters keep their alphabetical order.
        QTest::newRow("Hebrew after Latin") << QStringList{"ב", "א", "z"} << QStringList{"z", "א", "ב"};
    }
    void order()
    {
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, sorted);
        QList<RegisterEntry> entries;
        // Every entry has the same name and NoEntry as its identity, so nothing but the number can
        // decide where it lands.
        for (const QString &number : numbers)
            entries.append({NoEntry, number, QStringLiteral("שם"), {}});
        Paper::sortByNumber(&entries);
        QStringList order;
        // Reads the numbers back in the order the sort left the entries, which the row's second
        // list must match exactly.
        for (const RegisterEntry &entry : entries)
            order << entry.number;
        QCOMPARE(order, sorted);
    }
};

QTEST_GUILESS_MAIN(tst_RegisterOrder)
#include "tst_registerorder.moc"
