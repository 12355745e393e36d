#pragma once

#include "storage/Stores.h"

#include <QObject>
#include <QString>

#include <memory>

struct Session;
class QThread;

// The entries the search field finds, kept as they are stored: read on a
// thread of their own after start-up, so that no keystroke waits for them;
// told of every write this program makes; read again, on the thread, when
// another program has written the register since. While a read is under way
// the search shows no entry at all rather than one that may be stale.
class SearchEntries : public QObject {
    Q_OBJECT
public:
    // The session's index is the one kept; the session outlives this.
    explicit SearchEntries(Session &session, QObject *parent = nullptr);
    // Stops a read under way and waits for its thread.
    ~SearchEntries() override;

    // The opened data, wrapped so that the index follows every write made
    // through it; the session keeps what it returns as its store.
    std::unique_ptr<DataStore> follow(std::unique_ptr<DataStore> data);

    // True when the index holds the entries as stored now. Otherwise a read
    // is started (unless one is under way) and the caller shows no entries.
    bool fresh();
    // Starts a read unless the entries are fresh or being read.
    void read();
    bool reading() const { return m_thread != nullptr; }
    // Another desk changed the register (the server said so): the next search
    // waits for a new read.
    void othersChanged();

signals:
    // A read has ended with the entries in the index.
    void entriesRead();

private:
    struct Reading;
    void start();
    // On the thread: the entries into reading's index.
    static void readEntries(Reading &reading);
    void finished();

    Session &m_session;
    // The writes made through the store, counted so that a read they may have
    // missed is not taken.
    std::shared_ptr<quint64> m_writes = std::make_shared<quint64>(0);
    bool m_fresh = false;
    quint64 m_othersSeen = 0;
    QThread *m_thread = nullptr;
    std::shared_ptr<Reading> m_reading;
};
