/*
 * Checks how settings.ini is read by writing raw bytes into a temporary folder that stands for the
 * program folder and calling Settings and DataFile on that folder. Each check first writes the
 * file, or leaves it out, and only then calls the reader, since the reader looks at the file
 * afresh each call. The password cases also run the make-pricedb tool, built at MAKE_PRICEDB_PATH,
 * as a child process. The aim is to show that the tool and the program reach the same password, or
 * the same error, from the same file.
 */
#include "storage/DataFile.h"
#include "storage/Settings.h"
#include "support/TestFolder.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// settings.ini is read as the administrator wrote it: the password verbatim,
// names without case, UTF-8 with or without a byte order mark; a file that
// cannot be read is reported and never replaced by the default password.
class tst_FaultSettings : public QObject {
    Q_OBJECT

    static void write(const QString &folder, const QByteArray &bytes)
    {
        // Truncate makes a second write into the same folder replace the whole file, which
        // ownDataFileFromTheTemplate relies on when it points the path elsewhere.
        QFile file(Settings::settingsFilePath(folder));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Comparing the byte count catches a short write that would leave a cut-off settings file.
        QCOMPARE(file.write(bytes), bytes.size());
    }

private slots:
    // Each row pairs the exact file bytes with the password the reader must return, so the quoting
    // and trimming rules are fixed row by row.
    void passwordIsTakenVerbatim_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("password");
        const auto row = [](const char *name, const QByteArray &ini, const QString &password) {
            QTest::newRow(name) << ini << password;
        };
        row("semicolon", "[database]\npassword=ab;cd\n", "ab;cd");
        row("comma", "[database]\npassword=a,b,c\n", "a,b,c");
        row("hash", "[database]\npassword=#1 x\n", "#1 x");
        row("inner quotes", "[database]\npassword=a\"b'c\n", "a\"b'c");
        row("backslashes", "[database]\npassword=c:\\x\\y\\\\\n", "c:\\x\\y\\\\");
        // Spaces around '=' and at the end are trimmed, but the inner double space stays:
        // "password = two  words " gives "two  words".
        row("inner spaces", "[database]\npassword = two  words \n", "two  words");
        // A quoted value keeps its padding: the two spaces on each side survive.
        row("quoted spaces", "[database]\npassword=\"  padded  \"\n", "  padded  ");
        row("quotes kept by a second pair", "[database]\npassword=\"\"q\"\"\n", "\"q\"");
        row("equals sign", "[database]\npassword=a=b\n", "a=b");
        row("hebrew", "[database]\npassword=סיסמה ירוקה\n", QStringLiteral("סיסמה ירוקה"));
        row("percent and at", "[database]\npassword=%40@General\n", "%40@General");
        row("names without case", "[ DataBase ]\nPASSWORD=Xy\n", "Xy");
        // EF BB BF is the UTF-8 byte order mark, and the lines end in CRLF; neither may leak into
        // the section name or the value.
        row("BOM and CRLF", "\xEF\xBB\xBF[database]\r\npassword=bom\r\n", "bom");
        // A repeated key does not fail the read; the later line wins.
        row("last one counts", "[database]\npassword=first\npassword=second\n", "second");
        // A key in another section and a commented-out key are both ignored, so the result equals
        // the "no file" row.
        row("other section", "[site]\npassword=not this\n[database]\n;password=comment\n", "594706");
        // An empty byte array stands for no settings file at all (see the check before write in
        // the test).
        row("no file", QByteArray(), "594706");
    }
    void passwordIsTakenVerbatim()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, password);
        // A fresh QTemporaryDir per row keeps one row's settings.ini from reaching the next.
        QTemporaryDir folder;
        if (!ini.isEmpty())
            write(folder.path(), ini);
        QString read;
        QString error;
        // The error text is printed only when the call returns false, to say why the read failed.
        QVERIFY2(Settings::databasePassword(folder.path(), &read, &error), qPrintable(error));
        QCOMPARE(read, password);
    }

    // Each row names how the file is broken and a word that the error text must contain.
    void unreadableSettingsAreReported_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("UTF-16") << "utf16"
                                << "UTF-8";
        QTest::newRow("not UTF-8") << "latin1"
                                   << "UTF-8";
        QTest::newRow("empty password") << "empty"
                                        << "empty";
        QTest::newRow("dangling link") << "link"
                                       << "cannot read";
        QTest::newRow("not a file") << "folder"
                                    << "cannot read";
        QTest::newRow("no permission") << "mode"
                                       << "cannot read";
    }
    void unreadableSettingsAreReported()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TestFolder folder;
        const QString ini = Settings::settingsFilePath(folder.path());
        if (kind == u"utf16") {
            // The text's UTF-16 code units are appended raw after an FF FE mark, two bytes per
            // QChar, in host byte order.
            QByteArray bytes("\xFF\xFE");
            const QString text = QStringLiteral("[database]\npassword=x\n");
            bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
            write(folder.path(), bytes);
        } else if (kind == u"latin1") {
            // 0xE9 followed by a newline is not a valid UTF-8 sequence.
            write(folder.path(), "[database]\npassword=caf\xE9\n");
        } else if (kind == u"empty") {
            // A present but empty password must be an error, not a fall back to the default.
            write(folder.path(), "[database]\npassword=\n");
        } else if (kind == u"link") {
            // settings.ini becomes a symbolic link to a "nowhere" entry that does not exist.
            QVERIFY(QFile::link(folder.path() + QStringLiteral("/nowhere"), ini));
        } else if (kind == u"folder") {
            QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("settings.ini")));
        } else {
            // Root ignores permission bits, so this row would read the file and pass for the wrong
            // reason.
            if (::geteuid() == 0)
                QSKIP("root reads any file; the other unreadable cases cover it");
            write(folder.path(), "[database]\npassword=594706\n");
            // The owner may only write: the file exists but cannot be opened for reading.
            QVERIFY(QFile::setPermissions(ini, QFileDevice::WriteOwner));
        }
        // Starting from a non-empty value lets the isEmpty check prove the reader clears the
        // output on failure.
        QString password = QStringLiteral("unchanged");
        QString error;
        QVERIFY(!Settings::databasePassword(folder.path(), &password, &error));
        QVERIFY(password.isEmpty());
        QVERIFY2(error.contains(reason), qPrintable(error));
        // The data file, made with the default password, is not opened with it.
        QVERIFY(!DataFile::openInFolder(folder.path(), &error));
        // The same reason must reach the caller through DataFile, which reads the password through
        // Settings.
        QVERIFY2(error.contains(reason), qPrintable(error));

        // make-pricedb refuses to make a file it could not open again.
        QFile::remove(folder.dataFile());
        // The tool gets the data file path beside the broken settings. It must exit with 1, name
        // the reason on standard error and leave no file behind; the earlier remove makes the last
        // check meaningful.
        QProcess maker;
        maker.start(QStringLiteral(MAKE_PRICEDB_PATH), {folder.dataFile()});
        QVERIFY(maker.waitForFinished(30000));
        QCOMPARE(maker.exitCode(), 1);
        QVERIFY(QString::fromUtf8(maker.readAllStandardError()).contains(reason));
        QVERIFY(!QFileInfo::exists(folder.dataFile()));
    }

    // The file make-pricedb makes opens with the password as written, and it
    // says which settings file it read.
    void makePricedbUsesTheSameReader()
    {
        TestFolder folder(TestFolder::Empty);
        // One value holds every trap at once: a BOM, mixed-case names, spaces around '=', quotes,
        // a semicolon, a comma, Hebrew, backslash-quoted quotes and a hash. The expected password
        // keeps the backslashes, just as the "backslashes" row does.
        write(folder.path(), "\xEF\xBB\xBF[Database]\nPassword = \"; שלום, \\\"x\\\" # \"\n");
        QProcess maker;
        maker.start(QStringLiteral(MAKE_PRICEDB_PATH), {folder.dataFile()});
        QVERIFY(maker.waitForFinished(30000));
        // Exit code 0, and standard output must name the settings path the tool read.
        QCOMPARE(maker.exitCode(), 0);
        QVERIFY(QString::fromUtf8(maker.readAllStandardOutput())
                    .contains(Settings::settingsFilePath(folder.path())));
        QVERIFY(DataFile::open(folder.dataFile(), QStringLiteral("; שלום, \\\"x\\\" # ")));
        // Opening by folder goes through Settings, so it succeeds only if the tool and the program
        // read the same password.
        QVERIFY(DataFile::openInFolder(folder.path()));
        // The default password is refused, which proves the tool did not fall back to it.
        QVERIFY(!DataFile::open(folder.dataFile(), QString::fromLatin1(Settings::DefaultDatabasePassword)));
    }

    // Where the data file lives: where settings.ini says, else beside the
    // program when the user may write there, else in the user's own data folder.
    void dataFileLocation_data()
    {
        // The bool tells dataFilePath whether the program folder may be written. The caller passes
        // it in, so the test needs no read-only folder.
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("expected"); // %1: the program folder, %2: the user's data folder
        QTest::newRow("beside the program") << QByteArray() << true << "%1/price.mdb";
        QTest::newRow("read-only program folder") << QByteArray() << false << "%2/price.mdb";
        // An absolute path is used as given, and the section and key names match without case.
        QTest::newRow("shared folder") << QByteArray("[DATABASE]\nPath = /var/lib/pbxguide/price.mdb\n")
                                       << false << "/var/lib/pbxguide/price.mdb";
        // A relative path is joined to the program folder, and the quotes come off while the space
        // stays.
        QTest::newRow("relative, quoted")
            << QByteArray("[database]\npath=\"data/my price.mdb\"\n") << true << "%1/data/my price.mdb";
    }
    void dataFileLocation()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, writable);
        QFETCH(QString, expected);
        QTemporaryDir folder;
        if (!ini.isEmpty())
            write(folder.path(), ini);
        // %2 is the generic data location plus "/pbxguide". Test mode, set in main, points it away
        // from the user's real folder.
        expected.replace(QStringLiteral("%1"), folder.path())
            .replace(QStringLiteral("%2"),
                     QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                         + QStringLiteral("/pbxguide"));
        QCOMPARE(Settings::dataFilePath(folder.path(), writable), expected);
    }

    // A user's own data file is made from the shipped one on first start,
    // private to the user; a link to nothing there is reported, never followed.
    void ownDataFileFromTheTemplate()
    {
        TestFolder folder;
        QTemporaryDir own;
        // The "sub" folder does not exist yet, so opening must create it as well as the file.
        const QString path = own.filePath(QStringLiteral("sub/price.mdb"));
        write(folder.path(), "[database]\npath=" + path.toUtf8() + "\n");
        QVERIFY(DataFile::openInFolder(folder.path()));
        QVERIFY(QFileInfo(path).isFile());
        // 0x0077 covers the group and other read, write and execute flags of
        // QFileDevice::Permissions, so none of them may be set.
        QCOMPARE(QFileInfo(path).permissions() & 0x0077, QFileDevice::Permissions());

        const QString dangling = own.filePath(QStringLiteral("link.mdb"));
        // QFile::link(target, name) makes link.mdb point at nowhere.mdb, which is never created.
        QVERIFY(QFile::link(own.filePath(QStringLiteral("nowhere.mdb")), dangling));
        write(folder.path(), "[database]\npath=" + dangling.toUtf8() + "\n");
        QString error;
        // Opening through the dangling link must fail with a message, and the check after it shows
        // that nothing was created at the link's target.
        QVERIFY(!DataFile::openInFolder(folder.path(), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFileInfo::exists(own.filePath(QStringLiteral("nowhere.mdb"))));

        // The install's data file maker reports the link and leaves it; the install goes on.
        QProcess maker;
        // With --if-absent the tool still exits with 0. It names the dangling link on standard
        // error, keeps it as a link and creates no target.
        maker.start(QStringLiteral(MAKE_PRICEDB_PATH), {QStringLiteral("--if-absent"), dangling});
        QVERIFY(maker.waitForFinished(30000));
        QCOMPARE(maker.exitCode(), 0);
        QVERIFY(maker.readAllStandardError().contains("link to nothing"));
        QVERIFY(QFileInfo(dangling).isSymLink());
        QVERIFY(!QFileInfo::exists(own.filePath(QStringLiteral("nowhere.mdb"))));
    }
};

// A custom main is used so the application name and standard-path test mode are set before any
// test runs. Test mode sends writableLocation to a test-only folder.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pbxguide"));
    QStandardPaths::setTestModeEnabled(true);
    tst_FaultSettings test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_fault_settings.moc"
