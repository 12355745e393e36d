// A writer killed at any moment loses nothing: the data file still opens with
// its password, passes the integrity check, and holds a whole set of codes and
// whole register entries.

#include "domain/FeatureCodes.h"
#include "storage/Database.h"
#include "storage/Settings.h"
#include "support/TestFolder.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <csignal>

namespace {

// What the file holds, read with SQLite itself rather than the program's layer.
struct FileState {
    QStringList problems; // empty when the file is sound
    QStringList codes;
    QList<QStringList> stations;
};

QStringList rows(sqlite3 *db, const char *sql, int columns, QStringList *problems)
{
    QStringList values;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        *problems << QStringLiteral("%1: %2").arg(QString::fromLatin1(sql),
                                                  QString::fromUtf8(sqlite3_errmsg(db)));
        return values;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c)
            values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)));
    }
    if (rc != SQLITE_DONE)
        *problems << QStringLiteral("%1: %2").arg(QString::fromLatin1(sql),
                                                  QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_finalize(stmt);
    return values;
}

FileState inspect(const QString &file)
{
    FileState state;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
        != SQLITE_OK) {
        state.problems << QStringLiteral("cannot open");
        sqlite3_close(db);
        return state;
    }
    // The program's own open above checks the password; this one takes the
    // key derived once, so each round pays the derivation once less.
    QByteArray key = defaultRawKey(file);
    if (key.isEmpty())
        key = Settings::DefaultDatabasePassword;
    sqlite3_key(db, key.constData(), int(key.size()));
    // The first read rolls back a transaction the killed writer left half done.
    const QStringList check = rows(db, "PRAGMA integrity_check", 1, &state.problems);
    if (check != QStringList{QStringLiteral("ok")})
        state.problems << QStringLiteral("integrity_check: %1").arg(check.join(u'|'));
    // SQLCipher's own check of every page's authentication code: no rows when
    // all pages are sound (an SQLCipher without it returns none either).
    const QStringList cipher = rows(db, "PRAGMA cipher_integrity_check", 1, &state.problems);
    if (!cipher.isEmpty())
        state.problems << QStringLiteral("cipher_integrity_check: %1").arg(cipher.join(u'|'));
    state.codes = rows(db, "SELECT code FROM codes ORDER BY rowid", 1, &state.problems);
    const QStringList cells = rows(
        db, "SELECT data_number, data_name, data_group FROM stations ORDER BY rowid", 3, &state.problems);
    for (qsizetype i = 0; i + 2 < cells.size(); i += 3)
        state.stations << cells.mid(i, 3);
    sqlite3_close(db);
    return state;
}

constexpr int DefaultCodes = -1; // the fresh file's codes, before the writer's first save
constexpr int MixedCodes = -2;   // neither a whole set of the writer's nor the defaults

// The generation of a whole set of codes written by the writer.
int generationOf(const QStringList &codes)
{
    const FeatureCodeList defaults = defaultFeatureCodes();
    if (codes == QStringList(defaults.begin(), defaults.end()))
        return DefaultCodes;
    if (codes.size() != FeatureCodeCount)
        return MixedCodes;
    const QString generation = codes.first().section(u'*', 0, 0);
    for (int slot = 0; slot < FeatureCodeCount; ++slot) {
        if (codes[slot] != QStringLiteral("%1*%2").arg(generation).arg(slot))
            return MixedCodes;
    }
    return generation.toInt();
}

// What the writer reported done before it was killed.
struct Reported {
    bool ready = false;
    long long codes = -1;
    long long added = -1;
    QSet<long long> removed;
};

Reported parse(const QByteArray &output)
{
    Reported reported;
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() != 2)
            continue;
        const long long value = words[1].toLongLong();
        if (words[0] == "ready")
            reported.ready = true;
        else if (words[0] == "codes")
            reported.codes = value;
        else if (words[0] == "added")
            reported.added = value;
        else if (words[0] == "removed")
            reported.removed.insert(value);
    }
    return reported;
}

int killCount()
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("PBX_CRASH_KILLS", &ok);
    return ok && count > 0 ? count : 200;
}

} // namespace

class tst_FaultCrash : public QObject {
    Q_OBJECT

private slots:
    void killedWriterLosesNothing()
    {
        TestFolder folder;
        const QString file = folder.dataFile();
        const int kills = killCount();
        int hotJournals = 0;
        int saves = 0;
        int previous = DefaultCodes; // what the file held after the last round
        QSet<long long> removedSoFar;
        QRandomGenerator random(20260101);

        for (int round = 0; round < kills; ++round) {
            QProcess writer;
            writer.start(QStringLiteral(FAULT_WRITER_PATH), {file});
            QVERIFY2(writer.waitForStarted(10000), "the writer did not start");
            // Mostly after it is writing, sometimes while it is still opening the file.
            if (random.bounded(8) != 0) {
                QVERIFY2(writer.waitForReadyRead(20000), writer.readAllStandardError().constData());
            }
            QThread::usleep(random.bounded(40000));
            ::kill(pid_t(writer.processId()), SIGKILL);
            QVERIFY(writer.waitForFinished(20000));
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
            const QByteArray errors = writer.readAllStandardError();
            QVERIFY2(errors.isEmpty(), errors.constData());
            const Reported reported = parse(writer.readAllStandardOutput());
            removedSoFar.unite(reported.removed);

            // A finished write leaves its journal with the header cleared.
            if (QFile journal(file + QStringLiteral("-journal"));
                journal.open(QIODevice::ReadOnly) && journal.read(8) != QByteArray(8, '\0'))
                ++hotJournals;
            auto db = Database::open(file, QString::fromLatin1(Settings::DefaultDatabasePassword));
            QVERIFY2(
                db,
                qPrintable(QStringLiteral("round %1: the file does not open with its password").arg(round)));
            db.reset();

            const FileState state = inspect(file);
            QVERIFY2(state.problems.isEmpty(),
                     qPrintable(QStringLiteral("round %1: %2").arg(round).arg(state.problems.join(u'\n'))));

            // Codes: the whole old set or the whole new one, never a mix. A
            // writer starts from what the file holds and may be killed after a
            // save went through but before it said so.
            const int generation = generationOf(state.codes);
            const bool saidSome = reported.codes >= 0;
            const int base = saidSome ? int(reported.codes % 1000) : qMax(previous, 0);
            const int next = (base + 1) % 1000;
            QVERIFY2(generation == next || generation == (saidSome ? base : previous),
                     qPrintable(
                         QStringLiteral("round %1: codes %2; the file held generation %3, the writer said %4")
                             .arg(round)
                             .arg(state.codes.join(u' '))
                             .arg(previous)
                             .arg(reported.codes)));
            if (generation != previous)
                ++saves;
            previous = generation;

            // Register: every entry whole, no number twice, and the last add the
            // writer reported is there unless it reported removing it.
            QSet<QString> numbers;
            for (const QStringList &entry : state.stations) {
                const QString &number = entry[0];
                QVERIFY2(
                    !number.isEmpty() && entry[1] == QStringLiteral("name of %1").arg(number)
                        && entry[2] == QStringLiteral("group of %1").arg(number),
                    qPrintable(
                        QStringLiteral("round %1: half-written entry %2").arg(round).arg(entry.join(u'|'))));
                QVERIFY2(!numbers.contains(number),
                         qPrintable(QStringLiteral("round %1: %2 twice").arg(round).arg(number)));
                numbers.insert(number);
            }
            if (reported.added >= 0 && !removedSoFar.contains(reported.added))
                QVERIFY2(numbers.contains(QString::number(reported.added)),
                         qPrintable(QStringLiteral("round %1: reported entry %2 is lost")
                                        .arg(round)
                                        .arg(reported.added)));
        }
        // The kills must have hit writes in progress, not only idle moments.
        qInfo("%d kills, %d left a transaction to roll back; the codes changed in %d rounds", kills,
              hotJournals, saves);
        QVERIFY2(hotJournals > 0, "no kill hit a write in progress");
        QVERIFY2(saves > 0, "the writer never finished a save");
    }
};

QTEST_GUILESS_MAIN(tst_FaultCrash)
#include "tst_fault_crash.moc"
