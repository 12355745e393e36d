// A desk that starts while another program holds the data file locked for
// longer than a write waits (a long import): it comes up at once with the
// default codes, the register says it is waiting, and everything fills in by
// itself when the lock goes.

#define SQLITE_HAS_CODEC
#include "storage/OpenStore.h"
#include "storage/Settings.h"
#include "storage/WaitingFile.h"
#include "support/TestFolder.h"
#include "widgets/Grid.h"
#include "windows/Session.h"
#include "windows/registers/RegisterWindow.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <sqlite3.h>

namespace {

// Another program in the middle of a write that reached the file: nobody
// reads it until the lock goes.
class ExclusiveLock {
public:
    explicit ExclusiveLock(const QString &file)
    {
        sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        const QByteArray key(Settings::DefaultDatabasePassword);
        sqlite3_key(m_db, key.constData(), int(key.size()));
        m_taken = sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~ExclusiveLock() { release(); }
    bool taken() const { return m_taken; }
    void release()
    {
        if (!m_db)
            return;
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
        m_db = nullptr;
    }

private:
    sqlite3 *m_db = nullptr;
    bool m_taken = false;
};

} // namespace

class tst_FaultBusyStart : public QObject {
    Q_OBJECT

private slots:
    void waitsForTheLockThenOpens()
    {
        TestFolder folder;
        {
            auto file = folder.openStore();
            QCOMPARE(file->registers().add(RegisterKind::Extensions,
                                           {NoEntry, QStringLiteral("100"), QStringLiteral("a"), QString()}),
                     RegisterStore::AddResult::Added);
        }
        ExclusiveLock lock(folder.dataFile());
        QVERIFY(lock.taken());

        Session session;
        session.programFolder = folder.path();
        QElapsedTimer clock;
        clock.start();
        QString error;
        session.store = openDataStore(folder.path(), &error);
        // Made after the bounded wait, not refused, and not hanging.
        QVERIFY2(session.store, qPrintable(error));
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(session.store->unreachable(), WaitingFile::WaitingMessage);
        QCOMPARE(session.store->codes().codesForEditor(), defaultFeatureCodes());
        int heard = 0;
        session.store->setChangeListener([&heard](int changes) { heard |= changes; });

        RegisterWindow list(session);
        QVERIFY(list.lblServer->isVisibleTo(&list));
        QCOMPARE(list.lblServer->text(), WaitingFile::WaitingMessage);
        QCOMPARE(list.GridData->rows(), 1);

        lock.release();
        QTRY_VERIFY_WITH_TIMEOUT(heard & StoreChange::Connection, 5000);
        QCOMPARE(heard, StoreChange::Codes | StoreChange::Register | StoreChange::Connection);
        QCOMPARE(session.store->unreachable(), QString());
        list.refill();
        QVERIFY(!list.lblServer->isVisibleTo(&list));
        QCOMPARE(list.GridData->rows(), 2);
        QCOMPARE(list.GridData->textMatrix(1, RegisterWindow::NameColumn), QStringLiteral("a"));
        // Writes go to the file now.
        QCOMPARE(session.store->registers().add(RegisterKind::Extensions, {NoEntry, QStringLiteral("101"),
                                                                           QStringLiteral("b"), QString()}),
                 RegisterStore::AddResult::Added);
        QCOMPARE(folder.column0(QStringLiteral("stations")).size(), 2);
    }
};

QTEST_MAIN(tst_FaultBusyStart)
#include "tst_fault_busystart.moc"
