/*
 * Imports every contact file of the corpus folder (vCard, CSV and an XML phone directory) as phone
 * book plans and checks them three ways. Each file's contacts must all be added with no
 * undecodable characters. One chosen contact per source must come out field by field as expected,
 * with the listed parts in its report. Everything imported into one store must survive being
 * written out as vCard or CSV and read back. The helpers read a corpus file, turn bytes into an
 * ImportPlan through readImportFile and planPhoneBook, and flatten an entry into the pipe-joined
 * line the data tables compare against.
 */
#include "domain/exchange/Export.h"
#include "domain/exchange/Import.h"
#include "domain/exchange/VCard.h"
#include "storage/ImportWrite.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Exchange;

// Contact files from phones and mail programs (Android, iPhone, Outlook,
// Gmail, Thunderbird, Evolution, Nokia, KDE, Roundcube, Monica, an IP phone's
// directory) imported into the phone book as a new user would.
class tst_ContactsCorpus : public QObject {
    Q_OBJECT

    static QString folder() { return QStringLiteral(PBX_CORPUS "/contacts"); }

    // Reads a whole corpus file. An unreadable file stops the whole run with qFatal instead of
    // failing one row, since every test below depends on the folder's content.
    static QByteArray corpusFile(const QString &name)
    {
        QFile file(folder() + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("corpus file %s cannot be read", qPrintable(file.fileName()));
        return file.readAll();
    }

    // The plan of importing bytes into an empty phone book.
    static ImportPlan planOf(const QByteArray &bytes, LongValues longValues = LongValues::Shorten)
    {
        // No file name is passed, so the format is told from the bytes alone. The same path takes
        // vCard, CSV and XML. A file that cannot be read at all is fatal, so per-row refusals are
        // the only failures the tests below see. longValues chooses between shortening an
        // over-long value and refusing its row.
        QString error;
        std::optional<ImportFile> file = readImportFile(bytes, ImportTarget::PhoneBook, {}, &error);
        if (!file)
            qFatal("not read: %s", qPrintable(error));
        return planPhoneBook(file->rows, file->columns, {}, longValues);
    }

    // Joins the entry's fields in their stored order with '|', giving the "name|phone 1|phone
    // 2|address|e-mail|remark" form the data tables use. Each empty field leaves two bars side by
    // side: a contact with only a name and one phone reads "X|0300000000||||".
    static QString line(const PhoneBookEntry &entry)
    {
        return QStringList(entry.fields.begin(), entry.fields.end()).join(QLatin1Char('|'));
    }

private slots:
    void initTestCase()
    {
        // Fails at the start, with the configure hint, when the folder is absent, so a missing
        // corpus reads as one clear message rather than a fatal read in the first row.
        QVERIFY2(QDir(folder()).exists(),
                 qPrintable(QStringLiteral("the contacts corpus is missing: %1 (configure with "
                                           "-DPBX_CORPUS=the corpus folder)")
                                .arg(folder())));
    }

    // Every contact of every file arrives: none refused for one field.
    void everyContactKept_data()
    {
        // Each row names a corpus file and how many contacts the plan must add from it.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("contacts");
        const QList<std::pair<const char *, int>> files{
            {"aosp-v21-backslash.vcf", 1},
            {"aosp-v21-complicated.vcf", 1},
            {"aosp-v21-invalid-comment-line.vcf", 1},
            {"aosp-v21-japanese-1.vcf", 1},
            {"aosp-v21-multiple-entry.vcf", 3},
            {"aosp-v30-ios-613-multiline.vcf", 1},
            {"aosp-v30-pause-wait.vcf", 1},
            {"eds-12-nokia-qp.vcf", 1},
            {"ezvcard-android.vcf", 6},
            {"ezvcard-evolution.vcf", 1},
            {"ezvcard-gmail-list.vcf", 3},
            {"ezvcard-gmail.vcf", 1},
            {"ezvcard-iphone.vcf", 1},
            {"ezvcard-ms-outlook.vcf", 1},
            {"ezvcard-outlook-2003.vcf", 1},
            {"ezvcard-thunderbird.vcf", 1},
            {"gmail2gc-google.csv", 3},
            {"gshared-outlook.csv", 3},
            {"kcontacts-vcard10.vcf", 5},
            {"kcontacts-vcard12.vcf", 1},
            {"kcontacts-vcard3.vcf", 1},
            {"kcontacts-vcard5.vcf", 1},
            {"kcontacts-vcard9.vcf", 1},
            {"monica-single-contact.csv", 1},
            {"monica-vcard-stub.vcf", 3},
            {"remotephonebook-directory.xml", 11},
            {"roundcube-all-columns.csv", 1},
            {"roundcube-apple.vcf", 1},
            {"roundcube-gmail.csv", 1},
            {"roundcube-johndoe.vcf", 1},
            {"roundcube-outlook.csv", 1},
            {"roundcube-thebat.vcf", 1},
            {"roundcube-thunderbird.csv", 1},
            {"roundcube-utf-16-sample.vcf", 1},
            {"thunderbird-dos.vcf", 1},
            {"thunderbird-export.csv", 2},
            {"thunderbird-semicolon.csv", 2},
            {"vobject-photo-test.vcf", 1},
            {"vobject-vcard40-full.vcf", 1},
            {"vobject-vcard40-multilang.vcf", 1},
        };
        // The table names every file of the folder: a file added there is not left untried.
        const QStringList present = QDir(folder()).entryList({"*.vcf", "*.csv", "*.xml"}, QDir::Files);
        // Only the count is compared. A file added to or removed from the folder without a
        // matching row here fails before any row runs, and a row for a file that is not there dies
        // in corpusFile.
        QCOMPARE(present.size(), files.size());
        for (const auto &[file, contacts] : files)
            QTest::newRow(file) << QString::fromUtf8(file) << contacts;
    }
    void everyContactKept()
    {
        QFETCH(QString, file);
        QFETCH(int, contacts);
        // Every row must be an Add. The others are collected as "record:reason", so a failure
        // lists which records were refused and why.
        const ImportPlan plan = planOf(corpusFile(file));
        QStringList notTaken;
        for (const ImportRow &row : plan.rows) {
            if (row.action != ImportRow::Add)
                notTaken.append(QString::number(row.record) + QLatin1Char(':') + row.reason);
            // U+FFFD is the replacement character decoders put in place of bytes they could not
            // read, so finding it in any field means a charset was read wrongly.
            for (const QString &value : row.contact.fields)
                QVERIFY2(!value.contains(QChar(0xfffd)), qPrintable(line(row.contact)));
        }
        QCOMPARE(notTaken, QStringList{});
        // The added count must match the table, e.g. 11 for the XML directory.
        QCOMPARE(plan.count(ImportRow::Add), contacts);
        // Refusing long values is still there for those who want it.
        const ImportPlan strict = planOf(corpusFile(file), LongValues::Refuse);
        for (const ImportRow &row : plan.rows) {
            if (row.reason.contains(QStringLiteral("קוצר")))
                QCOMPARE(strict.rows.at(row.record - plan.rows.first().record).action, ImportRow::Reject);
        }
    }

    // One contact of each source as it arrives: "name|phone 1|phone 2|address|e-mail|remark".
    void contactOfEachSource_data()
    {
        // Each row gives a file, which planned row to look at, the expected pipe-joined line, and
        // text that must appear in that row's reason, such as extra numbers or columns that found
        // no place among the six fields.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("reported"); // parts of the row's report
        QTest::newRow("Android: preferred, then mobile, then work; soft break keeps its space")
            << "aosp-v21-complicated.vcf" << 0
            << "Joe Due|0311111111|(111) 555-1212|100 Waters Edge, Baytown, LA, 30314|"
               "forrestgump@walladalla.com|The following note is the example from RFC 2045.\n"
               "Now's the time for all folk to come to the aid of their country."
            << QStringList{"(404) 555-1212, 0322222222, 0333333333",
                           "100 Waters Edge, Baytown, LA, 30314, United States of America"};
        QTest::newRow("Android, Shift_JIS")
            << "aosp-v21-japanese-1.vcf" << 0 << QString::fromUtf8("安藤ロイド|0300000000||||")
            << QStringList{};
        // With no name, the e-mail address stands in as the name and also fills its own field.
        QTest::newRow("Android: e-mail only")
            << "ezvcard-android.vcf" << 0 << "john.doe@company.com||||john.doe@company.com|"
            << QStringList{"כתובת הדוא\"ל"};
        QTest::newRow("iPhone")
            << "ezvcard-iphone.vcf" << 0
            << "Mr. John Richter James Doe Sr.|905-555-1234|905-777-1234|Silicon Alley 5,, "
               "New York, New York|john.doe@ibm.com|"
            << QStringList{"905-999-1234"};
        QTest::newRow("Outlook 2003: numbers as written")
            << "ezvcard-outlook-2003.vcf" << 0
            << "John Doe III|MobilePhone|BusinessPhone|TheOffice, 123 Main St, "
               "Austin, TX|jdoe@hotmail.com|This is the note field!!\nSecond "
               "line\n\nThird line is empty\n"
            << QStringList{"HomePhone"};
        QTest::newRow("Nokia, quoted-printable UTF-8")
            << "eds-12-nokia-qp.vcf" << 0
            << QString::fromUtf8("Michael Brüning|+491622433834|017623384942|Münsterplatz 21, Ulm, "
                                 "Baden-Württemberg|ext-Michael.Bruning@nokia.com|")
            << QStringList{"+4973117546691"};
        QTest::newRow("The Bat!: 8-bit without a charset")
            << "roundcube-thebat.vcf" << 0
            << QString::fromUtf8("Piotr Iksiński||||piotr.iksinski@somedomain.com|") << QStringList{};
        QTest::newRow("windows-1252, preferred e-mail")
            << "roundcube-johndoe.vcf" << 0
            << QString::fromUtf8("John Doë|+987654321|+123456789|The street, Hometown, 5555, Cayman|"
                                 "roundcube@gmail.com|The notes...")
            << QStringList{};
        QTest::newRow("UTF-16 without its mark")
            << "roundcube-utf-16-sample.vcf" << 0
            << QString::fromUtf8("Ǽgean ĽdaMonté|||169 Mária Canal, LaPaz, Conceptión||") << QStringList{};
        // With no name, the organisation becomes the name and the report says so.
        QTest::newRow("KDE: no name, the organisation")
            << "kcontacts-vcard10.vcf" << 0
            << QString::fromUtf8("Bike Shop|||DDDDDDDDDDDDDDD-Staße 2, 00000||This one has a funny character "
                                 "at the end in the contact list")
            << QStringList{"הארגון"};
        QTest::newRow("KDE: a long Greek name")
            << "kcontacts-vcard9.vcf" << 0
            << QString::fromUtf8(
                   "βγδεαβγδ1βγδεαβγδ1βγδεαβγδ1βγδεαβγδ1βγδε|||||Длинный комментарий на русском "
                   "языке, чтобы в результате получилась строка более 70 символов.")
            << QStringList{"השדה שם"};
        QTest::newRow("Monica: no name, the nickname")
            << "monica-vcard-stub.vcf" << 2 << "Johnny|||17 Shakespeare Ave., Southampton, SO17||"
            << QStringList{"הכינוי"};
        QTest::newRow("vCard 4.0") << "vobject-vcard40-full.vcf" << 0
                                   << "Dr. John Q. Public, III|+1-555-555-5555|+1-555-123-4567|456 Oak Lane, "
                                      "Somewhere, NY, 10001|johnny@personal.example.org|This is a note about "
                                      "John.\nHe likes vCards."
                                   << QStringList{};
        QTest::newRow("Thunderbird vCard, CR CR LF")
            << "thunderbird-dos.vcf" << 0 << "Name Surname||||example@gmail.com|" << QStringList{};
        // The name and e-mail fields are both cut at the same length, while the full address
        // appears only in the report.
        QTest::newRow("Google CSV: e-mail only")
            << "gmail2gc-google.csv" << 1
            << "iforgotthisguysnamebutihavehisemail@gmai||||iforgotthisguysnamebutihavehisemail@gmai|"
            << QStringList{"iforgotthisguysnamebutihavehisemail@gmail.com"};
        // The mobile goes first and the work phone second. The remaining typed numbers and the
        // relation column are listed in the report.
        QTest::newRow("Google CSV: numbers by their type")
            << "roundcube-gmail.csv" << 0
            << "Prefix Firstname Middle Lastname Suffix|mobile|workphone|home_street, home_pobox, "
               "home_city|home@aaa.pl|note\"note"
            << QStringList{"workfax, pager, mainphone, homephone, homefax", "Relation 1 - Value: spouse"};
        QTest::newRow("Outlook CSV")
            << "gshared-outlook.csv" << 0
            << "Adam Glacius|+1 555 3227 8544|+1 555 3227 8547|999 Super Way, Super, "
               "CA, 94043|adam.glacius@anycom.com|Has 2 kids"
            << QStringList{"Job Title: Sales Planner", "adam.g@example.com"};
        QTest::newRow("Outlook CSV: e-mail columns only")
            << "roundcube-outlook.csv" << 0 << "test1@domain.tld||||test1@domain.tld|"
            << QStringList{"test2@domain.tld, test3@domain.tld"};
        QTest::newRow("Thunderbird CSV")
            << "roundcube-thunderbird.csv" << 0
            << "Displayname|mobile|phone work|Priv address, City, region, xx-xxx, "
               "USA|test@domain.tld|"
            << QStringList{"phone home, fax, pager", "Work City: Wcity"};
        QTest::newRow("Thunderbird CSV, semicolons")
            << "thunderbird-semicolon.csv" << 1 << "Jane Doe||||jane@doe.invalid|" << QStringList{};
        QTest::newRow("Apple/Roundcube, every column")
            << "roundcube-all-columns.csv" << 0
            << "Display Name|600|500|Home Street, Home City, Home State, Home|home@example.com|Notes"
            << QStringList{"Website Work: https://work"};
        QTest::newRow("Monica CSV") << "monica-single-contact.csv" << 0 << "Bono Paul David Hewson|||||"
                                    << QStringList{"bono@example.com"};
        // Index 3 picks the fourth of the directory's 11 entries.
        QTest::newRow("IP phone directory")
            << "remotephonebook-directory.xml" << 3 << "BELLI|803||||" << QStringList{};
    }
    void contactOfEachSource()
    {
        QFETCH(QString, file);
        QFETCH(int, index);
        QFETCH(QStringList, reported);
        const ImportPlan plan = planOf(corpusFile(file));
        // Guards the index before at(), which would otherwise assert rather than fail the row.
        QVERIFY(index < plan.rows.size());
        const ImportRow &row = plan.rows.at(index);
        // QTEST compares against the "entry" column of the current data row.
        QTEST(line(row.contact), "entry");
        // Each part is looked for as a substring, so the report may hold more than the listed
        // parts.
        for (const QString &part : reported)
            QVERIFY2(row.reason.contains(part), qPrintable(row.reason));
    }

    // What was stored comes back the same through vCard 3.0 and CSV.
    void roundTrips_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("vcard") << "vcard";
        QTest::newRow("csv") << "csv";
    }
    void roundTrips()
    {
        QFETCH(QString, format);
        // A fresh store into which every corpus file is written, one plan after another, in
        // entryList order.
        TestFolder first;
        auto store = first.openStore();
        const QStringList files = QDir(folder()).entryList({"*.vcf", "*.csv", "*.xml"}, QDir::Files);
        for (const QString &name : files) {
            ImportPlan plan = planOf(corpusFile(name));
            // apply writes each plan into the same store, so later files land in a book that
            // already holds the earlier ones.
            QVERIFY(ImportWrite::apply(*store, plan));
        }
        QList<PhoneBookEntry> entries;
        QVERIFY(store->phoneBook().entries(&entries));
        // A floor on the number stored keeps the round trip from passing on a nearly empty book.
        QVERIFY(entries.size() >= 60);
        // The stored entries are exported in one of the two formats, and the output is planned as
        // a fresh import into an empty book.
        const QByteArray bytes =
            format == "vcard" ? VCard::write(entries) : *phoneBookCsv(entries, Encoding::Utf8);
        const ImportPlan back = planOf(bytes);
        // Position i of the new plan must be entry i: the export keeps the store's order and the
        // import keeps the file's. An empty reason means no value was shortened or left over.
        QCOMPARE(back.count(ImportRow::Add), entries.size());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            QCOMPARE(back.rows.at(i).reason, QString());
            QCOMPARE(line(back.rows.at(i).contact), line(entries.at(i)));
        }
    }
};

// Runs the test class under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_ContactsCorpus)
#include "tst_contacts_corpus.moc"
