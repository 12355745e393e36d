/*
 * Drives pbxguide-cli's codes verb (check, export, import and reset) against TestFolder data
 * files, then reads the stored codes back with column0. runCodes puts --db and the folder's data
 * file after the given arguments, and TextRun gives the output as text. Exit status 0 means
 * nothing marked, 1 means marks were printed (an import still writes), and 2 means refusal with a
 * message on standard error; in every case shown here that leaves the stored codes or target file
 * as they were. Code files are made with CodeFile::write from the factory list with one slot
 * changed, and writeFile puts them in the class's temporary folder.
 */
#include "domain/CodeFile.h"
#include "support/ProgramRun.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// pbxguide-cli codes, started as a user starts it: the check, and the code
// table moved between two data files through a file.
class tst_CodeFile : public QObject {
    Q_OBJECT

    using Run = TextRun;
    static Run runCodes(const QStringList &args, const TestFolder &folder)
    {
        // The data file always comes last, after the action and its own arguments.
        return asText(runProgram(QStringLiteral(PBXGUIDE_CLI_PATH),
                                 QStringList{"codes"} + args + QStringList{"--db", folder.dataFile()}));
    }

    static QStringList factory()
    {
        const FeatureCodeList codes = defaultFeatureCodes();
        // The factory codes as a QStringList, the form column0 returns, so tables compare
        // directly.
        return QStringList(codes.begin(), codes.end());
    }

    static QStringList factoryWith(int slot, const QString &code)
    {
        QStringList codes = factory();
        codes[slot] = code;
        return codes;
    }

    // The slot's feature name, which messages must include to say which code they mean.
    static QString feature(int slot) { return featureCodeSlots()[slot].name.toString(); }

    // One folder for the whole class; file names are reused between tests, and writeFile
    // overwrites.
    QTemporaryDir files;

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        // An empty path on a failed open or short write; the CLI then fails on it rather than
        // reading a stale file.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

private slots:
    void checkPrintsEachMark()
    {
        TestFolder folder;
        // Slot 4 gets "*41" and slot 0 gets "1", two independent problems for check to report.
        QStringList codes = factoryWith(4, QStringLiteral("*41"));
        codes[0] = QStringLiteral("1");
        folder.setCodeRows(codes);
        {
            std::unique_ptr<DataFile> store = folder.openStore();
            // Extensions 100 and 101 are what the check reports against slot 0's code.
            for (const QString &number : {QStringLiteral("100"), QStringLiteral("101")})
                store->registers().add(RegisterKind::Extensions, {NoEntry, number, QStringLiteral("x"), {}});
        }
        const Run run = runCodes({"check"}, folder);
        // Marks found give exit 1 with one line for each problem, two here.
        QCOMPARE(run.exitCode, 1);
        const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        // Slots 4 and 13 are reported together on one line, the feature of slot 13 named on a
        // line, so "*41" clashes with slot 13's factory code.
        QVERIFY(lines.filter(QStringLiteral("[4, 13]")).size() == 1);
        QVERIFY(lines.filter(feature(13)).size() == 1);
        // value(0) gives an empty text when no line matches, so the check fails instead of reading
        // past the list.
        QVERIFY(lines.filter(QStringLiteral("[0]")).value(0).contains(u"100, 101"));

        TestFolder clean;
        const Run none = runCodes({"check"}, clean);
        // A factory folder with no entries has nothing to mark: exit 0 and no output.
        QCOMPARE(none.exitCode, 0);
        QCOMPARE(none.out, QString());
    }

    void exportThenImportMovesEveryCode()
    {
        TestFolder from;
        QStringList moved = factoryWith(1, QStringLiteral("71"));
        // An empty code and an unusual "#*0" must both survive the round trip.
        moved[2] = QString();
        moved[33] = QStringLiteral("#*0");
        from.setCodeRows(moved);
        const QString file = files.filePath(QStringLiteral("codes.json"));
        QCOMPARE(runCodes({"export", file}, from).exitCode, 0);

        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QJsonArray entries =
            QJsonDocument::fromJson(written.readAll()).object().value("codes").toArray();
        // Every slot is exported, each entry holding its feature name and its code.
        QCOMPARE(entries.size(), FeatureCodeCount);
        QCOMPARE(entries[20].toObject().value("feature").toString(), feature(20));
        QCOMPARE(entries[33].toObject().value("code").toString(), QStringLiteral("#*0"));

        TestFolder to;
        const Run run = runCodes({"import", file}, to);
        QCOMPARE(run.exitCode, 1); // the empty code is marked, and written all the same
        // Each change is printed as slot, feature, old code and new code; the factory codes of
        // slots 1 and 33 are 9 and *30.
        QVERIFY(run.out.contains(QStringLiteral("1 %1: 9 -> 71").arg(feature(1))));
        QVERIFY(run.out.contains(QStringLiteral("33 %1: *30 -> #*0").arg(feature(33))));
        // The table must equal the exported list, empty slot 2 included.
        QCOMPARE(to.column0(QStringLiteral("codes")), moved);
    }

    void importShowsChangesAndMarksBeforeWriting()
    {
        TestFolder folder;
        const QString file = writeFile(QStringLiteral("clash.json"),
                                       CodeFile::write(defaultFeatureCodesWith(4, QStringLiteral("*41"))));
        const Run dry = runCodes({"import", file, "--dry-run"}, folder);
        // A dry run prints the changes and marks and returns the same status as a real import, but
        // the table stays at the factory codes.
        QCOMPARE(dry.exitCode, 1);
        QVERIFY(dry.out.contains(QStringLiteral("4 %1: *49 -> *41").arg(feature(4))));
        QVERIFY(dry.out.contains(QStringLiteral("[4, 13]")));
        QCOMPARE(folder.column0(QStringLiteral("codes")), factory());

        const Run real = runCodes({"import", file}, folder);
        QCOMPARE(real.exitCode, 1);
        // The real import prints exactly what the dry run did before writing.
        QCOMPARE(real.out, dry.out);
        QCOMPARE(folder.column0(QStringLiteral("codes")), factoryWith(4, QStringLiteral("*41")));

        // A control character from the file is shown, never sent to the terminal.
        const QString escape =
            writeFile(QStringLiteral("escape.json"),
                      CodeFile::write(defaultFeatureCodesWith(0, QStringLiteral("\x1b[2J"))));
        const Run shown = runCodes({"import", escape, "--dry-run"}, folder);
        QCOMPARE(shown.exitCode, 1);
        QVERIFY(!shown.out.contains(QChar(0x1b)));
        // The escape character is shown as U+FFFD, with the rest of the code left as it was.
        QVERIFY(shown.out.contains(QStringLiteral("\uFFFD[2J")));

        // reset puts back the factory codes and exits 0.
        QCOMPARE(runCodes({"reset"}, folder).exitCode, 0);
        QCOMPARE(folder.column0(QStringLiteral("codes")), factory());
    }

    // An existing file is replaced only with --replace.
    void exportKeepsAnExistingFile()
    {
        TestFolder folder;
        folder.setCodeRows(factoryWith(0, QStringLiteral("77")));
        const QString file = writeFile(QStringLiteral("kept.json"), "the user's own notes");
        const Run refused = runCodes({"export", file}, folder);
        // Without --replace the export is refused with exit 2, names the option in its message and
        // leaves the user's text untouched.
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.err.contains(QStringLiteral("--replace")), qPrintable(refused.err));
        QFile kept(file);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("the user's own notes"));
        kept.close();

        QCOMPARE(runCodes({"export", file, "--replace"}, folder).exitCode, 0);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        FeatureCodeList read;
        QString reason;
        QVERIFY2(CodeFile::read(kept.readAll(), &read, &reason), qPrintable(reason));
        QCOMPARE(read[0], QStringLiteral("77"));
        // After the replacing export only kept.json is left, hidden files included, so no
        // temporary copy stays behind.
        QCOMPARE(QDir(files.path()).entryList(QDir::Files | QDir::Hidden).filter(u"kept"),
                 QStringList{"kept.json"});
    }

    // A code that no keypad can dial is written only with --force; the
    // message names the slot and shows the code, hidden characters included.
    void importRefusesUndialableCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letters") << QStringLiteral("*7A") << QStringLiteral("*7A");
        // Invisible or space characters are shown as their code point, while visible letters such
        // as the Hebrew ones are shown as they are.
        QTest::newRow("right-to-left override") << QStringLiteral("\u202E71") << QStringLiteral("<U+202E>71");
        QTest::newRow("Hebrew") << QStringLiteral("\u05D0\u05D1") << QStringLiteral("\u05D0\u05D1");
        QTest::newRow("space") << QStringLiteral("7 1") << QStringLiteral("7<U+0020>1");
    }
    void importRefusesUndialableCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, shown);
        TestFolder folder;
        const QString file =
            writeFile(QStringLiteral("odd.json"), CodeFile::write(defaultFeatureCodesWith(5, code)));
        const Run refused = runCodes({"import", file}, folder);
        QCOMPARE(refused.exitCode, 2);
        // The refusal names slot 5's feature and shows the code in its shown form, and the table
        // is left at the factory codes.
        QVERIFY2(refused.err.contains(shown) && refused.err.contains(feature(5)), qPrintable(refused.err));
        QCOMPARE(folder.column0(QStringLiteral("codes")), factory());

        const Run forced = runCodes({"import", file, "--force"}, folder);
        // --force writes the code but still marks it, so the status is 1.
        QCOMPARE(forced.exitCode, 1); // written, and marked
        QCOMPARE(folder.column0(QStringLiteral("codes")), factoryWith(5, code));
    }

    void damagedOrForeignFileWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray cut = CodeFile::write(defaultFeatureCodesWith(0, QStringLiteral("77")));
        // Chopping the last 30 bytes leaves the JSON unfinished.
        cut.chop(30);
        QByteArray missingSlot = CodeFile::write(defaultFeatureCodesWith(0, QStringLiteral("77")));
        // This and the slot rows below rely on CodeFile::write printing exactly this text; if it
        // did not, replace would change nothing, the file would stay valid and the row would fail.
        missingSlot.replace("\"slot\": 35", "\"place\": 35");
        QTest::newRow("cut short") << cut;
        QTest::newRow("a slot without its number") << missingSlot;
        QTest::newRow("another program's JSON") << QByteArray(R"({"codes": {"0": "77"}})");
        // The length is given so the bytes after the embedded zero bytes are kept.
        QTest::newRow("binary") << QByteArray("SQLite format 3\0\x10\x00", 18);
        // Slot numbers outside any int, or not whole: refused before any conversion.
        for (const char *number : {"1e300", "-1e300", "1e999", "2.5", "4294967331", "-1", "36"}) {
            QByteArray odd = CodeFile::write(defaultFeatureCodesWith(0, QStringLiteral("77")));
            odd.replace("\"slot\": 35", QByteArray("\"slot\": ") + number);
            QTest::addRow("slot %s", number) << odd;
        }
    }
    void damagedOrForeignFileWritesNothing()
    {
        QFETCH(QByteArray, bytes);
        TestFolder folder;
        const Run run = runCodes({"import", writeFile(QStringLiteral("bad.json"), bytes)}, folder);
        // A damaged file is refused as a whole: exit 2, no standard output, a reason on standard
        // error and the factory table left as it was.
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY(!run.err.isEmpty());
        QCOMPARE(folder.column0(QStringLiteral("codes")), factory());
    }

    // Another program holding the file: the import fails and writes none of the 36.
    void lockedFileWritesNothing()
    {
        TestFolder folder;
        const QString file = writeFile(QStringLiteral("codes.json"),
                                       CodeFile::write(defaultFeatureCodesWith(0, QStringLiteral("77"))));
        {
            // The lock is held only while the import runs; leaving the block releases it before
            // the table is read back.
            WriteLock lock(folder.dataFile());
            QCOMPARE(runCodes({"import", file}, folder).exitCode, 2);
        }
        QCOMPARE(folder.column0(QStringLiteral("codes")), factory());
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no action") << QStringList{};
        QTest::newRow("only --dry-run") << QStringList{"--dry-run"};
        QTest::newRow("--dry-run of a check") << QStringList{"check", "--dry-run"};
        QTest::newRow("unknown action") << QStringList{"fly"};
        QTest::newRow("export without a file") << QStringList{"export"};
        QTest::newRow("check with a file") << QStringList{"check", "x.json"};
        QTest::newRow("missing file") << QStringList{"import", "/nonexistent/codes.json"};
        QTest::newRow("--force of an export") << QStringList{"export", "x.json", "--force"};
        // Each row is refused before any action, and the stored codes stay at the factory list.
        QTest::newRow("--replace of an import") << QStringList{"import", "x.json", "--replace"};
    }
    void badArguments()
    {
        QFETCH(QStringList, args);
        TestFolder folder;
        const Run run = runCodes(args, folder);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(!run.err.isEmpty());
        QCOMPARE(folder.column0(QStringLiteral("codes")), factory());
    }

private:
    // Like factoryWith, but keeps the FeatureCodeList type that CodeFile::write takes.
    static FeatureCodeList defaultFeatureCodesWith(int slot, const QString &code)
    {
        FeatureCodeList codes = defaultFeatureCodes();
        codes[slot] = code;
        return codes;
    }
};

QTEST_GUILESS_MAIN(tst_CodeFile)
#include "tst_codefile.moc"
