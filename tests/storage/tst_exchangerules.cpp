// Rules of the files in and out: a cell a spreadsheet would run as a formula
// or a command leaves in a CSV export behind an apostrophe and comes back
// through the import as it went; a file is taken for visual Hebrew only when
// its reversed words clearly outnumber the others.

#include "domain/exchange/Encoding.h"
#include "domain/exchange/Export.h"
#include "domain/exchange/Import.h"
#include "domain/exchange/VisualHebrew.h"

#include <QTest>

class tst_ExchangeRules : public QObject {
    Q_OBJECT

private slots:
    void cells_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("guarded");
        QTest::newRow("formula") << "=HYPERLINK(1)" << true;
        QTest::newRow("plus") << "+972-3-1234567" << true;
        QTest::newRow("minus") << "-2+3" << true;
        QTest::newRow("at") << "@SUM(A1:A9)" << true;
        QTest::newRow("tab first") << "\t=1" << true;
        // A lone carriage return never goes out: the formula behind it is guarded.
        QTest::newRow("carriage return first") << "\r=1" << true;
        QTest::newRow("guarded already") << "'=1" << true;
        QTest::newRow("guarded twice") << "''@x" << true;
        QTest::newRow("plain") << "03-1234567" << false;
        QTest::newRow("formula sign inside") << "a=b" << false;
        QTest::newRow("apostrophe alone") << "'quoted" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank first") << " =1" << false;
    }
    void cells()
    {
        QFETCH(QString, value);
        QFETCH(bool, guarded);
        const QString cell = Exchange::guardedCell(value);
        QCOMPARE(cell, guarded ? QLatin1Char('\'') + value : value);
        QCOMPARE(Exchange::unguarded(cell), value);
        // In the file itself, as a spreadsheet opens it: the remark, the last
        // column, keeps tabs and line breaks.
        PhoneBookEntry entry;
        entry.fields[PhoneBookEntry::Name] = QStringLiteral("x");
        entry.fields[PhoneBookEntry::Remark] = value;
        const std::optional<QByteArray> csv = Exchange::phoneBookCsv({entry}, Exchange::Encoding::Utf8);
        QVERIFY(csv);
        const QString line = QString::fromUtf8(*csv).section(QStringLiteral("\r\n"), 1, 1);
        if (value.startsWith(u'\r'))
            QCOMPARE(line, QStringLiteral("x,,,,,'") + value.mid(1));
        else
            QVERIFY2(line.endsWith(QLatin1Char(',') + cell)
                         || line.endsWith(QStringLiteral(",\"") + cell + u'"'),
                     qPrintable(line));
    }

    void visualOnlyByAClearMajority_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("visual");
        const QStringList logical{"דוד כהן", "שלום עליכם", "מנחם מנדל", "ספרים מתוקנים"};
        const QStringList visual{"ןהכ דוד", "םכילע םולש", "לדנמ םחנמ", "םינקותמ םירפס"};
        QTest::newRow("logical") << logical << false;
        QTest::newRow("visual") << visual << true;
        QTest::newRow("visual, one logical name") << (QStringList(visual) << logical[0]) << true;
        // Four reversed words against two: not twice as many and more.
        QTest::newRow("reversed only twice the others")
            << QStringList{visual[1], visual[2], logical[1]} << false;
        QTest::newRow("two reversed words decide nothing") << QStringList{visual[1]} << false;
        QTest::newRow("three reversed words") << QStringList{visual[0], visual[1]} << true;
    }
    void visualOnlyByAClearMajority()
    {
        QFETCH(QStringList, texts);
        QFETCH(bool, visual);
        QCOMPARE(Exchange::VisualHebrew::looksVisual(texts), visual);
    }

    // A visual line read back: the Hebrew reversed, an address kept whole.
    void visualLineKeepsAddresses_data()
    {
        QTest::addColumn<QString>("visual");
        QTest::addColumn<QString>("logical");
        QTest::newRow("e-mail") << QStringLiteral("david_l@example.com :לט")
                                << QStringLiteral("טל: david_l@example.com");
        QTest::newRow("web address") << QStringLiteral("www.example.co.il/he :לט")
                                     << QStringLiteral("טל: www.example.co.il/he");
        // Brackets are drawn mirrored in a right-to-left line.
        QTest::newRow("round brackets")
            << QStringLiteral("03-1234567 (לט)") << QStringLiteral("(טל) 03-1234567");
        QTest::newRow("square brackets") << QStringLiteral("[לט] 201") << QStringLiteral("201 [טל]");
    }
    void visualLineKeepsAddresses()
    {
        QFETCH(QString, visual);
        QFETCH(QString, logical);
        QCOMPARE(Exchange::VisualHebrew::toLogical(visual), logical);
    }
};

QTEST_GUILESS_MAIN(tst_ExchangeRules)
#include "tst_exchangerules.moc"
