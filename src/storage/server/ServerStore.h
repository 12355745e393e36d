#pragma once

#include "storage/Stores.h"
#include "storage/server/PgConnection.h"
#include "storage/server/ServerSettings.h"

#include <QUuid>

#include <memory>
#include <mutex>
#include <thread>

class QObject;
class QSocketNotifier;
class QTimer;

// The stores of the site's shared data on a PostgreSQL server. The server
// decides what the user may change (the roles) and keeps each user's phone
// book apart. A change anyone makes reaches every desk through LISTEN/NOTIFY,
// read from the connection's socket in the event loop. A lost connection is
// tried again by itself; the codes last read are kept in a small local file,
// so the guide shows them while the server cannot be reached.
class ServerStore final : public DataStore, private CodeStore, private RegisterStore, private PhoneBookStore {
public:
    ~ServerStore() override;

    // Connects at once. The store is made even when the server cannot be
    // reached (unreachable() says why, and it tries again by itself unless the
    // server refused the user or its tables do not fit this program).
    // codesCache: where the codes last read are kept; empty for none.
    static std::unique_ptr<ServerStore> open(const ServerSettings &settings, const QString &codesCache);

    // The cache file of a server's codes in the user's cache folder.
    static QString cachePath(const ServerSettings &settings);

    CodeStore &codes() override { return *this; }
    RegisterStore &registers() override { return *this; }
    PhoneBookStore &phoneBook() override { return *this; }
    StoreRights rights() override { return m_rights; }
    QString unreachable() override { return m_unreachable; }
    void setChangeListener(std::function<void(int changes)> listener) override;

    // Whether it keeps trying to reach the server.
    bool reconnecting() const;
    // How many connections it has tried since it was made (for the tests of
    // a refused password: one, not a storm).
    int attempts() const { return m_attempts; }

private:
    ServerStore(const ServerSettings &settings, const QString &codesCache);

    bool readCodes(FeatureCodeList *codes, QString *error) override;
    FeatureCodeList codesForEditor() override;
    ChangeResult saveCodes(const FeatureCodeList &seen, const FeatureCodeList &codes,
                           QString *error) override;

    bool forEachEntry(RegisterKind kind, const std::function<void(RegisterEntry &)> &each,
                      QString *error) override;
    std::optional<RegisterEntry> entry(RegisterKind kind, EntryId id, QString *error) override;
    AddResult add(RegisterKind kind, const RegisterEntry &entry, EntryId *id, QString *error) override;
    ChangeResult update(RegisterKind kind, const RegisterEntry &seen, const RegisterEntry &now,
                        QString *error) override;
    ChangeResult remove(RegisterKind kind, const RegisterEntry &seen, QString *error) override;
    bool writeAll(RegisterKind kind, QList<RegisterEntry> *entries, QString *error) override;

    bool entries(QList<PhoneBookEntry> *entries, QString *error) override;
    bool names(QList<PhoneBookName> *names, QString *error) override;
    std::optional<PhoneBookEntry> entry(EntryId id, QString *error) override;
    bool add(const PhoneBookEntry &entry, EntryId *id, QString *error) override;
    ChangeResult update(const PhoneBookEntry &seen, const PhoneBookEntry &now, QString *error) override;
    ChangeResult remove(const PhoneBookEntry &seen, QString *error) override;
    bool addAll(QList<PhoneBookEntry> *entries, QString *error) override;

    bool connectNow();
    void connectInBackground();
    void connectionArrived();
    bool useConnection(std::unique_ptr<PgConnection> connection, QString reason,
                       PgConnection::Failure failure);
    void tryAgainLater();
    void connectionLost();
    void readNotifications();
    void tell(int changes);
    void tellHeard();
    // False, with the reason, when there is no connection now.
    bool connected(const QString &what, QString *error);
    // Logs a failed call and hands its reason on; notices a lost connection.
    bool failed(const QString &what, const QString &reason, QString *error);
    bool storedCodes(QList<QPair<int, QString>> *rows, QString *error);
    ChangeResult changeSeen(const QString &what, const char *change, const QByteArrayList &params,
                            const char *exists, const QByteArrayList &existsParams, QString *error);
    void keepCodes(const FeatureCodeList &codes) const;
    // The key for a write of what: the key of the last write that failed, when
    // it is the same write tried again (its answer may have been lost after the
    // server kept it); a new one otherwise.
    QUuid writeKey(const QByteArray &what);
    void writeEnded(bool done);
    template <typename Entry>
    bool findEarlierBatch(const char *table, const QUuid &key, QList<Entry> *entries, bool *found,
                          QString *why);

    ServerSettings m_settings;
    QString m_codesCache;
    std::unique_ptr<PgConnection> m_connection;
    std::unique_ptr<QObject> m_context; // owns the socket notifier and the timer
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_retry = nullptr;
    QTimer *m_tellLater = nullptr;
    int m_heard = 0; // other desks' changes not passed on yet
    bool m_telling = false;
    int m_retryDelayMs = 0;
    // A connection tried on a thread of its own, handed over in the event loop.
    struct Arrival {
        std::unique_ptr<PgConnection> connection;
        QString reason;
        PgConnection::Failure failure = PgConnection::Failure::None;
    };
    std::thread m_connecting;
    std::mutex m_arrivalMutex;
    Arrival m_arrival;
    bool m_connectingNow = false;
    int m_attempts = 0;
    bool m_refused = false;
    StoreRights m_rights;
    QString m_unreachable;
    std::function<void(int)> m_listener;
    struct PendingWrite {
        QByteArray what;
        QUuid key;
    };
    PendingWrite m_pending; // the last write that failed
    PendingWrite m_writing; // the write under way
};
