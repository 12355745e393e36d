#include "storage/DataFile.h"
#include "storage/Settings.h"
#include "support/TestFolder.h"

#include <QFile>
#include <QProcess>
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
        QFile file(Settings::settingsFilePath(folder));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

private slots:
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
        row("inner spaces", "[database]\npassword = two  words \n", "two  words");
        row("quoted spaces", "[database]\npassword=\"  padded  \"\n", "  padded  ");
        row("quotes kept by a second pair", "[database]\npassword=\"\"q\"\"\n", "\"q\"");
        row("equals sign", "[database]\npassword=a=b\n", "a=b");
        row("hebrew", "[database]\npassword=סיסמה ירוקה\n", QStringLiteral("סיסמה ירוקה"));
        row("percent and at", "[database]\npassword=%40@General\n", "%40@General");
        row("names without case", "[ DataBase ]\nPASSWORD=Xy\n", "Xy");
        row("BOM and CRLF", "\xEF\xBB\xBF[database]\r\npassword=bom\r\n", "bom");
        row("last one counts", "[database]\npassword=first\npassword=second\n", "second");
        row("other section", "[site]\npassword=not this\n[database]\n;password=comment\n", "594706");
        row("no file", QByteArray(), "594706");
    }
    void passwordIsTakenVerbatim()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, password);
        QTemporaryDir folder;
        if (!ini.isEmpty())
            write(folder.path(), ini);
        QString read;
        QString error;
        QVERIFY2(Settings::databasePassword(folder.path(), &read, &error), qPrintable(error));
        QCOMPARE(read, password);
    }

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
            QByteArray bytes("\xFF\xFE");
            const QString text = QStringLiteral("[database]\npassword=x\n");
            bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
            write(folder.path(), bytes);
        } else if (kind == u"latin1") {
            write(folder.path(), "[database]\npassword=caf\xE9\n");
        } else if (kind == u"empty") {
            write(folder.path(), "[database]\npassword=\n");
        } else if (kind == u"link") {
            QVERIFY(QFile::link(folder.path() + QStringLiteral("/nowhere"), ini));
        } else if (kind == u"folder") {
            QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("settings.ini")));
        } else {
            if (::geteuid() == 0)
                QSKIP("root reads any file; the other unreadable cases cover it");
            write(folder.path(), "[database]\npassword=594706\n");
            QVERIFY(QFile::setPermissions(ini, QFileDevice::WriteOwner));
        }
        QString password = QStringLiteral("unchanged");
        QString error;
        QVERIFY(!Settings::databasePassword(folder.path(), &password, &error));
        QVERIFY(password.isEmpty());
        QVERIFY2(error.contains(reason), qPrintable(error));
        // The data file, made with the default password, is not opened with it.
        QVERIFY(!DataFile::openInFolder(folder.path(), &error));
        QVERIFY2(error.contains(reason), qPrintable(error));

        // make-pricedb refuses to make a file it could not open again.
        QFile::remove(folder.dataFile());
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
        write(folder.path(), "\xEF\xBB\xBF[Database]\nPassword = \"; שלום, \\\"x\\\" # \"\n");
        QProcess maker;
        maker.start(QStringLiteral(MAKE_PRICEDB_PATH), {folder.dataFile()});
        QVERIFY(maker.waitForFinished(30000));
        QCOMPARE(maker.exitCode(), 0);
        QVERIFY(QString::fromUtf8(maker.readAllStandardOutput())
                    .contains(Settings::settingsFilePath(folder.path())));
        QVERIFY(DataFile::open(folder.dataFile(), QStringLiteral("; שלום, \\\"x\\\" # ")));
        QVERIFY(DataFile::openInFolder(folder.path()));
        QVERIFY(!DataFile::open(folder.dataFile(), QString::fromLatin1(Settings::DefaultDatabasePassword)));
    }
};

QTEST_GUILESS_MAIN(tst_FaultSettings)
#include "tst_fault_settings.moc"
