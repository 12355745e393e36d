#include "domain/exchange/Csv.h"
#include "domain/exchange/Directory.h"
#include "domain/exchange/Export.h"
#include "domain/exchange/Import.h"
#include "domain/exchange/VCard.h"
#include "domain/exchange/VisualHebrew.h"
#include "storage/ImportWrite.h"
#include "support/ProgramRun.h"
#include "support/TestFolder.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace Exchange;

Q_DECLARE_METATYPE(Exchange::ImportTarget)

// Files from the tools an office uses, imported through the stores as the
// window and the command line import them; exports read back.
class tst_Exchange : public QObject {
    Q_OBJECT

    static QByteArray fixture(const QString &name)
    {
        QFile file(QStringLiteral(PBX_TEST_DATA "/exchange/") + name);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("no fixture %s", qPrintable(name));
        return file.readAll();
    }

    // What a target holds, one line per entry: "number|name|department", or
    // the phone book's six fields joined by "|".
    static QStringList stored(DataStore &store, ImportTarget target)
    {
        QStringList lines;
        if (target == ImportTarget::PhoneBook) {
            QList<PhoneBookEntry> entries;
            store.phoneBook().entries(&entries);
            for (const PhoneBookEntry &e : entries)
                lines.append(QStringList(e.fields.begin(), e.fields.end()).join(QLatin1Char('|')));
        } else {
            QList<RegisterEntry> entries;
            store.registers().entries(registerKind(target), &entries);
            for (const RegisterEntry &e : entries)
                lines.append(e.number + QLatin1Char('|') + e.name + QLatin1Char('|') + e.group);
        }
        return lines;
    }

    // Imports bytes into store as the preview's OK does; the plan it wrote.
    static ImportPlan importInto(DataStore &store, const QByteArray &bytes, ImportTarget target,
                                 const TableOptions &options = {},
                                 OnDuplicate onDuplicate = OnDuplicate::Skip)
    {
        QString error;
        std::optional<ImportFile> file = readImportFile(bytes, target, options, &error);
        if (!file)
            qFatal("not read: %s", qPrintable(error));
        ImportPlan plan;
        if (!ImportWrite::plan(store, target, file->rows, file->columns, onDuplicate, &plan, &error)
            || !ImportWrite::apply(store, plan, &error))
            qFatal("not imported: %s", qPrintable(error));
        return plan;
    }

    static QStringList rejected(const ImportPlan &plan)
    {
        QStringList lines;
        for (const ImportRow &row : plan.rows) {
            if (row.action == ImportRow::Reject)
                lines.append(QString::number(row.record) + QLatin1Char(':') + row.reason);
        }
        return lines;
    }

    static ProgramRun cli(const QStringList &args)
    {
        return runProgram(QStringLiteral(PBXGUIDE_CLI_PATH), args);
    }

private slots:
    // One table of files and what they must give.
    void importFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<ImportTarget>("target");
        QTest::addColumn<bool>("reverseVisual");
        QTest::addColumn<QString>("encoding"); // detected
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("rejected"); // "record:reason"

        QTest::newRow("Excel, Windows-1255, semicolons")
            << "excel-1255-semicolon.csv" << ImportTarget::Extensions << false << "Windows-1255"
            << QStringList{"777|שמור|כללי",
                           "201|דוד כהן|מכירות",
                           "202|רות לוי|הנהלת חשבונות",
                           "203|משה \"מוש\" פרץ|מחסן",
                           "204|אבי בן-חיים|שירות לקוחות",
                           "205|יעל שמעוני|כללי"}
            << QStringList{};
        QTest::newRow("UTF-8, quoted commas and line breaks")
            << "phonebook-utf8-quoted.csv" << ImportTarget::PhoneBook << false << "UTF-8"
            << QStringList{"כהן, דוד|03-5551234|054-1234567|הרצל 5, תל אביב|david@example.co.il|לקוח "
                           "ותיק\nמתקשר בבוקר",
                           "מרפאת \"שלום\"|02-6543210||יפו 12, ירושלים||",
                           "Acme Ltd.|+972-3-1112222||||remark; with semicolon"}
            << QStringList{};
        QTest::newRow("Google Contacts")
            << "google-contacts.csv" << ImportTarget::PhoneBook << false << "UTF-8"
            << QStringList{"נועה ברק|050-1112233|03-7654321|הנביאים 3, חיפה, הנביאים 3, "
                           "חיפה|noa@example.com|",
                           "יוסי מזרחי|052-1111111|052-2222222|||ספק"}
            << QStringList{};
        QTest::newRow("Outlook")
            << "outlook-contacts.csv" << ImportTarget::PhoneBook << false << "UTF-8"
            << QStringList{"שרה אברהם|03-6000000|054-6000000||sara@example.org|",
                           "Dan Levi|04-1000000||Main St 1, Haifa|dan@example.org|call after 5"}
            << QStringList{};
        QTest::newRow("visual Hebrew, reversed on request")
            << "visual-hebrew.csv" << ImportTarget::Extensions << true << "Windows-1255"
            << QStringList{"777|שמור|כללי", "301|שלום עליכם|חשבון ומשכורות", "302|מנחם מנדל|מכירות ושיווק",
                           "303|צבי ברנשטיין|מחסן ראשי"}
            << QStringList{};
        QTest::newRow("UTF-16, tabs") << "unicode-text-utf16.txt" << ImportTarget::Lines << false << "UTF-16"
                                      << QStringList{"401|אורית|קבלה", "402|גיל|אבטחה"} << QStringList{};
        QTest::newRow("every kind of bad row")
            << "bad-rows.csv" << ImportTarget::Extensions << false << "UTF-8"
            << QStringList{"777|שמור|כללי", "100|טובה|כללי", "104|ללא מחלקה|כללי"}
            << QStringList{"3:לא נרשם ערך",
                           "4:יש למלא שם",
                           "5:יש לכתוב ספרות בלבד",
                           "6:המספר ארוך מ-8 תווים (9)",
                           "7:השם ארוך מ-30 תווים (32)",
                           "8:שם המחלקה ארוך מ-30 תווים (36)",
                           "9:המספר כבר מופיע בקובץ, ברשומה 2"};
        QTest::newRow("Android vCard 2.1")
            << "android-2.1.vcf" << ImportTarget::PhoneBook << false << ""
            << QStringList{"דוד כהן|054-1234567|03-5551234|||שורה ראשונה\nשורה שנייה",
                           "Avi|+972501234567||||"}
            << QStringList{};
        QTest::newRow("iPhone vCard 3.0")
            << "iphone-3.0.vcf" << ImportTarget::PhoneBook << false << ""
            << QStringList{"רות לוי|03-1234567|050-7654321|הגפן 7, דירה 2, רמת גן, ישראל|"
                           "ruth@example.com|פגישה ביום א׳, שעה 10\nלהביא מסמכים"}
            << QStringList{};
        QTest::newRow("Outlook vCard 2.1, Windows-1255")
            << "outlook-2.1-1255.vcf" << ImportTarget::PhoneBook << false << ""
            << QStringList{"מיכל אורן|09-7777777||התעשייה 4, נתניה|michal@example.co.il|"} << QStringList{};
        QTest::newRow("vCard 4.0, folded") << "google-4.0.vcf" << ImportTarget::PhoneBook << false << ""
                                           << QStringList{"גלית|+972-52-3334444|||galit@example.net|כתובת "
                                                          "ארוכה מקופלת בשורות רבות כדי לבדוק את "
                                                          "פתיחת הקיפול של שורות ארוכות בקובץ"}
                                           << QStringList{};
    }
    void importFiles()
    {
        QFETCH(QString, file);
        QFETCH(ImportTarget, target);
        QFETCH(bool, reverseVisual);
        QFETCH(QString, encoding);
        QFETCH(QStringList, rejected);

        TestFolder folder;
        auto store = folder.openStore();
        if (target == ImportTarget::Extensions)
            QCOMPARE(store->registers().add(RegisterKind::Extensions, {NoEntry, "777", "שמור", "כללי"}),
                     RegisterStore::AddResult::Added);
        const QByteArray bytes = fixture(file);
        TableOptions options;
        options.reverseVisual = reverseVisual;
        QString error;
        const std::optional<ImportFile> read = readImportFile(bytes, target, options, &error);
        QVERIFY2(read, qPrintable(error));
        if (!encoding.isEmpty())
            QCOMPARE(encodingName(read->table.encoding), encoding);
        QCOMPARE(read->table.visualDetected, reverseVisual);

        const ImportPlan plan = importInto(*store, bytes, target, options);
        QTEST(stored(*store, target), "stored");
        QCOMPARE(this->rejected(plan), rejected);
    }

    // More than two numbers: the first two are kept and the rest reported.
    void extraNumbersAreReported()
    {
        TestFolder folder;
        auto store = folder.openStore();
        const ImportPlan plan = importInto(*store, fixture("android-2.1.vcf"), ImportTarget::PhoneBook);
        QCOMPARE(plan.rows.first().action, ImportRow::Add);
        QCOMPARE(plan.rows.first().reason, QStringLiteral("מספרים שלא נשמרו: 03-5559999"));
        const ImportPlan google = importInto(*store, fixture("google-contacts.csv"), ImportTarget::PhoneBook);
        QCOMPARE(google.rows.at(1).reason, QStringLiteral("מספרים שלא נשמרו: 04-8888888"));
    }

    // A vCard file cut short: the contacts before the cut are taken, the
    // last one is rejected with its reason.
    void truncatedVCard()
    {
        QByteArray bytes = fixture("android-2.1.vcf");
        bytes.chop(bytes.size() - bytes.lastIndexOf("END:VCARD"));
        TestFolder folder;
        auto store = folder.openStore();
        const ImportPlan plan = importInto(*store, bytes, ImportTarget::PhoneBook);
        QCOMPARE(plan.count(ImportRow::Add), 1);
        QCOMPARE(rejected(plan), QStringList{"2:הכרטיס האחרון בקובץ קטוע (אין בו END:VCARD)"});
    }

    void notTextIsRefused()
    {
        QString error;
        QVERIFY(!readImportFile(fixture("not-text.csv"), ImportTarget::Extensions, {}, &error));
        QVERIFY2(error.contains("UTF-8, UTF-16, Windows-1255"), qPrintable(error));
        // A forced encoding the bytes are not in is refused, naming it.
        QVERIFY(!readImportFile(fixture("excel-1255-semicolon.csv"), ImportTarget::Extensions,
                                {Encoding::Utf8, {}, {}, false, {}}, &error));
        QVERIFY2(error.contains("UTF-8"), qPrintable(error));
        QVERIFY(!readImportFile("1,\"open\n2,x\n", ImportTarget::Extensions, {}, &error));
    }

    void duplicates_data()
    {
        QTest::addColumn<OnDuplicate>("onDuplicate");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("skip") << OnDuplicate::Skip
                              << QStringList{"201|ישן|ישנה", "202|רות לוי|הנהלת חשבונות"};
        QTest::newRow("replace") << OnDuplicate::Replace
                                 << QStringList{"201|דוד כהן|מכירות", "202|רות לוי|הנהלת חשבונות"};
        QTest::newRow("stop") << OnDuplicate::Stop << QStringList{"201|ישן|ישנה"};
    }
    void duplicates()
    {
        QFETCH(OnDuplicate, onDuplicate);
        TestFolder folder;
        auto store = folder.openStore();
        RegisterEntry old{NoEntry, "201", "ישן", "ישנה"};
        EntryId id = NoEntry;
        QCOMPARE(store->registers().add(RegisterKind::Extensions, old, &id), RegisterStore::AddResult::Added);
        const QByteArray bytes =
            "\xef\xbb\xbfשלוחה,שם,מחלקה\n201,דוד כהן,מכירות\n202,רות לוי,הנהלת חשבונות\n";
        const ImportPlan plan = importInto(*store, bytes, ImportTarget::Extensions, {}, onDuplicate);
        QTEST(stored(*store, ImportTarget::Extensions), "stored");
        QCOMPARE(plan.stopped, onDuplicate == OnDuplicate::Stop);
        // A replacement keeps the entry's identity.
        QCOMPARE(store->registers().entry(RegisterKind::Extensions, id).has_value(), true);
    }

    // The register is either as before or has all the rows: a number that
    // another program stored after the preview fails the whole write.
    void batchIsAllOrNothing()
    {
        TestFolder folder;
        auto store = folder.openStore();
        QList<RegisterEntry> writes{
            {NoEntry, "1", "a", "b"}, {NoEntry, "2", "c", "d"}, {NoEntry, "3", "e", "f"}};
        QCOMPARE(store->registers().add(RegisterKind::Extensions, {NoEntry, "3", "x", "y"}),
                 RegisterStore::AddResult::Added);
        QString error;
        QVERIFY(!store->registers().writeAll(RegisterKind::Extensions, &writes, &error));
        QCOMPARE(stored(*store, ImportTarget::Extensions), QStringList{"3|x|y"});
        for (const RegisterEntry &entry : writes)
            QCOMPARE(entry.id, NoEntry);
        // An entry to rewrite that is gone fails it too.
        QList<RegisterEntry> rewrite{{NoEntry, "4", "g", "h"}, {424242, "9", "gone", "z"}};
        QVERIFY(!store->registers().writeAll(RegisterKind::Extensions, &rewrite));
        QCOMPARE(stored(*store, ImportTarget::Extensions), QStringList{"3|x|y"});
        // A locked file fails the phone book's batch the same way.
        QList<PhoneBookEntry> book(3);
        for (int i = 0; i < 3; ++i)
            book[i].fields[PhoneBookEntry::Name] = QString::number(i);
        {
            WriteLock lock(folder.dataFile());
            QVERIFY(!store->phoneBook().addAll(&book));
        }
        QVERIFY(stored(*store, ImportTarget::PhoneBook).isEmpty());
        QVERIFY(store->phoneBook().addAll(&book));
        QCOMPARE(stored(*store, ImportTarget::PhoneBook).size(), 3);
        QVERIFY(book.last().id != NoEntry);
    }

    // The rejected rows come back as a file that imports again once fixed.
    void rejectsFileImportsAgain()
    {
        TestFolder folder;
        auto store = folder.openStore();
        const ImportPlan plan = importInto(*store, fixture("bad-rows.csv"), ImportTarget::Extensions);
        const QByteArray rejects = plan.rejectsFile();
        QVERIFY(rejects.startsWith("\xef\xbb\xbf"));
        QString error;
        const std::optional<ImportFile> again = readImportFile(rejects, ImportTarget::Extensions, {}, &error);
        QVERIFY(again);
        QCOMPARE(again->table.header, (QStringList{"מספר", "שם", "מחלקה", "סיבה"}));
        QCOMPARE(again->table.records.size(), 7);
        QCOMPARE(again->table.records.at(3),
                 (QStringList{"123456789", "מספר ארוך", "כללי", "המספר ארוך מ-8 תווים (9)"}));
    }

    // Export then import gives back the same entries, Hebrew, commas,
    // semicolons, quotes and line breaks included, through CSV and vCard.
    void roundTrips_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("csv") << "csv";
        QTest::newRow("csv-1255") << "csv-1255";
        QTest::newRow("vcard") << "vcard";
    }
    void roundTrips()
    {
        QFETCH(QString, format);
        QList<PhoneBookEntry> entries(3);
        entries[0].fields = {"כהן, דוד; \"הבוס\"", "03-5551234",    "+972-54-1234567",
                             "הרצל 5, תל אביב",    "d@example.com", "שורה 1\nשורה 2; עם, סימנים \\ ונטוי"};
        entries[1].fields = {"=SUM(A1)", "-5", "", "", "", ""};
        entries[2].fields = {QString(40, QChar(u'ש')), "1", "2",
                             QString(40, QChar(u'א')), "",  QString(140, QChar(u'ה'))};
        const QByteArray bytes =
            format == "vcard"
                ? VCard::write(entries)
                : *phoneBookCsv(entries, format == "csv" ? Encoding::Utf8 : Encoding::Windows1255);
        if (format == "vcard") {
            for (const QByteArray &line : bytes.split('\n'))
                QVERIFY2(line.size() <= 76, line.constData()); // 75 octets and the CR
        }
        TestFolder folder;
        auto store = folder.openStore();
        const ImportPlan plan = importInto(*store, bytes, ImportTarget::PhoneBook);
        QCOMPARE(rejected(plan), QStringList{});
        QList<PhoneBookEntry> back;
        QVERIFY(store->phoneBook().entries(&back));
        QCOMPARE(back.size(), entries.size());
        for (int i = 0; i < entries.size(); ++i)
            QCOMPARE(back[i].fields, entries[i].fields);
        // Importing the same file again adds nothing.
        const ImportPlan again = importInto(*store, bytes, ImportTarget::PhoneBook);
        QCOMPARE(again.count(ImportRow::Skip), 3);
    }

    void registerCsvRoundTrip()
    {
        const QList<RegisterEntry> entries{{NoEntry, "10", "דוד, \"כהן\"", "מכירות; צפון"},
                                           {NoEntry, "9", "Ann", "=x"}};
        TestFolder folder;
        auto store = folder.openStore();
        importInto(*store, *registerCsv(entries, RegisterKind::Lines, Encoding::Utf8), ImportTarget::Lines);
        QCOMPARE(stored(*store, ImportTarget::Lines),
                 (QStringList{"10|דוד, \"כהן\"|מכירות; צפון", "9|Ann|=x"}));
        // The formula guard: Excel sees text, not a formula.
        QVERIFY(registerCsv(entries, RegisterKind::Lines, Encoding::Utf8)->contains(",'=x\r\n"));
    }

    // Windows-1255 has no place for every character: the export is refused
    // and names the rows.
    void windows1255RefusesWhatItLacks()
    {
        const QList<RegisterEntry> entries{
            {NoEntry, "1", "דוד", "א"}, {NoEntry, "2", "Zoë 😀", "ב"}, {NoEntry, "3", "Ωmega", "ג"}};
        QStringList refused;
        QVERIFY(!registerCsv(entries, RegisterKind::Extensions, Encoding::Windows1255, &refused));
        QCOMPARE(refused, (QStringList{"2 Zoë 😀", "3 Ωmega"}));
        QVERIFY(registerCsv(entries.mid(0, 1), RegisterKind::Extensions, Encoding::Windows1255, &refused));
    }

    void visualHebrew_data()
    {
        QTest::addColumn<QString>("visual");
        QTest::addColumn<QString>("logical");
        QTest::newRow("words") << "ןהכ דוד"
                               << "דוד כהן";
        QTest::newRow("number kept") << "123 ןופלט"
                                     << "טלפון 123";
        QTest::newRow("brackets") << "(הלהנה) ןורש"
                                  << "שרון (הנהלה)";
        QTest::newRow("phone with hyphens") << "03-5551234 :לט"
                                            << "טל: 03-5551234";
    }
    void visualHebrew()
    {
        QFETCH(QString, visual);
        QTEST(VisualHebrew::toLogical(visual), "logical");
        QVERIFY(!VisualHebrew::looksVisual({"דוד כהן", "שלום עליכם", "מנחם מנדל", "ספרים מתוקנים"}));
        QVERIFY(VisualHebrew::looksVisual({"ןהכ דוד", "םכילע םולש", "לדנמ םחנמ", "םינקותמ םירפס"}));
    }

    void separators_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::newRow("comma") << "a,b,c\n1,2,3\n"
                               << ",";
        QTest::newRow("semicolon with commas in names") << "מספר;שם\n1;כהן, דוד\n2;לוי, רות\n"
                                                        << ";";
        QTest::newRow("tab") << "a\tb\n1\t2\n"
                             << "\t";
        QTest::newRow("commas inside quotes") << "\"a;b\",c\n\"d;e\",f\n"
                                              << ",";
        // The wrong separator splits one record into more fields than the
        // right one splits any: consistency decides, not the count.
        QTest::newRow("semicolon, a remark full of commas")
            << "מספר;שם;הערה\n1;כהן;א, ב, ג, ד, ה\n2;לוי;ו\n3;רון;ז\n"
            << ";";
        QTest::newRow("comma, a name full of semicolons") << "number,name\n1,a;b;c;d;e\n2,x\n3,y\n"
                                                          << ",";
        QTest::newRow("tab, an address full of commas")
            << "מספר\tכתובת\n1\tהרצל 5, דירה 3, תל אביב, ישראל\n2\tב\n"
            << "\t";
    }
    void separators()
    {
        QFETCH(QString, text);
        QTEST(QString(Csv::detectSeparator(text)), "separator");
    }

    // Each directory parsed back against its format's elements.
    void directories_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("entry");  // the element of one entry
        QTest::addColumn<QString>("name");   // the name's element in it
        QTest::addColumn<QString>("number"); // the number's element in it
        QTest::addColumn<int>("entries");    // in the first document
        QTest::addColumn<int>("documents");
        QTest::newRow("yealink") << "yealink"
                                 << "YealinkIPPhoneDirectory"
                                 << "DirectoryEntry"
                                 << "Name"
                                 << "Telephone" << 40 << 1;
        QTest::newRow("grandstream") << "grandstream"
                                     << "AddressBook"
                                     << "Contact"
                                     << "LastName"
                                     << "phonenumber" << 40 << 1;
        QTest::newRow("cisco, in pages of 32") << "cisco"
                                               << "CiscoIPPhoneDirectory"
                                               << "DirectoryEntry"
                                               << "Name"
                                               << "Telephone" << 32 << 2;
        QTest::newRow("snom") << "snom"
                              << "tbook"
                              << "item"
                              << "name"
                              << "number" << 40 << 1;
    }
    void directories()
    {
        QFETCH(QString, format);
        QFETCH(QString, root);
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QFETCH(QString, number);
        QList<RegisterEntry> entries;
        entries.append({NoEntry, "100", "<דוד & \"רות\">", "מכירות"});
        for (int i = 1; i < 40; ++i)
            entries.append({NoEntry, QString::number(100 + i), QStringLiteral("שלוחה %1").arg(i), "כללי"});
        const QList<QByteArray> documents =
            Directory::write(*Directory::formatFromName(format), Directory::fromRegister(entries), "שלוחות",
                             [](int page) { return QStringLiteral("dir-%1.xml").arg(page); });
        QTEST(int(documents.size()), "documents");
        QStringList names;
        QStringList numbers;
        int inFirst = 0;
        for (qsizetype d = 0; d < documents.size(); ++d) {
            QVERIFY(documents[d].startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
            QXmlStreamReader xml(documents[d]);
            QVERIFY(xml.readNextStartElement());
            QCOMPARE(xml.name().toString(), root);
            bool next = false;
            while (!xml.atEnd()) {
                xml.readNext();
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == entry && d == 0)
                    ++inFirst;
                else if (xml.name() == name)
                    names.append(xml.readElementText());
                else if (xml.name() == number)
                    numbers.append(xml.readElementText());
                else if (xml.name() == QLatin1String("URL"))
                    next = next || xml.readElementText() == QStringLiteral("dir-%1.xml").arg(d + 2);
            }
            QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
            QCOMPARE(next, d + 1 < documents.size());
        }
        QTEST(inFirst, "entries");
        QCOMPARE(numbers.size(), 40);
        QCOMPARE(numbers.first(), "100");
        QCOMPARE(numbers.last(), "139");
        QVERIFY(names.contains("<דוד & \"רות\">")); // escaped, read back whole
    }

    // The phone book's two numbers: one entry with both, or one per number
    // where the format holds one; entries without a number are left out.
    void phoneBookDirectory()
    {
        QList<PhoneBookEntry> book(2);
        book[0].fields = {"רות", "03-1", "050-2", "", "", ""};
        book[1].fields = {"בלי מספר", "", "", "", "", ""};
        const QList<Directory::Contact> contacts = Directory::fromPhoneBook(book);
        QCOMPARE(contacts.size(), 1);
        const QByteArray snom = Directory::write(Directory::Format::Snom, contacts, "x").first();
        QCOMPARE(snom.count("<item "), 2);
        const QByteArray yealink = Directory::write(Directory::Format::Yealink, contacts, "x").first();
        QCOMPARE(yealink.count("<DirectoryEntry>"), 1);
        QCOMPARE(yealink.count("<Telephone>"), 2);
    }

    // The command line: exit 0 when all rows were taken, 1 with rejected
    // rows, 2 on bad arguments or an unreadable file; --dry-run writes nothing.
    void commandLine()
    {
        TestFolder folder;
        const QString db = folder.dataFile();
        QTemporaryDir files;
        const QString fixtures = QStringLiteral(PBX_TEST_DATA "/exchange/");
        ProgramRun run = cli({"import", "register", fixtures + "bad-rows.csv", "--dry-run", "--db", db});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("רשומה 5 נדחתה: יש לכתוב ספרות בלבד"), run.err.constData());
        QList<RegisterEntry> none;
        folder.openStore()->registers().entries(RegisterKind::Extensions, &none);
        QVERIFY(none.isEmpty());

        const QString rejects = files.filePath("rejects.csv");
        run = cli({"import", "register", fixtures + "bad-rows.csv", "--rejects", rejects, "--db", db});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(QFile::exists(rejects));
        run = cli({"import", "lines", fixtures + "excel-1255-semicolon.csv", "--db", db});
        QCOMPARE(run.exitCode, 0);
        run = cli(
            {"import", "lines", fixtures + "excel-1255-semicolon.csv", "--on-duplicate", "stop", "--db", db});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.err.contains("הייבוא נעצר"));
        // Visual Hebrew is offered, never reversed unasked.
        run = cli({"import", "register", fixtures + "visual-hebrew.csv", "--db", db});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains("--visual"));
        run = cli({"import", "register", fixtures + "not-text.csv", "--db", db});
        QCOMPARE(run.exitCode, 2);
        run = cli({"import", "register", fixtures + "missing.csv", "--db", db});
        QCOMPARE(run.exitCode, 2);
        run = cli({"import", "register", fixtures + "bad-rows.csv", "--on-duplicate", "merge", "--db", db});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains("pbxguide-cli import"));

        // Export: standard output, or a file replaced only when asked.
        run = cli({"export", "lines", "--format", "csv", "--db", db});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.startsWith("\xef\xbb\xbf"
                                   "קו מס,שם,מחלקה\r\n201,דוד כהן,מכירות\r\n"));
        run = cli({"export", "register", "--format", "yealink", "--with-lines", "--db", db});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains("<Telephone>104</Telephone>")
                && run.out.contains("<Telephone>205</Telephone>"));
        QVERIFY(run.out.indexOf("<Telephone>104</Telephone>")
                < run.out.indexOf("<Telephone>201</Telephone>"));
        QCOMPARE(cli({"export", "lines", "--format", "yealink", "--with-lines", "--db", db}).exitCode, 2);
        const QString out = files.filePath("lines.vcf");
        QCOMPARE(cli({"export", "lines", "--format", "vcard", "--db", db}).exitCode, 2);
        QCOMPARE(cli({"export", "phonebook", "--format", "vcard", "--out", out, "--db", db}).exitCode, 0);
        QCOMPARE(cli({"export", "phonebook", "--format", "vcard", "--out", out, "--db", db}).exitCode, 2);
        QCOMPARE(
            cli({"export", "phonebook", "--format", "vcard", "--out", out, "--replace", "--db", db}).exitCode,
            0);
        QCOMPARE(cli({"export", "lines", "--format", "cisco", "--out", db, "--replace", "--db", db}).exitCode,
                 2);
        QVERIFY(folder.openStore()); // the data file is still a data file
    }
};

QTEST_GUILESS_MAIN(tst_Exchange)
#include "tst_exchange.moc"
