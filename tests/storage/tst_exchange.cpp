/*
 * Exercises the import and export paths end to end: fixture files or built bytes are read with
 * readImportFile or streamed through openRows, planned and written with ImportWrite into a fresh
 * store, then read back with stored() and compared line by line. Exports to CSV, vCard and phone
 * directory XML are written and either parsed back or imported again, and the command-line program
 * is run as a separate process whose exit code and output are checked. Each test opens its own
 * TestFolder, so nothing carries from one test to the next. Within a test the order matters:
 * entries added before planning are what the plan sees as duplicates, and a plan must be made
 * before it is applied.
 */
#include "domain/CodeFile.h"
#include "domain/exchange/Csv.h"
#include "domain/exchange/Directory.h"
#include "domain/exchange/Export.h"
#include "domain/exchange/Import.h"
#include "domain/exchange/VCard.h"
#include "domain/exchange/VisualHebrew.h"
#include "storage/ImportWrite.h"
#include "storage/IndexedStore.h"
#include "support/ProgramRun.h"
#include "support/TestFolder.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace Exchange;

// Registers ImportTarget with the meta-type system so it can be a QTest data column and be read
// back with QFETCH; addColumn<ImportTarget> needs this declaration.
Q_DECLARE_METATYPE(Exchange::ImportTarget)

// Files from the tools an office uses, imported through the stores as the
// window and the command line import them; exports read back.
class tst_Exchange : public QObject {
    Q_OBJECT

    static QByteArray fixture(const QString &name)
    {
        // PBX_TEST_DATA is a string literal macro, so it joins with "/exchange/" at compile time.
        // qFatal ends the whole test program, not only the current test, so a missing fixture
        // stops every later test as well.
        QFile file(QStringLiteral(PBX_TEST_DATA "/exchange/") + name);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("no fixture %s", qPrintable(name));
        return file.readAll();
    }

    // What a target holds, one line per entry: "number|name|department", or
    // the phone book's six fields joined by "|".
    static QStringList stored(DataStore &store, ImportTarget target)
    {
        // Order follows what entries() returns, and the data tables compare whole lists, so that
        // order is part of what is checked. For example, register entry 201, "דוד כהן", "מכירות"
        // becomes "201|דוד כהן|מכירות". The boolean results of entries() are not checked here; an
        // empty list also results when nothing is stored.
        QStringList lines;
        if (target == ImportTarget::PhoneBook) {
            QList<PhoneBookEntry> entries;
            store.phoneBook().entries(&entries);
            for (const PhoneBookEntry &e : entries)
                lines.append(QStringList(e.fields.begin(), e.fields.end()).join(QLatin1Char('|')));
        } else {
            QList<RegisterEntry> entries;
            // The register targets (Extensions, Lines) share one store call; registerKind maps the
            // import target to the kind it is kept under.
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
        // Runs the same three steps in the same order for every caller: read, plan against what
        // the store already holds, then apply. Any failure in these steps ends the program through
        // qFatal. Rejected rows are not failures; they stay in the returned plan for rejected()
        // and count() to inspect.
        QString error;
        std::optional<ImportFile> file = readImportFile(bytes, target, options, &error);
        if (!file)
            qFatal("not read: %s", qPrintable(error));
        ImportPlan plan;
        // The || short-circuits, so apply runs only after a successful plan, and both failures
        // share one message.
        if (!ImportWrite::plan(store, target, file->rows, file->columns, onDuplicate, &plan, &error)
            || !ImportWrite::apply(store, plan, &error))
            qFatal("not imported: %s", qPrintable(error));
        return plan;
    }

    // Gives one "record:reason" string per rejected row, the same form as the rejected column of
    // importFiles_data. For example, a row numbered 5 with reason "מספר השלוחה '10a'..." becomes
    // "5:מספר השלוחה '10a'...". Rows planned as Add, Replace or Skip are left out.
    static QStringList rejected(const ImportPlan &plan)
    {
        QStringList lines;
        for (const ImportRow &row : plan.rows) {
            if (row.action == ImportRow::Reject)
                lines.append(QString::number(row.record) + QLatin1Char(':') + row.reason);
        }
        return lines;
    }

    // Starts the built command-line program at PBXGUIDE_CLI_PATH with the given arguments. The
    // ProgramRun result holds exitCode, out and err, which the tests read.
    static ProgramRun cli(const QStringList &args)
    {
        return runProgram(QStringLiteral(PBXGUIDE_CLI_PATH), args);
    }

private slots:
    // One table of files and what they must give.
    void importFiles_data()
    {
        // One row per fixture. An empty encoding column means the detected encoding is not
        // compared; the vCard rows use this. The rejected column lists reasons in the form that
        // rejected() builds.
        QTest::addColumn<QString>("file");
        QTest::addColumn<ImportTarget>("target");
        QTest::addColumn<bool>("reverseVisual");
        QTest::addColumn<QString>("encoding"); // detected
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("rejected"); // "record:reason"

        // "777|שמור|כללי" comes first because importFiles stores 777 before importing into
        // Extensions, and stored() lists it ahead of the imported rows.
        QTest::newRow("Excel, Windows-1255, semicolons")
            << "excel-1255-semicolon.csv" << ImportTarget::Extensions << false << "Windows-1255"
            << QStringList{"777|שמור|כללי",
                           "201|דוד כהן|מכירות",
                           "202|רות לוי|הנהלת חשבונות",
                           "203|משה \"מוש\" פרץ|מחסן",
                           "204|אבי בן-חיים|שירות לקוחות",
                           "205|יעל שמעוני|כללי"}
            << QStringList{};
        // Expected lines keep the commas, quotes and the line break found inside quoted cells, and
        // empty fields keep their places between the bars.
        QTest::newRow("UTF-8, quoted commas and line breaks")
            << "phonebook-utf8-quoted.csv" << ImportTarget::PhoneBook << false << "UTF-8"
            << QStringList{"כהן, דוד|03-5551234|054-1234567|הרצל 5, תל אביב|david@example.co.il|לקוח "
                           "ותיק\nמתקשר בבוקר",
                           "מרפאת \"שלום\"|02-6543210||יפו 12, ירושלים||",
                           "Acme Ltd.|+972-3-1112222||||remark; with semicolon"}
            << QStringList{};
        QTest::newRow("Google Contacts")
            << "google-contacts.csv" << ImportTarget::PhoneBook << false << "UTF-8"
            << QStringList{"נועה ברק|050-1112233|03-7654321|הנביאים 3, חיפה|noa@example.com|",
                           "יוסי מזרחי|052-1111111|052-2222222|||ספק"}
            << QStringList{};
        QTest::newRow("Outlook")
            << "outlook-contacts.csv" << ImportTarget::PhoneBook << false << "UTF-8"
            << QStringList{"שרה אברהם|054-6000000|03-6000000||sara@example.org|",
                           "Dan Levi|04-1000000||Main St 1, Haifa|dan@example.org|call after 5"}
            << QStringList{};
        // This is the only row with reverseVisual set; importFiles also requires the reader to
        // report visualDetected for it and for no other row.
        QTest::newRow("visual Hebrew, reversed on request")
            << "visual-hebrew.csv" << ImportTarget::Extensions << true << "ISO-8859-8"
            << QStringList{"777|שמור|כללי", "301|שלום עליכם|חשבון ומשכורות", "302|מנחם מנדל|מכירות ושיווק",
                           "303|צבי ברנשטיין|מחסן ראשי"}
            << QStringList{};
        QTest::newRow("UTF-16, tabs") << "unicode-text-utf16.txt" << ImportTarget::Lines << false << "UTF-16"
                                      << QStringList{"401|אורית|קבלה", "402|גיל|אבטחה"} << QStringList{};
        // Record numbers count the header line as record 1, so record 2 is the first data row,
        // which is why the last reason points back to record 2. Only 100 and 104 are accepted,
        // beside the pre-stored 777. The lengths quoted in the reasons, 9, 32 and 36, are the
        // over-long values' character counts.
        QTest::newRow("every kind of bad row")
            << "bad-rows.csv" << ImportTarget::Extensions << false << "UTF-8"
            << QStringList{"777|שמור|כללי", "100|טובה|כללי", "104|ללא מחלקה|כללי"}
            << QStringList{"3:לא נרשם ערך",
                           "4:יש למלא שם",
                           "5:מספר השלוחה '10a': יש לכתוב ספרות בלבד",
                           "6:המספר ארוך מ-8 תווים (9)",
                           "7:השם ארוך מ-30 תווים (32)",
                           "8:שם המחלקה ארוך מ-30 תווים (36)",
                           "9:המספר כבר מופיע בקובץ, ברשומה 2"};
        // vCard rows leave the encoding empty; their decoding is checked through the stored text
        // instead.
        QTest::newRow("Android vCard 2.1")
            << "android-2.1.vcf" << ImportTarget::PhoneBook << false << ""
            << QStringList{"דוד כהן|054-1234567|03-5559999|||שורה ראשונה\nשורה שנייה",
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
    // Reads the fixture once to check the detected encoding and the visual flag, then imports it
    // again through importInto to check what is stored and what is rejected.
    void importFiles()
    {
        QFETCH(QString, file);
        QFETCH(ImportTarget, target);
        QFETCH(bool, reverseVisual);
        QFETCH(QString, encoding);
        QFETCH(QStringList, rejected);

        TestFolder folder;
        auto store = folder.openStore();
        // Only the Extensions target gets the existing 777 entry, so the register rows also show
        // that an import keeps what was already there.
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
        // Detection must agree with the row's flag in both directions: visual text must be found,
        // and logical text must not be mistaken for visual.
        QCOMPARE(read->table.visualDetected, reverseVisual);

        // The same options, including reverseVisual, go to the import, so the visual fixture is
        // stored in logical order.
        const ImportPlan plan = importInto(*store, bytes, target, options);
        QTEST(stored(*store, target), "stored");
        // this-> picks the member function, because the QFETCH above declares a local QStringList
        // with the same name.
        QCOMPARE(this->rejected(plan), rejected);
    }

    // More than two numbers: the first two are kept and the rest reported.
    void extraNumbersAreReported()
    {
        TestFolder folder;
        auto store = folder.openStore();
        // The first Android card holds more than two numbers. It is still added, and the reason
        // names the number left out.
        const ImportPlan plan = importInto(*store, fixture("android-2.1.vcf"), ImportTarget::PhoneBook);
        QCOMPARE(plan.rows.first().action, ImportRow::Add);
        QCOMPARE(plan.rows.first().reason, QStringLiteral("מספרים שלא נשמרו: 03-5551234"));
        // Same store, second import: in Google's second contact an extra number and an unstored
        // column are reported together, joined by "; ".
        const ImportPlan google = importInto(*store, fixture("google-contacts.csv"), ImportTarget::PhoneBook);
        QCOMPARE(google.rows.at(1).reason,
                 QStringLiteral("מספרים שלא נשמרו: 04-8888888; לא נשמרו: Group Membership: * myContacts"));
    }

    // A vCard file cut short: the contacts before the cut are taken, the
    // last one is rejected with its reason.
    void truncatedVCard()
    {
        QByteArray bytes = fixture("android-2.1.vcf");
        // chop removes everything from the last "END:VCARD" to the end of the bytes, so only the
        // final card loses its closing line. For example, with 312 bytes and the marker at 300,
        // chop(12) keeps the first 300. The earlier card must still be added, and record 2
        // rejected.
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
        // The error must list the encodings that were tried, so a user learns why the file was
        // refused.
        QVERIFY(!readImportFile(fixture("not-text.csv"), ImportTarget::Extensions, {}, &error));
        QVERIFY2(error.contains("UTF-8, UTF-16, Windows-1255"), qPrintable(error));
        // A forced encoding the bytes are not in is refused, naming it.
        QVERIFY(!readImportFile(fixture("excel-1255-semicolon.csv"), ImportTarget::Extensions,
                                {Encoding::Utf8, {}, {}, false, {}}, &error));
        QVERIFY2(error.contains("UTF-8"), qPrintable(error));
        // A quote opened on the second line and never closed fails the whole read, not only one
        // row.
        QVERIFY(!readImportFile("1,\"open\n2,x\n", ImportTarget::Extensions, {}, &error));
    }

    // Bytes that are not UTF-8 and carry no mark: the Hebrew code page the
    // detector finds, the other when it does not fit, and the user is told.
    void encodingFallback_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("writtenIn");
        QTest::addColumn<QString>("encoding");
        // The logical text uses six lines and a few words in each. The loop below builds the same
        // text reversed, which makes it statistically visual.
        const QString logical =
            QStringLiteral("מספר,שם,מחלקה\n201,דוד כהן,מכירות\n202,רות לוי,הנהלת חשבונות\n"
                           "203,משה פרץ,מחסן ראשי\n204,אבי בן חיים,שירות לקוחות\n"
                           "205,יעל שמעוני,כללי ומזכירות\n");
        // The same lines as an older system kept them: each line's letters reversed.
        QString visual;
        // Splitting by lines, then by commas, reverses each cell alone, so the separators stay
        // put. For example, "201,דוד כהן" becomes "102,ןהכ דוד", with the digits reversed too.
        // SkipEmptyParts drops the empty piece after the last newline, and the newline is put back
        // on each line as it is appended.
        for (const QString &line : logical.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            QStringList cells = line.split(QLatin1Char(','));
            for (QString &cell : cells)
                std::reverse(cell.begin(), cell.end());
            visual += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
        }
        // The middle column is the codec name given to QStringEncoder. The last column is the name
        // encodingName must report, which differs in spelling.
        QTest::newRow("Excel's Windows-1255") << logical << QByteArray("windows-1255") << "Windows-1255";
        QTest::newRow("visual ISO-8859-8") << visual << QByteArray("ISO-8859-8") << "ISO-8859-8";
        // A sign only Windows-1255 has (in ISO-8859-8 a control character).
        QTest::newRow("visual with a euro sign")
            << visual + QStringLiteral("206,€ 5,ןובשח\n") << QByteArray("windows-1255") << "Windows-1255";
    }
    void encodingFallback()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, writtenIn);
        QFETCH(QString, encoding);
        // hasError stays false only if every character in the row's text exists in the chosen code
        // page, so a bad data row fails here rather than in detection.
        QStringEncoder encoder(writtenIn.constData());
        const QByteArray bytes = encoder.encode(text);
        QVERIFY(!encoder.hasError());
        // Detection must name the encoding and also give back exactly the text that was encoded,
        // letter for letter.
        const std::optional<Decoded> decoded = detectAndDecode(bytes);
        QVERIFY(decoded);
        QCOMPARE(encodingName(decoded->encoding), encoding);
        QCOMPARE(decoded->text, text);

        // The bytes are written to a temporary file and given to the command line with --dry-run
        // and a fresh data file. The check is that the user is told "נקרא בקידוד" followed by the
        // detected encoding's name.
        QTemporaryDir files;
        const QString path = files.filePath("list.csv");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        TestFolder folder;
        const ProgramRun run = cli({"import", "register", path, "--dry-run", "--db", folder.dataFile()});
        QVERIFY2(QString::fromUtf8(run.err).contains(QStringLiteral("נקרא בקידוד ") + encoding),
                 run.err.constData());
    }

    void duplicates_data()
    {
        // In every row 201 already exists as "ישן|ישנה" and the file holds 201 and 202. Skip keeps
        // the old 201 and adds 202. Replace rewrites 201 and adds 202. Stop writes neither, even
        // though 202 is new.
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
        // The bytes start with the UTF-8 byte order mark, followed by a header row and the two
        // rows.
        const QByteArray bytes =
            "\xef\xbb\xbfשלוחה,שם,מחלקה\n201,דוד כהן,מכירות\n202,רות לוי,הנהלת חשבונות\n";
        const ImportPlan plan = importInto(*store, bytes, ImportTarget::Extensions, {}, onDuplicate);
        QTEST(stored(*store, ImportTarget::Extensions), "stored");
        // plan.stopped must be set exactly in Stop mode. The stored column also shows that a stop
        // writes none of the file's rows.
        QCOMPARE(plan.stopped, onDuplicate == OnDuplicate::Stop);
        // A replacement keeps the entry's identity.
        QCOMPARE(store->registers().entry(RegisterKind::Extensions, id).has_value(), true);
    }

    // The register is either as before or has all the rows: a number that
    // another program stored after the preview fails the whole write.
    void batchIsAllOrNothing()
    {
        // Number 3 is stored before the batch, so the third write conflicts. The whole batch must
        // fail, leaving only "3|x|y", and none of the three entries may receive an id, since ids
        // are given only when the batch is written.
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
            // The lock lives only inside this block. While it is held, addAll must fail and write
            // nothing; after the block ends the lock is released and the same batch succeeds,
            // giving each entry an id.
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
        // The seven rejected rows of bad-rows.csv, records 3 to 9, come back in order as a UTF-8
        // file with a byte order mark and an extra "סיבה" column. Index 3 is the fourth reject,
        // record 6, the nine-digit number, with its reason in the last cell.
        TestFolder folder;
        auto store = folder.openStore();
        const ImportPlan plan = importInto(*store, fixture("bad-rows.csv"), ImportTarget::Extensions);
        const QByteArray rejects = plan.rejectsFile();
        QVERIFY(rejects.startsWith("\xef\xbb\xbf"));
        QString error;
        // Reading the rejects file back as an import proves it uses the same header names and
        // layout that the reader accepts.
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
        // Entry 0 mixes commas, semicolons, quotes, a backslash and a line break. Entry 1 holds
        // values a spreadsheet would take as formulas or numbers. Entry 2 uses a 40-letter name
        // and address and a 140-letter remark, so these lengths must pass without being shortened.
        QFETCH(QString, format);
        QList<PhoneBookEntry> entries(3);
        entries[0].fields = {"כהן, דוד; \"הבוס\"", "03-5551234",    "+972-54-1234567",
                             "הרצל 5, תל אביב",    "d@example.com", "שורה 1\nשורה 2; עם, סימנים \\ ונטוי"};
        entries[1].fields = {"=SUM(A1)", "-5", "", "", "", ""};
        entries[2].fields = {QString(40, QChar(u'ש')), "1", "2",
                             QString(40, QChar(u'א')), "",  QString(140, QChar(u'ה'))};
        // All characters used exist in Windows-1255, so phoneBookCsv is expected to return bytes
        // for both CSV variants, and the optional is dereferenced directly.
        const QByteArray bytes =
            format == "vcard"
                ? VCard::write(entries)
                : *phoneBookCsv(entries, format == "csv" ? Encoding::Utf8 : Encoding::Windows1255);
        if (format == "vcard") {
            // Splitting on '\n' leaves each line's CR in place, so 76 bytes means a folded vCard
            // line of at most 75 octets plus its CR.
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

    // What a user wrote comes back through the CSV export as it went: cells
    // a spreadsheet would run are guarded and unguarded, blanks kept, a second
    // telephone alone stays the second, control characters never go out.
    void csvKeepsWhatWasWritten_data()
    {
        // Each row gives the six phone book fields as written and as they must come back after one
        // CSV export and import.
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("back");
        QTest::newRow("guarded remark")
            << QStringList{"a", "", "", "", "", "'=1+1"} << QStringList{"a", "", "", "", "", "'=1+1"};
        QTest::newRow("formulas and a phone")
            << QStringList{"=SUM(A1)", "+972-3-1234567", "-5", "@x", "", "+1"}
            << QStringList{"=SUM(A1)", "+972-3-1234567", "-5", "@x", "", "+1"};
        QTest::newRow("tab first") << QStringList{"b", "", "", "", "", "\tindented"}
                                   << QStringList{"b", "", "", "", "", "\tindented"};
        QTest::newRow("second telephone alone")
            << QStringList{"c", "", "03-1", "", "", ""} << QStringList{"c", "", "03-1", "", "", ""};
        QTest::newRow("blanks around") << QStringList{" d ", " 050 ", "", "  x", "", "y  "}
                                       << QStringList{" d ", " 050 ", "", "  x", "", "y  "};
        // Control characters \x01, \x0b and \x07 are dropped on the way out, while the line break
        // in the remark is kept.
        QTest::newRow("control characters") << QStringList{"e\x01", "1\x0b", "", "", "", "line\nnext\x07"}
                                            << QStringList{"e", "1", "", "", "", "line\nnext"};
    }
    void csvKeepsWhatWasWritten()
    {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, back);
        PhoneBookEntry entry;
        // Copies the row's six values into the entry's fields in order; the test assumes
        // FieldCount is six to match the data rows.
        for (int i = 0; i < PhoneBookEntry::FieldCount; ++i)
            entry.fields[i] = fields.at(i);
        const QByteArray bytes = *phoneBookCsv({entry}, Encoding::Utf8);
        // Checks the exported bytes themselves: the control characters must never be written, not
        // only be removed on import.
        QVERIFY(!bytes.contains('\x01') && !bytes.contains('\x07'));
        TestFolder folder;
        auto store = folder.openStore();
        const ImportPlan plan = importInto(*store, bytes, ImportTarget::PhoneBook);
        QCOMPARE(rejected(plan), QStringList{});
        QCOMPARE(stored(*store, ImportTarget::PhoneBook), QStringList{back.join(QLatin1Char('|'))});
    }

    // vCard values as phones write them: "name|phone 1|phone 2|address|e-mail|remark"
    // and what the report says.
    void vcardValues_data()
    {
        QTest::addColumn<QByteArray>("card");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("reported");
        // Most rows share this vCard 2.1 opening. Each expected entry is the six fields joined by
        // "|", and the reported text must appear in the row's reason; an empty one checks nothing.
        const QByteArray begin = "BEGIN:VCARD\r\nVERSION:2.1\r\n";
        QTest::newRow("ISO-8859-2") << begin + "FN;CHARSET=ISO-8859-2:Iksi\xf1ski\r\nEND:VCARD\r\n"
                                    << QString::fromUtf8("Iksiński|||||") << "";
        QTest::newRow("KOI8-R") << begin + "FN;CHARSET=KOI8-R:\xf0\xc5\xd4\xd2\r\nEND:VCARD\r\n"
                                << QString::fromUtf8("Петр|||||") << "";
        QTest::newRow("windows-1255 named") << begin + "FN;CHARSET=WINDOWS-1255:\xe3\xe5\xe3\r\nEND:VCARD\r\n"
                                            << QString::fromUtf8("דוד|||||") << "";
        QTest::newRow("Hebrew 8-bit, no charset")
            << begin
                   + "FN:\xe3\xe5\xe3 \xeb\xe4\xef\r\nN:\xeb\xe4\xef;\xe3\xe5\xe3\r\nNOTE:\xf9\xec\xe5\xed "
                     "\xec\xeb\xf0\xe5\r\nEND:VCARD\r\n"
            << QString::fromUtf8("דוד כהן|||||שלום לכנו") << "";
        // A lone byte inside UTF-8 text becomes U+FFFD instead of failing the card, and the reason
        // says that characters were replaced ("הוחלפו").
        QTest::newRow("a stray byte in UTF-8")
            << begin + "FN:\xd7\x93\xd7\x95\xd7\x93 \xe9 \xd7\x9b\xd7\x94\xd7\x9f\r\nEND:VCARD\r\n"
            << QString::fromUtf8("דוד \ufffd כהן|||||") << "הוחלפו";
        // A quoted-printable soft break ("=" at a line's end) joins the next line, and the folding
        // space that starts that line stays, giving "come to".
        QTest::newRow("soft break keeps its space")
            << begin + "FN:a\r\nNOTE;ENCODING=QUOTED-PRINTABLE:come=\r\n to\r\nEND:VCARD\r\n"
            << "a|||||come to"
            << "";
        // VERSION comes after the escaped values, yet "\\," becomes a comma, "\\n" a line break
        // and "\\;" a semicolon.
        QTest::newRow("version after the escapes")
            << QByteArray("BEGIN:VCARD\r\nFN:a\\, b\r\nNOTE:x\\ny\\;z\r\nVERSION:3.0\r\nEND:VCARD\r\n")
            << "a, b|||||x\ny;z"
            << "";
        QTest::newRow("preferred name, e-mail; notes joined")
            << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:First\r\nFN;PREF=1:Chosen\r\nEMAIL:a@x\r\n"
                          "EMAIL;TYPE=pref:b@x\r\nNOTE:one\r\nNOTE:two\r\nEND:VCARD\r\n")
            << "Chosen||||b@x|one\ntwo"
            << "";
        // Worked order: the preferred number 4 becomes phone 1, the mobile 3 becomes phone 2, and
        // the rest are reported in the order 2 (work) then 1 (home).
        QTest::newRow("numbers: preferred, mobile, work")
            << begin + "FN:a\r\nTEL;HOME:1\r\nTEL;WORK:2\r\nTEL;CELL:3\r\nTEL;HOME;PREF:4\r\nEND:VCARD\r\n"
            << "a|4|3|||"
            << "מספרים שלא נשמרו: 2, 1";
        // The control characters are removed from both the name and the number, giving "ab" and
        // "12", and the reason mentions "תווי בקרה".
        QTest::newRow("control characters") << begin
                                                   + "FN:a\x01"
                                                     "b\r\nTEL:1\x0b"
                                                     "2\r\nEND:VCARD\r\n"
                                            << "ab|12||||"
                                            << "תווי בקרה";
        QTest::newRow("delete character") << begin
                                                 + "FN:a\x7f"
                                                   "b\r\nTEL:1\r\nEND:VCARD\r\n"
                                          << "ab|1||||"
                                          << "תווי בקרה";
        // With no FN, the first nickname in the comma list becomes the name, and the reason
        // mentions "הכינוי".
        QTest::newRow("nickname names it")
            << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nNICKNAME:Bo,Bobby\r\nTEL:1\r\nEND:VCARD\r\n")
            << "Bo|1||||"
            << "הכינוי";
    }
    void vcardValues()
    {
        QFETCH(QByteArray, card);
        QFETCH(QString, reported);
        QString error;
        const std::optional<ImportFile> file = readImportFile(card, ImportTarget::PhoneBook, {}, &error);
        QVERIFY2(file && file->vcard, qPrintable(error));
        // The plan is made from the read rows alone, without a store, so each card yields exactly
        // one Add row.
        const ImportPlan plan = planPhoneBook(file->rows, file->columns, {});
        QCOMPARE(plan.rows.size(), 1);
        QCOMPARE(plan.rows.first().action, ImportRow::Add);
        QTEST(QStringList(plan.rows.first().contact.fields.begin(), plan.rows.first().contact.fields.end())
                  .join(QLatin1Char('|')),
              "entry");
        // contains("") is always true, so rows with an empty reported column leave the reason
        // unchecked.
        QVERIFY2(plan.rows.first().reason.contains(reported), qPrintable(plan.rows.first().reason));
        // UTF-16 either way round, with or without its mark, reads the same.
        QStringDecoder utf8(QStringConverter::Utf8);
        const QString text = utf8.decode(card);
        // Only cards that decode as UTF-8 and name no CHARSET are re-encoded. Both byte orders are
        // written without a mark, since neither encoder is given the WriteBom flag. Each must read
        // to the same fields as the original bytes.
        if (!utf8.hasError() && !card.contains(";CHARSET=")) {
            for (const auto order : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
                QStringEncoder encoder(order);
                const QByteArray utf16 = encoder.encode(text);
                const std::optional<ImportFile> wide =
                    readImportFile(utf16, ImportTarget::PhoneBook, {}, &error);
                QVERIFY(wide && wide->vcard);
                QCOMPARE(wide->rows.first().contact.fields, file->rows.first().contact.fields);
            }
        }
    }

    // Long values are shortened at a word and reported whole, or refused when asked.
    void longValues()
    {
        // The 54-character address and 150-character remark are over their limits; a 40-character
        // address and a 140-character remark fit, as roundTrips shows.
        QList<ImportRow> rows(1);
        rows[0].contact.fields = {"name", "",
                                  "",     "Long Street 12, Some Town, Some Region, 12345, Country",
                                  "",     QString(150, QLatin1Char('x'))};
        const ImportPlan plan = planPhoneBook(rows, phoneBookHeadings(), {});
        QCOMPARE(plan.rows.first().action, ImportRow::Add);
        // The address is cut at a word: the 54-character value becomes its first 38 characters,
        // ending "Some Region", and the comma before the cut is dropped. The remark has no break,
        // so it is cut hard at 140.
        QCOMPARE(plan.rows.first().contact.fields[PhoneBookEntry::Address],
                 QStringLiteral("Long Street 12, Some Town, Some Region"));
        QCOMPARE(plan.rows.first().contact.fields[PhoneBookEntry::Remark], QString(140, QLatin1Char('x')));
        // The reason holds both original values whole, so nothing cut off is lost to the user.
        QVERIFY(plan.rows.first().reason.contains(rows[0].contact.fields[PhoneBookEntry::Address]));
        QVERIFY(plan.rows.first().reason.contains(rows[0].contact.fields[PhoneBookEntry::Remark]));
        // With LongValues::Refuse, the same row is rejected instead of shortened.
        QCOMPARE(planPhoneBook(rows, phoneBookHeadings(), {}, LongValues::Refuse).rows.first().action,
                 ImportRow::Reject);
    }

    // The right reader for the file: an IP phone's directory into either
    // list, a vCard into the register named as what it is.
    void readerForTheFile()
    {
        const QList<RegisterEntry> entries{{NoEntry, "101", "דוד", "מכירות"},
                                           {NoEntry, "102", "רות", "כללי"}};
        // Directory::write returns one document per page; two entries fit on the first.
        const QByteArray snom =
            Directory::write(Directory::Format::Snom, Directory::fromRegister(entries), "x").first();
        QString error;
        std::optional<ImportFile> file = readImportFile(snom, ImportTarget::Extensions, {}, &error);
        // A Snom XML directory is recognised as a directory in the register import. Its second
        // entry keeps its number and department.
        QVERIFY2(file && file->directory, qPrintable(error));
        QCOMPARE(file->rows.size(), 2);
        QCOMPARE(file->rows.at(1).entry.number, "102");
        QCOMPARE(file->rows.at(1).entry.group, "כללי");
        // The same directory can also be read into the phone book, giving one row per entry.
        file = readImportFile(snom, ImportTarget::PhoneBook, {}, &error);
        QVERIFY(file && file->rows.size() == 2);
        // A Yealink document cut off after its first element is refused rather than read as empty.
        QVERIFY(!readImportFile("<YealinkIPPhoneDirectory><DirectoryEntry>", ImportTarget::PhoneBook, {},
                                &error));
        // A vCard belongs to the phone book. Offered to the register, it is refused with an error
        // that names vCard.
        QVERIFY(!readImportFile(fixture("android-2.1.vcf"), ImportTarget::Extensions, {}, &error));
        QVERIFY2(error.contains("vCard"), qPrintable(error));
    }

    // Long work tells how far it is; a cancel while reading or before the
    // write leaves nothing written, and the command line stays quiet when its
    // output is no terminal.
    void progressAndCancel_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<ImportTarget>("target");
        QTest::newRow("CSV") << "bad-rows.csv" << ImportTarget::Extensions;
        QTest::newRow("vCard") << "android-2.1.vcf" << ImportTarget::PhoneBook;
    }
    void progressAndCancel()
    {
        QFETCH(QString, file);
        QFETCH(ImportTarget, target);
        const QByteArray bytes = fixture(file);
        // watch records the last reported position and total and notes any step backwards. It
        // always returns true, so it never cancels.
        qint64 last = -1, total = 0;
        bool backwards = false;
        const Progress watch = [&](qint64 done, qint64 of) {
            backwards = backwards || done < last;
            last = done;
            total = of;
            return true;
        };
        QString error;
        std::optional<ImportFile> read = readImportFile(bytes, target, {}, &error, watch);
        QVERIFY(read);
        QVERIFY(!backwards);
        // While reading, progress must end exactly at the total it reported.
        QCOMPARE(last, total);
        // With calls 0, the first callback returns false; with calls 1, the first returns true and
        // the second false. Either way the read fails with an empty error, because a cancel is not
        // reported as an error.
        for (int calls : {0, 1}) {
            int heard = 0;
            const Progress cancel = [&](qint64, qint64) { return heard++ < calls; };
            QVERIFY(!readImportFile(bytes, target, {}, &error, cancel));
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }

        TestFolder folder;
        auto store = folder.openStore();
        ImportPlan plan;
        QVERIFY(
            ImportWrite::plan(*store, target, read->rows, read->columns, OnDuplicate::Skip, &plan, &error));
        // A callback that always returns false cancels the write. The error stays empty and
        // nothing is stored.
        QVERIFY(!ImportWrite::apply(*store, plan, &error, [](qint64, qint64) { return false; }));
        QVERIFY(error.isEmpty());
        QVERIFY(stored(*store, target).isEmpty());
        // The same plan can still be applied after the cancelled write. Write progress counts Add
        // rows, so the last report equals the number of Add rows, unlike the byte count used while
        // reading.
        QVERIFY(ImportWrite::apply(*store, plan, &error, watch));
        QCOMPARE(stored(*store, target).size(), plan.count(ImportRow::Add));
        QCOMPARE(last, qint64(plan.count(ImportRow::Add)));

        // The command-line run's standard error is captured, not a terminal. The checks require no
        // carriage return and no escape character in it, so no progress redraw is written there.
        // Exit code 1 is allowed because bad-rows.csv has rejected rows.
        const ProgramRun run =
            cli({"import", target == ImportTarget::PhoneBook ? "phonebook" : "register",
                 QStringLiteral(PBX_TEST_DATA "/exchange/") + file, "--dry-run", "--db", folder.dataFile()});
        QVERIFY(run.exitCode <= 1);
        QVERIFY2(!run.err.contains('\r') && !run.err.contains("\x1b"), run.err.constData());
    }

    // A cancel while the rows are being written (a batch or more written
    // already) rolls the whole import back.
    void cancelWhileWriting_data()
    {
        QTest::addColumn<ImportTarget>("target");
        QTest::addColumn<bool>("indexed"); // through the search index's store, as the windows write
        QTest::newRow("register") << ImportTarget::Extensions << false;
        QTest::newRow("phone book") << ImportTarget::PhoneBook << false;
        QTest::newRow("register, indexed") << ImportTarget::Extensions << true;
        QTest::newRow("phone book, indexed") << ImportTarget::PhoneBook << true;
    }
    void cancelWhileWriting()
    {
        QFETCH(ImportTarget, target);
        QFETCH(bool, indexed);
        // 10,000 rows with numbers 100000 to 109999 and a two-column header under a byte order
        // mark. The same bytes are read as either target.
        QByteArray csv = "\xef\xbb\xbfשלוחה,שם\n";
        for (int i = 0; i < 10000; ++i)
            csv += QByteArray::number(100000 + i) + ",שם " + QByteArray::number(i) + "\n";
        QString error;
        const std::optional<ImportFile> read = readImportFile(csv, target, {}, &error);
        QVERIFY2(read, qPrintable(error));
        TestFolder folder;
        Search::SearchIndex index;
        std::unique_ptr<DataStore> store = folder.openStore();
        if (indexed) {
            // The indexed rows first load the search entries, then wrap the store in IndexedStore,
            // which takes ownership through the moved pointer.
            QVERIFY(loadSearchEntries(*store, &index));
            store = std::make_unique<IndexedStore>(std::move(store), &index);
        }
        ImportPlan plan;
        QVERIFY(
            ImportWrite::plan(*store, target, read->rows, read->columns, OnDuplicate::Skip, &plan, &error));
        QCOMPARE(plan.count(ImportRow::Add), 10000);
        qint64 heard = 0;
        // Allows the report at 0 and the final one and cancels at the first report between them.
        // heard keeps where the write was then.
        const Progress cancelMidway = [&](qint64 done, qint64 total) {
            heard = done;
            return done == 0 || done >= total;
        };
        QVERIFY(!ImportWrite::apply(*store, plan, &error, cancelMidway));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // heard strictly between 0 and 10,000 shows that some rows had been written when the
        // cancel came. The empty store after it shows they were rolled back.
        QVERIFY2(heard > 0 && heard < 10000, qPrintable(QString::number(heard)));
        QVERIFY(stored(*store, target).isEmpty());
        // The same plan written to its end afterwards: all of it, once.
        QVERIFY(ImportWrite::apply(*store, plan, &error));
        QCOMPARE(stored(*store, target).size(), 10000);
    }

    // Read row by row as the command line reads (a piece at a time), a file
    // gives what it gives read whole, and the same is stored.
    void streamedAsWhole_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ImportTarget>("target");
        for (const char *file :
             {"excel-1255-semicolon.csv", "phonebook-utf8-quoted.csv", "google-contacts.csv",
              "outlook-contacts.csv", "unicode-text-utf16.txt", "bad-rows.csv", "android-2.1.vcf",
              "iphone-3.0.vcf", "outlook-2.1-1255.vcf", "google-4.0.vcf"}) {
            // Files whose names start with excel, bad or unicode go to the register; the rest are
            // phone book files. unicode goes to Lines and the others to Extensions.
            const bool book = !QByteArray(file).startsWith("excel") && !QByteArray(file).startsWith("bad")
                              && !QByteArray(file).startsWith("unicode");
            QTest::newRow(file) << fixture(file)
                                << (book                                     ? ImportTarget::PhoneBook
                                    : QByteArray(file).startsWith("unicode") ? ImportTarget::Lines
                                                                             : ImportTarget::Extensions);
        }
        // Pieces of a megabyte: Hebrew letters and a quoted line break fall
        // across their boundaries, a later row is longer than the first ones,
        // and a row repeats one far before it.
        QByteArray big = "\xef\xbb\xbfשם,טלפון 1,טלפון 2,כתובת,דוא\"ל,הערה\r\n";
        // Rows are appended until the text reaches 3 MiB (3,145,728 bytes). Each row carries a
        // quoted two-line remark and a street number from i % 97.
        for (int i = 0; big.size() < 3 * (1 << 20); ++i)
            big += "שם " + QByteArray::number(i) + ",03-" + QByteArray::number(i) + ",,רחוב הרצל "
                   + QByteArray::number(i % 97) + ",,\"שורה\nשנייה " + QByteArray::number(i) + "\"\r\n";
        // The final row repeats row 7's name and number with one more column, so a late row is
        // longer than the early ones and duplicates an early row.
        big += "שם 7,03-7,,רחוב הרצל 7,,\"שורה\nשנייה 7\",עמודה נוספת\r\n";
        QTest::newRow("three megabytes") << big << ImportTarget::PhoneBook;
        QByteArray numbers = "שלוחה;שם\n";
        // Numbers cycle through i % 90000. Each row is 15 bytes, so about 140,000 rows pass the 2
        // MiB + 100 mark and roughly 50,000 numbers appear a second time. There is no byte order
        // mark, and the separator is a semicolon.
        for (int i = 0; numbers.size() < 2 * (1 << 20) + 100; ++i)
            numbers += QByteArray::number(1000000 + i % 90000) + ";דוד\n";
        QTest::newRow("numbers twice, semicolons") << numbers << ImportTarget::Extensions;
    }
    void streamedAsWhole()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ImportTarget, target);
        TestFolder whole, streamed;
        auto wholeStore = whole.openStore();
        auto streamedStore = streamed.openStore();
        // The same bytes go into a separate folder read whole, which gives the reference for every
        // comparison below.
        const ImportPlan expected = importInto(*wholeStore, bytes, target);

        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QString error;
        const std::unique_ptr<RowSource> source = openRows(&buffer, target, {}, &error);
        QVERIFY2(source, qPrintable(error));
        ImportPlan plan;
        qint64 last = -1;
        // Streams through the QBuffer with Skip and Shorten, the same defaults importInto uses.
        // The callback records the position, which is measured in bytes here.
        QVERIFY2(ImportWrite::importRows(*streamedStore, *source, target, OnDuplicate::Skip,
                                         LongValues::Shorten, false, &plan, &error,
                                         [&](qint64 done, qint64) {
                                             last = done;
                                             return true;
                                         }),
                 qPrintable(error));
        // Streaming progress must end at the exact size of the input bytes.
        QCOMPARE(last, qint64(bytes.size()));
        QCOMPARE(stored(*streamedStore, target), stored(*wholeStore, target));
        // Counts per action, the rejects in order, the columns and the rejects file must all equal
        // those of the whole read.
        for (const auto action : {ImportRow::Add, ImportRow::Replace, ImportRow::Skip, ImportRow::Reject})
            QCOMPARE(plan.count(action), expected.count(action));
        QCOMPARE(rejected(plan), rejected(expected));
        QCOMPARE(plan.columns, expected.columns);
        QCOMPARE(plan.rejectsFile(), expected.rejectsFile());
    }

    // A file found broken only at its end (a quote left open), a cancel
    // while reading, and a stop on a duplicate each leave nothing written.
    void streamedAllOrNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<OnDuplicate>("onDuplicate");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("error");
        QByteArray rows = "שלוחה,שם\n";
        // 20,000 rows numbered 100000 to 119999. With the header as record 1, these are records 2
        // to 20001, so the appended open row is record 20002, the number in the expected message.
        for (int i = 0; i < 20000; ++i)
            rows += QByteArray::number(100000 + i) + ",דוד\n";
        QTest::newRow("quote open at the end")
            << rows + "1,\"open\n"
            << OnDuplicate::Skip << false << "מירכאות שלא נסגרו ברשומה 20002";
        // The cancelled row stops once progress reaches half the total, well after writing could
        // have begun.
        QTest::newRow("cancelled") << rows << OnDuplicate::Skip << true << "";
        // 777 is stored before the import, so the last row meets a stored number and stops the
        // import.
        QTest::newRow("stop on a stored number, late in the file") << rows + "777,שוב\n"
                                                                   << OnDuplicate::Stop << false << "";
    }
    void streamedAllOrNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(OnDuplicate, onDuplicate);
        QFETCH(bool, cancel);
        TestFolder folder;
        auto store = folder.openStore();
        QCOMPARE(store->registers().add(RegisterKind::Extensions, {NoEntry, "777", "שמור", "כללי"}),
                 RegisterStore::AddResult::Added);
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QString reason;
        const std::unique_ptr<RowSource> source = openRows(&buffer, ImportTarget::Extensions, {}, &reason);
        QVERIFY2(source, qPrintable(reason));
        ImportPlan plan;
        // importRows returns true for a stop on a duplicate and false for the broken file and for
        // the cancel. In all three cases only the earlier 777 remains.
        const bool imported = ImportWrite::importRows(
            *store, *source, ImportTarget::Extensions, onDuplicate, LongValues::Shorten, false, &plan,
            &reason, [&](qint64 done, qint64 total) { return !cancel || done < total / 2; });
        QCOMPARE(imported, onDuplicate == OnDuplicate::Stop);
        QFETCH(QString, error);
        // An empty expected error requires an empty reason, as after a cancel. Otherwise the
        // reason must end with the expected message, whatever comes before it.
        QVERIFY2(error.isEmpty() ? reason.isEmpty() : reason.endsWith(error), qPrintable(reason));
        QCOMPARE(plan.stopped, onDuplicate == OnDuplicate::Stop);
        QCOMPARE(stored(*store, ImportTarget::Extensions), QStringList{"777|שמור|כללי"});
    }

    // Every reader against what is not its text: control characters and a
    // NUL are refused where the format forbids them (CSV decoding, XML, the
    // code file's JSON) or dropped and reported (a vCard's values); UTF-16
    // without its mark is read; a picture or an archive under the name is
    // refused. Read whole and read row by row alike.
    void badInputs_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("outcome"); // refused, read, reported
        QTest::addColumn<QString>("said");    // in the refusal or the row's reason
        QTest::addColumn<QStringList>("stored");
        // The PNG and zip prefixes are built with explicit lengths because they contain NUL bytes,
        // which would end a plain C string. Filler bytes follow.
        const QByteArray png =
            QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20) + QByteArray(200, '\x9c');
        const QByteArray zip = QByteArray("PK\x03\x04\x14\0\0\0\x08\0", 10) + QByteArray(200, '\xe3');
        // Encodes UTF-16LE with no byte order mark; the encoder is not asked for one.
        const auto utf16 = [](const QByteArray &utf8) {
            QStringEncoder encoder(QStringConverter::Utf16LE); // no mark
            return QByteArray(encoder.encode(QString::fromUtf8(utf8)));
        };
        const QString notText = QStringLiteral("אינו קובץ טקסט קריא");
        const QString notXml = QStringLiteral("קובץ ה-XML אינו ספריית טלפונים קריאה");
        const QString dropped = QStringLiteral("הושמטו תווי בקרה");

        const QByteArray csv = "שלוחה,שם\n201,דוד כהן\n";
        // A CSV with control characters, or with a NUL inserted through replace with an explicit
        // length, is refused as a whole file with notText.
        QTest::newRow("CSV, control characters") << "csv" << QByteArray("שלוחה,שם\n201,דוד\x01 כהן\x0b\n")
                                                 << "refused" << notText << QStringList{};
        QTest::newRow("CSV, NUL") << "csv" << QByteArray(csv).replace("דוד", QByteArray("דוד\0", 7))
                                  << "refused" << notText << QStringList{};
        // The file has no department column, so the stored entry shows "כללי" in that place.
        QTest::newRow("CSV, UTF-16 without its mark") << "csv" << utf16(csv) << "read"
                                                      << "" << QStringList{"201|דוד כהן|כללי"};
        QTest::newRow("CSV, a PNG") << "csv" << png << "refused" << notText << QStringList{};
        QTest::newRow("CSV, a zip") << "csv" << zip << "refused" << notText << QStringList{};

        const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:דוד כהן\r\nTEL:050-1\r\nEND:VCARD\r\n";
        // A vCard keeps the card but drops the control characters and the NUL, reporting them in
        // the row's reason.
        QTest::newRow("vCard, control characters")
            << "vcard"
            << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:דוד\x01 כהן\x0b\r\nTEL:050-1\r\nEND:VCARD\r\n")
            << "reported" << dropped << QStringList{"דוד כהן|050-1||||"};
        QTest::newRow("vCard, NUL") << "vcard" << QByteArray(card).replace("דוד", QByteArray("דוד\0", 7))
                                    << "reported" << dropped << QStringList{"דוד כהן|050-1||||"};
        QTest::newRow("vCard, UTF-16 without its mark") << "vcard" << utf16(card) << "read"
                                                        << "" << QStringList{"דוד כהן|050-1||||"};
        QTest::newRow("vCard, a PNG") << "vcard" << png << "refused" << notText << QStringList{};
        QTest::newRow("vCard, a zip") << "vcard" << zip << "refused" << notText << QStringList{};

        const QByteArray xml = "<?xml version=\"1.0\"?>\n<YealinkIPPhoneDirectory><DirectoryEntry>"
                               "<Name>דוד כהן</Name><Telephone>201</Telephone></DirectoryEntry>"
                               "</YealinkIPPhoneDirectory>\n";
        // A directory with a control character or a NUL is refused with the XML message, not the
        // plain-text one.
        QTest::newRow("directory, control characters")
            << "directory" << QByteArray(xml).replace("דוד", "ד\x01וד") << "refused" << notXml
            << QStringList{};
        QTest::newRow("directory, NUL")
            << "directory" << QByteArray(xml).replace("דוד", QByteArray("ד\0וד", 5)) << "refused" << notXml
            << QStringList{};
        // The XML declaration is rewritten to declare UTF-16 before encoding, so the document and
        // its bytes agree.
        QTest::newRow("directory, UTF-16 without its mark")
            << "directory"
            << utf16(QByteArray(xml).replace("<?xml version=\"1.0\"?>",
                                             "<?xml version=\"1.0\" encoding=\"UTF-16\"?>"))
            << "read"
            << "" << QStringList{"201|דוד כהן|כללי"};
        // In big-endian order the leading '<' is written as a zero byte followed by its code.
        QStringEncoder bigEndian(QStringConverter::Utf16BE); // no mark: its first byte is a zero
        QTest::newRow("directory, UTF-16 big-endian without its mark")
            << "directory"
            << QByteArray(bigEndian.encode(QString::fromUtf8(QByteArray(xml).replace(
                   "<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"UTF-16BE\"?>"))))
            << "read"
            << "" << QStringList{"201|דוד כהן|כללי"};
        QTest::newRow("directory, a PNG") << "directory" << png << "refused" << notText << QStringList{};

        // The inserted bytes go two bytes past the colon after the first "code" key, as
        // CodeFile::write lays it out. A raw control character, an escaped one, or a NUL there
        // must each make CodeFile::read fail.
        const QByteArray codes = CodeFile::write(defaultFeatureCodes());
        const qsizetype quote = codes.indexOf(":", codes.indexOf("\"code\"")) + 2;
        QTest::newRow("code file, control character")
            << "codes" << QByteArray(codes).insert(quote, '\x01') << "refused"
            << "" << QStringList{};
        QTest::newRow("code file, escaped control character")
            << "codes" << QByteArray(codes).insert(quote, "\\u000b") << "refused"
            << "" << QStringList{};
        QTest::newRow("code file, NUL") << "codes" << QByteArray(codes).insert(quote, '\0') << "refused"
                                        << "" << QStringList{};
        // The code file is not read as UTF-16 without a mark, unlike the other readers. The code
        // file rows leave said empty, and only a non-empty reason is checked.
        QTest::newRow("code file, UTF-16 without its mark") << "codes" << utf16(codes) << "refused"
                                                            << "" << QStringList{};
        QTest::newRow("code file, a PNG") << "codes" << png << "refused"
                                          << "" << QStringList{};
        QTest::newRow("code file, a zip") << "codes" << zip << "refused"
                                          << "" << QStringList{};
    }
    void badInputs()
    {
        QFETCH(QString, reader);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, outcome);
        QFETCH(QString, said);
        // The code file has its own reader and no row source, so its rows only need a refusal with
        // some reason.
        if (reader == QLatin1String("codes")) {
            FeatureCodeList codes;
            QString reason;
            QVERIFY(!CodeFile::read(bytes, &codes, &reason));
            QVERIFY(!reason.isEmpty());
            return;
        }
        const ImportTarget target =
            reader == QLatin1String("vcard") ? ImportTarget::PhoneBook : ImportTarget::Extensions;
        QString error;
        const std::optional<ImportFile> file = readImportFile(bytes, target, {}, &error);
        // The same bytes are also opened as a stream, so whole and streamed reading must agree on
        // refusal and on its message.
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QString streamedError;
        const std::unique_ptr<RowSource> source = openRows(&buffer, target, {}, &streamedError);
        if (outcome == QLatin1String("refused")) {
            QVERIFY(!file);
            QVERIFY2(error.contains(said), qPrintable(error));
            QVERIFY(!source);
            QVERIFY2(streamedError.contains(said), qPrintable(streamedError));
            return;
        }
        // Both readers must accept the file. The import then checks the stored entries and, when
        // said is set, that some row's reason mentions it.
        QVERIFY2(file && source, qPrintable(error + streamedError));
        TestFolder folder;
        auto store = folder.openStore();
        const ImportPlan plan = importInto(*store, bytes, target);
        QTEST(stored(*store, target), "stored");
        QStringList reasons;
        for (const ImportRow &row : plan.rows)
            reasons.append(row.reason);
        QVERIFY2(said.isEmpty() || reasons.join(QLatin1Char('\n')).contains(said),
                 qPrintable(reasons.join(QLatin1Char('\n'))));
    }

    // Each export tells how far it is, to its end, and a cancel gives nothing to write.
    void exportProgress_data()
    {
        QTest::addColumn<QString>("format");
        for (const char *format : {"csv", "vcard", "yealink", "cisco"})
            QTest::newRow(format) << format;
    }
    void exportProgress()
    {
        QFETCH(QString, format);
        // 10,000 entries, so each export is long enough to report progress more than once.
        QList<PhoneBookEntry> book(10000);
        for (int i = 0; i < book.size(); ++i)
            book[i].fields = {QStringLiteral("שם %1").arg(i), QString::number(5550000 + i), "", "", "", ""};
        // make normalises each export to a list of documents. An empty list means nothing to
        // write: an empty optional for CSV, empty bytes for vCard, or no pages for a directory.
        const auto make = [&](const Progress &progress) -> QList<QByteArray> {
            if (format == QLatin1String("csv")) {
                QStringList refused;
                const std::optional<QByteArray> bytes =
                    phoneBookCsv(book, Encoding::Utf8, &refused, progress);
                return bytes ? QList<QByteArray>{*bytes} : QList<QByteArray>{};
            }
            if (format == QLatin1String("vcard")) {
                const QByteArray cards = VCard::write(book, progress);
                return cards.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{cards};
            }
            // Yealink and Cisco go through formatFromName. Pages are named by their number in the
            // page-naming callback.
            return Directory::write(
                *Directory::formatFromName(format), Directory::fromPhoneBook(book), "x",
                [](int page) { return QString::number(page); }, progress);
        };
        qint64 last = -1, total = 0;
        int calls = 0;
        bool backwards = false;
        QVERIFY(!make([&](qint64 done, qint64 of) {
                     backwards = backwards || done < last;
                     last = done;
                     total = of;
                     ++calls;
                     return true;
                 }).isEmpty());
        QVERIFY(!backwards);
        // More than two calls means reports came between the start and the end, not only at the
        // two ends.
        QVERIFY(calls > 2);
        QCOMPARE(last, total);
        int heard = 0;
        // The callback returns true on the first call and false on the second. The cancel must
        // leave nothing, whatever the format.
        QVERIFY(make([&](qint64, qint64) { return heard++ < 1; }).isEmpty());
    }

    // A directory holds what a phone dials.
    void dialable_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("dialed");
        // Spaces, parentheses and dashes go, and "+" stays. p (pause) and w (wait) become commas.
        // Digits outside 0 to 9 and words give an empty string.
        QTest::newRow("spaces and dashes") << "+972 (3) 123-4567"
                                           << "+97231234567";
        QTest::newRow("pause and wait") << "p1234p5678w9"
                                        << "1234,5678,9";
        QTest::newRow("codes") << "*72#"
                               << "*72#";
        QTest::newRow("a word") << "BusinessPhone"
                                << "";
        QTest::newRow("digits from elsewhere") << "٠٥٠"
                                               << "";
    }
    void dialable()
    {
        QFETCH(QString, number);
        QTEST(Directory::dialable(number), "dialed");
        QList<PhoneBookEntry> book(1);
        book[0].fields = {"a", number, "", "", "", ""};
        const QByteArray yealink =
            Directory::write(Directory::Format::Yealink, Directory::fromPhoneBook(book), "x").first();
        QFETCH(QString, dialed);
        // Yealink writes a Telephone element only when the number has a dialable form, so the word
        // and the other digits leave the entry without one.
        QCOMPARE(yealink.contains("<Telephone>"), !dialed.isEmpty());
    }

    void registerCsvRoundTrip()
    {
        // "=x" and "-z" look like formulas and "'=y" already starts with an apostrophe. All three
        // must come back exactly as written, in the order written: 10, 9, 8.
        const QList<RegisterEntry> entries{{NoEntry, "10", "דוד, \"כהן\"", "מכירות; צפון"},
                                           {NoEntry, "9", "Ann", "=x"},
                                           {NoEntry, "8", "'=y", "-z"}};
        TestFolder folder;
        auto store = folder.openStore();
        importInto(*store, *registerCsv(entries, RegisterKind::Lines, Encoding::Utf8), ImportTarget::Lines);
        QCOMPARE(stored(*store, ImportTarget::Lines),
                 (QStringList{"10|דוד, \"כהן\"|מכירות; צפון", "9|Ann|=x", "8|'=y|-z"}));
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
        // The export fails as a whole and lists each refused row as "number name". Rows 2 and 3
        // are refused and row 1 is not.
        QVERIFY(!registerCsv(entries, RegisterKind::Extensions, Encoding::Windows1255, &refused));
        QCOMPARE(refused, (QStringList{"2 Zoë 😀", "3 Ωmega"}));
        // The Hebrew-only first row alone exports, so the refusal depends on the rows' characters,
        // not on the encoding itself.
        QVERIFY(registerCsv(entries.mid(0, 1), RegisterKind::Extensions, Encoding::Windows1255, &refused));
    }

    void visualHebrew_data()
    {
        QTest::addColumn<QString>("visual");
        QTest::addColumn<QString>("logical");
        // Hebrew words are reversed back into logical order. The digits of "123" and of the
        // hyphenated phone number keep their order, and the brackets turn to face the right way.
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
        // looksVisual must say no to ordinary Hebrew words and yes to the same words written
        // backwards.
        QVERIFY(!VisualHebrew::looksVisual({"דוד כהן", "שלום עליכם", "מנחם מנדל", "ספרים מתוקנים"}));
        QVERIFY(VisualHebrew::looksVisual({"ןהכ דוד", "םכילע םולש", "לדנמ םחנמ", "םינקותמ םירפס"}));
    }

    void separators_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        // A heading shows the separator that must win for each text.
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
        // Each row names the root, entry, name and number elements of one format, and how many
        // entries and documents the 40 entries must give.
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
        // Cisco pages at 32, so 40 entries make a first page of 32 and a second of 8. The first
        // page links to the second through a URL element.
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
        // The first name holds <, &, and quotes, so the written XML must escape them and the
        // reader must return them whole.
        entries.append({NoEntry, "100", "<דוד & \"רות\">", "מכירות"});
        for (int i = 1; i < 40; ++i)
            entries.append({NoEntry, QString::number(100 + i), QStringLiteral("שלוחה %1").arg(i), "כללי"});
        // The page-naming callback gives "dir-2.xml" for page 2, the URL a non-last document must
        // carry.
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
                // Entry elements are counted in the first document only. Names and numbers are
                // gathered from every document, so 40 numbers from 100 to 139 must arrive across
                // all pages in order.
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
            // Only documents before the last may link to the next page, and each of them must.
            QCOMPARE(next, d + 1 < documents.size());
        }
        QTEST(inFirst, "entries");
        QCOMPARE(numbers.size(), 40);
        QCOMPARE(numbers.first(), "100");
        QCOMPARE(numbers.last(), "139");
        QVERIFY(names.contains("<דוד & \"רות\">")); // escaped, read back whole
    }

    // A pause is written as the phone dials it: a comma where the format
    // takes one; elsewhere the number up to the pause, never the digits
    // after it run together into another number.
    void pausePerFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("written");
        // Yealink and Cisco write a pause or a wait as a comma after the stripped number.
        // Grandstream and Snom keep only the digits before the first pause, so 205 and 1 never
        // join the number.
        QTest::newRow("yealink") << "yealink"
                                 << "Telephone"
                                 << "03-555 1234 p 205"
                                 << "035551234,205";
        QTest::newRow("cisco, wait") << "cisco"
                                     << "Telephone"
                                     << "035551234w205"
                                     << "035551234,205";
        QTest::newRow("grandstream") << "grandstream"
                                     << "phonenumber"
                                     << "03-555 1234 p 205"
                                     << "035551234";
        QTest::newRow("snom, two pauses") << "snom"
                                          << "number"
                                          << "035551234pp205p1"
                                          << "035551234";
        QTest::newRow("snom, no pause") << "snom"
                                        << "number"
                                        << "*72#"
                                        << "*72#";
    }
    void pausePerFormat()
    {
        QFETCH(QString, format);
        QFETCH(QString, element);
        QFETCH(QString, number);
        QList<PhoneBookEntry> book(1);
        book[0].fields = {"רות", number, "", "", "", ""};
        const QByteArray document =
            Directory::write(*Directory::formatFromName(format), Directory::fromPhoneBook(book), "x").first();
        QXmlStreamReader xml(document);
        QStringList numbers;
        while (!xml.atEnd()) {
            xml.readNext();
            // Every element of the format's number name is collected, so an extra number element
            // would show up as a second entry in the list.
            if (xml.isStartElement() && xml.name() == element)
                numbers.append(xml.readElementText());
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QFETCH(QString, written);
        QCOMPARE(numbers, QStringList{written});
        // Read back, the directory gives the number the phone dials.
        QCOMPARE(Directory::read(document)->value(0).numbers, QStringList{written});
    }

    // The phone book's two numbers: one entry with both, or one per number
    // where the format holds one; entries without a number are left out.
    void phoneBookDirectory()
    {
        QList<PhoneBookEntry> book(2);
        book[0].fields = {"רות", "03-1", "050-2", "", "", ""};
        // The entry with neither number is left out of the directory, so only one contact remains.
        book[1].fields = {"בלי מספר", "", "", "", "", ""};
        const QList<Directory::Contact> contacts = Directory::fromPhoneBook(book);
        QCOMPARE(contacts.size(), 1);
        const QByteArray snom = Directory::write(Directory::Format::Snom, contacts, "x").first();
        // Snom holds one number per item, so the two numbers give two items. Yealink puts both in
        // one entry as two Telephone elements.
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
        // The dry run exits 1 because of the rejected rows and reports record 5 on standard error.
        // The data file gets no extensions.
        ProgramRun run = cli({"import", "register", fixtures + "bad-rows.csv", "--dry-run", "--db", db});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("רשומה 5 נדחתה: מספר השלוחה '10a': יש לכתוב ספרות בלבד"),
                 run.err.constData());
        QList<RegisterEntry> none;
        folder.openStore()->registers().entries(RegisterKind::Extensions, &none);
        QVERIFY(none.isEmpty());

        const QString rejects = files.filePath("rejects.csv");
        // Without --dry-run, the accepted rows 100 and 104 are stored in the register, and the
        // rejects file is written.
        run = cli({"import", "register", fixtures + "bad-rows.csv", "--rejects", rejects, "--db", db});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(QFile::exists(rejects));
        run = cli({"import", "lines", fixtures + "excel-1255-semicolon.csv", "--db", db});
        QCOMPARE(run.exitCode, 0);
        // The lines from the previous import are now stored, so stopping on a duplicate ends the
        // import with exit 1 and "הייבוא נעצר".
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
        // "merge" is not an accepted --on-duplicate value. Exit 2 comes with usage text naming
        // "pbxguide-cli import".
        run = cli({"import", "register", fixtures + "bad-rows.csv", "--on-duplicate", "merge", "--db", db});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains("pbxguide-cli import"));

        // Export: standard output, or a file replaced only when asked.
        run = cli({"export", "lines", "--format", "csv", "--db", db});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.startsWith("\xef\xbb\xbf"
                                   "קו מס,שם,מחלקה\r\n201,דוד כהן,מכירות\r\n"));
        // --with-lines adds the lines after the register: 104 from the register import comes
        // before 201 from the lines.
        run = cli({"export", "register", "--format", "yealink", "--with-lines", "--db", db});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains("<Telephone>104</Telephone>")
                && run.out.contains("<Telephone>205</Telephone>"));
        QVERIFY(run.out.indexOf("<Telephone>104</Telephone>")
                < run.out.indexOf("<Telephone>201</Telephone>"));
        // --with-lines only goes with the register, and a vCard only with the phone book, so each
        // of these exits 2.
        QCOMPARE(cli({"export", "lines", "--format", "yealink", "--with-lines", "--db", db}).exitCode, 2);
        const QString out = files.filePath("lines.vcf");
        QCOMPARE(cli({"export", "lines", "--format", "vcard", "--db", db}).exitCode, 2);
        // --out writes the file the first time. Once it exists, a second run is refused with exit
        // 2, and --replace overwrites it.
        QCOMPARE(cli({"export", "phonebook", "--format", "vcard", "--out", out, "--db", db}).exitCode, 0);
        QCOMPARE(cli({"export", "phonebook", "--format", "vcard", "--out", out, "--db", db}).exitCode, 2);
        QCOMPARE(
            cli({"export", "phonebook", "--format", "vcard", "--out", out, "--replace", "--db", db}).exitCode,
            0);
        // Even with --replace, the data file itself is refused as a target, and it still opens as
        // a store afterwards.
        QCOMPARE(cli({"export", "lines", "--format", "cisco", "--out", db, "--replace", "--db", db}).exitCode,
                 2);
        QVERIFY(folder.openStore()); // the data file is still a data file
    }
};

// Creates a console application main without a GUI. The moc include that follows is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_Exchange)
#include "tst_exchange.moc"
