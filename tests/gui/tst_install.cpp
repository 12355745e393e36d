// Installs the build into a temporary prefix as a user does (cmake --install)
// and starts the installed program through its menu entry and its command link.

#include "storage/DataFile.h"
#include "storage/Settings.h"
#include "support/Processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>

namespace {

// Installs the build with cmake into temporary prefixes and checks the result from the outside:
// the files in the program folder, the command links in bin, the desktop menu entry, and that the
// installed program starts, opens its data file and ends cleanly on SIGTERM. Free helpers run
// cmake, read a process's open files from /proc, split a desktop Exec line, and start or kill a
// program on the offscreen platform. The slots run in declaration order and share one install made
// in initTestCase, so the later slots rely on what the earlier install left in the prefix.
const QString ProgramDir = QStringLiteral("lib/pbxguide");

// Runs cmake --install into prefix; the output when it fails.
QString install(const QString &prefix, const QString &destdir = {})
{
    QProcess cmake;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An empty destdir removes DESTDIR rather than leaving it unset, so a DESTDIR from the
    // caller's environment cannot redirect the install away from prefix.
    if (destdir.isEmpty())
        env.remove(QStringLiteral("DESTDIR"));
    else
        env.insert(QStringLiteral("DESTDIR"), destdir);
    cmake.setProcessEnvironment(env);
    // Merged channels let the single readAll below return cmake's error text along with its normal
    // output.
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(
        QStringLiteral(PBX_CMAKE_COMMAND),
        {QStringLiteral("--install"), QStringLiteral(PBX_BUILD_DIR), QStringLiteral("--prefix"), prefix});
    // A timeout after 120 s, a crash and a nonzero exit code all count as failure; an empty result
    // means success.
    if (!cmake.waitForFinished(120000) || cmake.exitStatus() != QProcess::NormalExit || cmake.exitCode() != 0)
        return QStringLiteral("cmake --install failed: ") + QString::fromLocal8Bit(cmake.readAll());
    return {};
}

// The files a running process holds open, by their real paths.
QStringList openFiles(qint64 pid)
{
    QStringList files;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    // Each entry in /proc/<pid>/fd is a link to what the descriptor refers to; QDir::System keeps
    // links whose targets are not plain files, such as sockets, in the listing.
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        files.append(QFileInfo(fds.filePath(fd)).symLinkTarget());
    return files;
}

// The command of a desktop entry's Exec line as a desktop runs it: split at
// unquoted spaces, quotes and escapes removed, field codes (%f, %U, ...) dropped.
QStringList execCommand(const QString &desktopFile)
{
    QFile file(desktopFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString exec;
    bool inEntry = false;
    // Only Exec lines inside the [Desktop Entry] group count, and a later one replaces an earlier
    // one; any other group header switches inEntry off.
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u'['))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Exec=")))
            exec = line.mid(5);
    }
    QStringList words;
    QString word;
    bool quoted = false;
    bool inWord = false;
    // Quotes toggle quoting without being copied, a backslash is an escape only inside quotes, and
    // an unquoted space ends a word. Setting inWord on a quote keeps an empty quoted argument ""
    // as an empty word. Example: Exec="/opt/a b/pbxguide" %U gives ["/opt/a b/pbxguide", "%U"].
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar ch = exec.at(i);
        if (ch == u'"') {
            quoted = !quoted;
            inWord = true;
        } else if (quoted && ch == u'\\' && i + 1 < exec.size()) {
            word += exec.at(++i);
        } else if (!quoted && ch == u' ') {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += ch;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    // Drops every two-character word that starts with %, so the example above ends as ["/opt/a
    // b/pbxguide"].
    words.removeIf([](const QString &w) { return w.size() == 2 && w.startsWith(u'%'); });
    return words;
}

// Starts an installed program as a session would, on the offscreen platform.
void startInstalled(QProcess &program, const QString &runtimeDir, const QStringList &command)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // offscreen lets the GUI program start with no display attached.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // runtimeDir is the owner-only folder prepared in initTestCase.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    // The menu-entry test waits for a "pbxguide startup: first-paint" line on standard error while
    // this variable is set.
    env.insert(QStringLiteral("PBX_TRACE_STARTUP"), QStringLiteral("1"));
    program.setProcessEnvironment(env);
    // The first word is the program and the rest are its arguments; an empty command starts an
    // empty program name.
    program.start(command.value(0), command.mid(1));
}

// Stops a started program if it still runs.
void stop(QProcess &program)
{
    // Called from scope guards, so a check that fails and returns early still leaves no installed
    // program running.
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished(10000);
    }
}

// A phone book entry that only this test writes.
const QString Marker = QStringLiteral("install-test-marker");

// Opens the data file with the default password and adds one entry named Marker; false if either
// the open or the add fails.
bool addMarker(const QString &dataFile)
{
    auto file = DataFile::open(dataFile, QString::fromLatin1(Settings::DefaultDatabasePassword));
    PhoneBookEntry marker;
    marker.fields[PhoneBookEntry::Name] = Marker;
    return file && file->phoneBook().add(marker);
}

// False when the file does not open or its entries cannot be read, otherwise whether any entry is
// named Marker.
bool hasMarker(const QString &dataFile)
{
    auto file = DataFile::open(dataFile, QString::fromLatin1(Settings::DefaultDatabasePassword));
    QList<PhoneBookEntry> book;
    if (!file || !file->phoneBook().entries(&book))
        return false;
    return std::any_of(book.cbegin(), book.cend(),
                       [](const PhoneBookEntry &entry) { return entry.name() == Marker; });
}

} // namespace

class tst_Install : public QObject {
    Q_OBJECT

private:
    // Holds the one install that initTestCase makes; every slot except the last two reads from it.
    QTemporaryDir prefix;
    QTemporaryDir runtimeDir;

    QString programFolder() const { return QDir(prefix.path()).filePath(ProgramDir); }
    // The data file path comes from Settings::dataFilePath for the installed program folder, the
    // same helper the program itself uses.
    QString dataFile() const { return Settings::dataFilePath(programFolder()); }

private slots:
    void initTestCase()
    {
        QVERIFY(prefix.isValid());
        QVERIFY(runtimeDir.isValid());
        // Narrows the runtime folder to owner-only access, the permissions Qt expects for
        // XDG_RUNTIME_DIR.
        QFile::setPermissions(runtimeDir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString failure = install(prefix.path());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void programFolderHoldsItsFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("program") << QStringLiteral("pbxguide");
        QTest::newRow("manual") << QStringLiteral("help.pdf");
        QTest::newRow("data file") << QStringLiteral("price.mdb");
        QTest::newRow("settings example") << QStringLiteral("settings.ini.example");
        QTest::newRow("data file maker") << QStringLiteral("make-pricedb");
    }
    void programFolderHoldsItsFiles()
    {
        QFETCH(QString, file);
        QVERIFY2(QFileInfo(QDir(programFolder()).filePath(file)).isFile(), qPrintable(file));
    }

    void installedManualIsTheBuiltOne()
    {
        // PBX_HELP_PDF is the manual in the build tree; the installed copy must match it byte for
        // byte.
        QFile built(QStringLiteral(PBX_HELP_PDF));
        QFile installed(QDir(programFolder()).filePath(QStringLiteral("help.pdf")));
        QVERIFY(built.open(QIODevice::ReadOnly));
        QVERIFY(installed.open(QIODevice::ReadOnly));
        QVERIFY(built.readAll() == installed.readAll());
    }

    void commandLinksToTheProgram_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("window") << QStringLiteral("pbxguide");
        QTest::newRow("command line") << QStringLiteral("pbxguide-cli");
    }

    void commandLinksToTheProgram()
    {
        QFETCH(QString, program);
        const QFileInfo command(QDir(prefix.path()).filePath(QStringLiteral("bin/") + program));
        // The bin entry must be a symbolic link, and resolving it must give the same real file as
        // the program in the program folder.
        QVERIFY(command.isSymLink());
        QCOMPARE(command.canonicalFilePath(),
                 QFileInfo(QDir(programFolder()).filePath(program)).canonicalFilePath());
        // QFileInfo follows the link here, so this checks that the program it points to is
        // executable.
        QVERIFY(command.isExecutable());
    }

    void menuEntryStartsTheInstalledProgram()
    {
        const QString entry =
            QDir(prefix.path()).filePath(QStringLiteral("share/applications/pbxguide.desktop"));
        QVERIFY(QFileInfo::exists(entry));
        // The desktop entry is read as an INI file; a value with quotes or field codes would not
        // compare equal to a plain path.
        QSettings desktop(entry, QSettings::IniFormat);
        desktop.beginGroup(QStringLiteral("Desktop Entry"));
        QCOMPARE(desktop.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
        QCOMPARE(desktop.value(QStringLiteral("Exec")).toString(),
                 QDir(prefix.path()).filePath(QStringLiteral("bin/pbxguide")));
        QVERIFY(desktop.value(QStringLiteral("Categories")).toString().contains(QStringLiteral("Office")));
        const QString icon = desktop.value(QStringLiteral("Icon")).toString();
        QVERIFY(QFileInfo::exists(
            QDir(prefix.path())
                .filePath(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(icon))));
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        // A missing validator fails the test instead of skipping it.
        if (validator.isEmpty())
            QFAIL("desktop-file-validate is not installed; scripts/setup installs it");
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(validator, {entry});
        QVERIFY(validate.waitForFinished(30000));
        const QByteArray said = validate.readAll();
        // Any output at all, warnings included, fails the check even when the exit code is 0.
        QVERIFY2(validate.exitCode() == 0 && said.isEmpty(), said.constData());

        // Started as a desktop starts it, through the Exec line: the main window paints.
        const QStringList command = execCommand(entry);
        // After splitting, the Exec line must come to exactly one word, the absolute path to the
        // bin link.
        QCOMPARE(command, QStringList{QDir(prefix.path()).filePath(QStringLiteral("bin/pbxguide"))});
        QProcess program;
        startInstalled(program, runtimeDir.path(), command);
        QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
        const auto cleanup = qScopeGuard([&] { stop(program); });
        QByteArray err;
        const bool painted = QTest::qWaitFor(
            [&] {
                // readAllStandardError drains the buffer, so the output is collected in err; the
                // wait also ends early if the program exits.
                err += program.readAllStandardError();
                return err.contains("pbxguide startup: first-paint") || program.state() != QProcess::Running;
            },
            30000);
        QVERIFY2(painted && program.state() == QProcess::Running,
                 qPrintable(QStringLiteral("no window from the menu entry; the program said: %1")
                                .arg(QString::fromLocal8Bit(err))));
        // SIGTERM is sent only after catchesSignal reports true for this pid, and exit code 0 is
        // then expected.
        QVERIFY(QTest::qWaitFor([&] { return catchesSignal(program.processId()); }, 20000));
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 0);
    }

    // Started through the link, the program opens the data file of the
    // program folder; help.pdf, which it looks for in the same folder, is there.
    void installedProgramFindsItsDataFileAndManual()
    {
        QProcess program;
        startInstalled(program, runtimeDir.path(),
                       {QDir(prefix.path()).filePath(QStringLiteral("bin/pbxguide"))});
        QVERIFY(program.waitForStarted(10000));
        const auto cleanup = qScopeGuard([&] { stop(program); });

        // Link targets under /proc are real paths, so the data file path is made canonical before
        // it is compared with them.
        const QString data = QFileInfo(dataFile()).canonicalFilePath();
        const bool opened = QTest::qWaitFor(
            [&] {
                // Checked again on each wait step until the program holds the data file open or
                // stops running.
                return program.state() != QProcess::Running || openFiles(program.processId()).contains(data);
            },
            20000);
        QVERIFY2(opened && program.state() == QProcess::Running,
                 qPrintable(QStringLiteral("the installed program did not open %1; it said: %2")
                                .arg(data, QString::fromLocal8Bit(program.readAllStandardError()))));
        // help.pdf is looked for beside the data file the program actually opened.
        QVERIFY(QFileInfo::exists(QDir(QFileInfo(data).path()).filePath(QStringLiteral("help.pdf"))));

        QVERIFY(QTest::qWaitFor([&] { return catchesSignal(program.processId()); }, 20000));
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

    void reinstallKeepsTheDataFile()
    {
        // Adds an entry to the data file the first install created; the second install must leave
        // that entry in place.
        QVERIFY2(addMarker(dataFile()), "the installed data file does not open with the default password");
        const QString failure = install(prefix.path());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(hasMarker(dataFile()), "reinstalling replaced the data file");
    }

    // Packages stage the install under DESTDIR: they ship no data file, and
    // the menu entry names the final place, not the staging folder.
    void stagedInstallShipsNoDataFile()
    {
        QTemporaryDir stage;
        QVERIFY(stage.isValid());
        // With prefix /usr and DESTDIR set, the files land under stage/usr while the paths written
        // into them name /usr.
        const QString failure = install(QStringLiteral("/usr"), stage.path());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Example: a stage folder /tmp/s gives /tmp/s/usr/lib/pbxguide/pbxguide for the program.
        const QDir root(stage.path() + QStringLiteral("/usr"));
        QVERIFY(QFileInfo::exists(root.filePath(ProgramDir + QStringLiteral("/pbxguide"))));
        QVERIFY(!QFileInfo::exists(root.filePath(ProgramDir + QStringLiteral("/price.mdb"))));
        QSettings desktop(root.filePath(QStringLiteral("share/applications/pbxguide.desktop")),
                          QSettings::IniFormat);
        QCOMPARE(desktop.value(QStringLiteral("Desktop Entry/Exec")).toString(),
                 QStringLiteral("/usr/bin/pbxguide"));
    }

    // A link to nothing at the data path is the site's to mend: the install
    // says so, leaves it and goes on, and never makes a file at its target.
    void danglingDataFileLinkIsLeftAlone()
    {
        // Uses a fresh prefix so the shared install is not touched.
        QTemporaryDir other;
        QVERIFY(other.isValid());
        const QString folder = QDir(other.path()).filePath(ProgramDir);
        QVERIFY(QDir().mkpath(folder));
        // The gone folder is never created, so the link at the data path points at nothing.
        const QString target = QDir(other.path()).filePath(QStringLiteral("gone/price.mdb"));
        const QString link = QDir(folder).filePath(QStringLiteral("price.mdb"));
        QVERIFY(QFile::link(target, link));
        // The install must still succeed, keep the link as a link and create nothing at its
        // target.
        const QString failure = install(other.path());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(!QFileInfo::exists(target));
    }
};

// Creates only a core application; the programs under test get their own offscreen platform from
// startInstalled.
QTEST_GUILESS_MAIN(tst_Install)
#include "tst_install.moc"
