#include "windows/main/SearchEntries.h"

#include "domain/Logging.h"
#include "domain/guide/FamilyTrees.h"
#include "storage/IndexedStore.h"
#include "windows/Ending.h"
#include "windows/Session.h"
#include "windows/main/DataOpening.h"

#include <QThread>

#include <malloc.h>

#include <atomic>
#include <exception>

namespace {

// Counts each write made through the data, whatever its outcome: a write
// that failed may still have reached the data on a server.
class CountedStore final : public DataStore, private RegisterStore, private PhoneBookStore {
public:
    CountedStore(std::unique_ptr<DataStore> inner, std::shared_ptr<quint64> writes)
        : m_inner(std::move(inner)), m_writes(std::move(writes))
    {
    }

    CodeStore &codes() override { return m_inner->codes(); }
    RegisterStore &registers() override { return *this; }
    PhoneBookStore &phoneBook() override { return *this; }
    quint64 othersChanges() override { return m_inner->othersChanges(); }
    StoreRights rights() override { return m_inner->rights(); }
    QString unreachable() override { return m_inner->unreachable(); }
    void setChangeListener(std::function<void(int changes)> listener) override
    {
        m_inner->setChangeListener(std::move(listener));
    }

private:
    RegisterStore &reg() { return m_inner->registers(); }
    PhoneBookStore &book() { return m_inner->phoneBook(); }
    void count() { ++*m_writes; }

    bool forEachEntry(RegisterKind kind, const std::function<void(RegisterEntry &)> &each,
                      QString *error) override
    {
        return reg().forEachEntry(kind, each, error);
    }
    std::optional<RegisterEntry> entry(RegisterKind kind, EntryId id, QString *error) override
    {
        return reg().entry(kind, id, error);
    }
    AddResult add(RegisterKind kind, const RegisterEntry &entry, EntryId *id, QString *error) override
    {
        count();
        return reg().add(kind, entry, id, error);
    }
    ChangeResult update(RegisterKind kind, const RegisterEntry &seen, const RegisterEntry &now,
                        QString *error) override
    {
        count();
        return reg().update(kind, seen, now, error);
    }
    ChangeResult remove(RegisterKind kind, const RegisterEntry &seen, QString *error) override
    {
        count();
        return reg().remove(kind, seen, error);
    }
    bool writeAll(RegisterKind kind, QList<RegisterEntry> *entries, QString *error) override
    {
        count();
        return reg().writeAll(kind, entries, error);
    }
    bool writeBatches(RegisterKind kind, const std::function<bool(QList<RegisterEntry> *)> &next,
                      QString *error) override
    {
        count();
        return reg().writeBatches(kind, next, error);
    }

    bool entries(QList<PhoneBookEntry> *entries, QString *error) override
    {
        return book().entries(entries, error);
    }
    std::optional<PhoneBookEntry> entry(EntryId id, QString *error) override
    {
        return book().entry(id, error);
    }
    bool add(const PhoneBookEntry &entry, EntryId *id, QString *error) override
    {
        count();
        return book().add(entry, id, error);
    }
    ChangeResult update(const PhoneBookEntry &seen, const PhoneBookEntry &now, QString *error) override
    {
        count();
        return book().update(seen, now, error);
    }
    ChangeResult remove(const PhoneBookEntry &seen, QString *error) override
    {
        count();
        return book().remove(seen, error);
    }
    bool addAll(QList<PhoneBookEntry> *entries, QString *error) override
    {
        count();
        return book().addAll(entries, error);
    }
    bool addBatches(const std::function<bool(QList<PhoneBookEntry> *)> &next, QString *error) override
    {
        count();
        return book().addBatches(next, error);
    }

    std::unique_ptr<DataStore> m_inner;
    std::shared_ptr<quint64> m_writes;
};

// Whether the reading is to stop: the program is closing or a signal ends it.
bool stopping(const std::atomic<bool> &stop)
{
    return stop || Ending::requested();
}

} // namespace

// What the thread reads into, and what it was started against.
struct SearchEntries::Reading {
    QString programFolder;
    std::atomic<bool> stop{false};
    quint64 writes = 0;
    quint64 othersChanges = 0;
    bool othersChangedMeanwhile = false; // kept by the main thread
    Search::SearchIndex index;
    bool read = false;
    QString error;
};

SearchEntries::SearchEntries(Session &session, QObject *parent) : QObject(parent), m_session(session) {}

SearchEntries::~SearchEntries()
{
    if (m_thread) {
        m_reading->stop = true;
        m_thread->wait();
        delete m_thread;
    }
}

std::unique_ptr<DataStore> SearchEntries::follow(std::unique_ptr<DataStore> data)
{
    return std::make_unique<IndexedStore>(std::make_unique<CountedStore>(std::move(data), m_writes),
                                          &m_session.searchIndex);
}

bool SearchEntries::fresh()
{
    if (!m_session.store)
        return false;
    if (m_fresh && m_session.store->othersChanges() != m_othersSeen)
        m_fresh = false;
    if (!m_fresh)
        read();
    return m_fresh;
}

void SearchEntries::read()
{
    if (!m_session.store || m_fresh || m_thread)
        return;
    start();
}

void SearchEntries::othersChanged()
{
    m_fresh = false;
    // A read under way may have missed the change: its result is not taken.
    if (m_reading)
        m_reading->othersChangedMeanwhile = true;
}

void SearchEntries::start()
{
    auto reading = std::make_shared<Reading>();
    reading->programFolder = m_session.programFolder;
    reading->writes = *m_writes;
    reading->othersChanges = m_session.store->othersChanges();
    m_reading = reading;
    // The thread opens the data for itself: the session's store is the main
    // thread's alone.
    m_thread = QThread::create([reading] {
        try {
            readEntries(*reading);
        } catch (const std::exception &failure) {
            // Out of memory, most likely: the search goes on without the entries.
            reading->read = false;
            reading->error = QString::fromLocal8Bit(failure.what());
        }
    });
    m_thread->setObjectName(QStringLiteral("search entries"));
    connect(m_thread, &QThread::finished, this, &SearchEntries::finished);
    m_thread->start(QThread::LowPriority);
}

void SearchEntries::readEntries(Reading &reading)
{
    std::unique_ptr<DataStore> data = DataOpening::open(reading.programFolder, &reading.error);
    if (!data)
        return;
    QList<RegisterEntry> extensions;
    QList<RegisterEntry> lines;
    QList<PhoneBookEntry> book;
    // A read that is to stop goes through its rows without keeping them.
    const auto keep = [&reading](QList<RegisterEntry> *list) {
        return [list, &reading](RegisterEntry &entry) {
            if (!stopping(reading.stop))
                list->append(std::move(entry));
        };
    };
    if (!data->registers().forEachEntry(RegisterKind::Extensions, keep(&extensions), &reading.error)
        || stopping(reading.stop)
        || !data->registers().forEachEntry(RegisterKind::Lines, keep(&lines), &reading.error)
        || stopping(reading.stop) || !data->phoneBook().entries(&book, &reading.error)
        || stopping(reading.stop))
        return;
    data.reset();
    // The entries only: the guide is indexed when the search is first used.
    reading.index.setEntries(extensions, lines, book);
    // A first search sizes the index's working lists and puts its new words
    // in order: here, not at the user's first keystroke. It makes no results,
    // which would keep what they were made from.
    for (const QStringView warm : {u"\u05d0", u"1"})
        (void)reading.index.search(warm, families().front(), 0);
    reading.read = true;
    // What the data's opening and reading left free goes back to the system:
    // this thread's heap is not used again until the next read.
    malloc_trim(0);
}

void SearchEntries::finished()
{
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    const std::shared_ptr<Reading> reading = std::move(m_reading);
    if (!reading->read) {
        if (!reading->stop)
            qCWarning(lcWindows).noquote() << "the search cannot read the entries:" << reading->error;
        return;
    }
    // Taken only when nothing was written since the read began: otherwise it
    // may lack the write, and the entries are read again.
    if (!m_session.store)
        return;
    if (*m_writes != reading->writes || reading->othersChangedMeanwhile
        || m_session.store->othersChanges() != reading->othersChanges) {
        start();
        return;
    }
    m_othersSeen = reading->othersChanges;
    m_session.searchIndex.takeEntries(std::move(reading->index));
    m_fresh = true;
    emit entriesRead();
}
