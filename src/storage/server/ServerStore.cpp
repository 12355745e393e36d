/*
 * Implements the code, register and phone book stores on one PostgreSQL connection. `open` makes
 * the first connection on the calling thread. Later tries run on a background thread with a
 * doubling delay, and their result comes back to the event loop through a mutex-guarded slot and a
 * queued call. A kept connection must pass a table version check, a rights probe and LISTEN; a
 * socket notifier then gathers other sessions' notices and passes them to the listener at a
 * limited rate. Writes that create rows carry a key taken from their content, so a retried write
 * finds the rows it already made. Edits and deletes apply only when the row still matches what was
 * seen.
 */
#include "storage/server/ServerStore.h"

#include "domain/CodeFile.h"
#include "domain/Logging.h"
#include "domain/SafeFile.h"
#include "storage/SchemaVersions.h"
#include "storage/SeenCheck.h"
#include "storage/server/PgConnection.h"
#include "storage/server/ServerSchema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <libpq-fe.h>

#include <utility>

namespace {

// A lost connection is tried again after 1 s, then less and less often.
constexpr int FirstRetryMs = 1000;
// Cap of the doubling in tryAgainLater: the delays run 1000, 2000, 4000, 8000, 8000, … ms.
constexpr int LastRetryMs = 8000;
// Other desks' changes are passed on at most this often: any login may
// notify the channel, and a flood must not keep a desk refreshing.
constexpr int TellIntervalMs = 300;
// readNotifications ignores notices on any other channel, so this must match the channel that
// useConnection LISTENs on.
const char *const Channel = "pbxguide";

// Error out-parameters are optional throughout this file; a null pointer just drops the message.
void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

// Query parameters are passed to PgConnection as byte strings; text values go through pgText.
QByteArray text(const QString &value)
{
    return pgText(value);
}

QByteArray number(qint64 value)
{
    return QByteArray::number(value);
}

// The register kind is stored as its integer enum value, so the numbering of RegisterKind decides
// which rows each kind reads.
QByteArray kindParam(RegisterKind kind)
{
    return number(int(kind));
}

// The cell order must match the SELECT lists below: id, number, name, grp.
RegisterEntry registerEntry(pg_result *result, int row)
{
    return {cellText(result, row, 0).toLongLong(), cellText(result, row, 1), cellText(result, row, 2),
            cellText(result, row, 3)};
}

// Cell 0 is the id and cells 1..FieldCount are the fields in order, as the phone book SELECTs in
// this file list them.
PhoneBookEntry phoneBookEntry(pg_result *result, int row)
{
    PhoneBookEntry entry;
    entry.id = cellText(result, row, 0).toLongLong();
    for (int i = 0; i < PhoneBookEntry::FieldCount; ++i)
        entry.fields[size_t(i)] = cellText(result, row, i + 1);
    return entry;
}

// One parameter per field, in field order; the phone book SQL numbers them right after the id or
// right before the write key.
QByteArrayList fieldParams(const PhoneBookEntry &entry)
{
    QByteArrayList params;
    for (const QString &field : entry.fields)
        params << text(field);
    return params;
}

// What a write adds, as one byte string: the same entries give the same bytes.
class WriteContent {
public:
    // The label keeps different kinds of write apart even when their values are equal.
    explicit WriteContent(const char *what) : m_bytes(what) {}
    // Each value is prefixed with its byte length, so the pair "ab","c" gives 2:ab1:c and "a","bc"
    // gives 1:a2:bc, and the two differ.
    WriteContent &operator<<(const QString &value)
    {
        const QByteArray bytes = value.toUtf8();
        m_bytes += QByteArray::number(bytes.size()) + ':' + bytes;
        return *this;
    }
    WriteContent &operator<<(const RegisterEntry &entry)
    {
        // The id is part of the content, so the same numbers with different ids give a different
        // key.
        return *this << QString::number(entry.id) << entry.number << entry.name << entry.group;
    }
    WriteContent &operator<<(const PhoneBookEntry &entry)
    {
        for (const QString &field : entry.fields)
            *this << field;
        return *this;
    }
    // A SHA-256 digest is always 32 bytes, so writeKey compares and keeps a short value even for a
    // large import.
    QByteArray bytes() const { return QCryptographicHash::hash(m_bytes, QCryptographicHash::Sha256); }

private:
    QByteArray m_bytes;
};

// The bare form is what the ::uuid casts accept, and keyArray joins it into a uuid[] literal.
QByteArray keyParam(const QUuid &key)
{
    return key.toByteArray(QUuid::WithoutBraces);
}

// The key of row i of a batch written under key.
QUuid rowKey(const QUuid &key, qsizetype i)
{
    // A name-based (v5) uuid: the same batch key and index always give the same row key, so a
    // retry can find earlier rows by computing the keys again.
    return QUuid::createUuidV5(key, QByteArray::number(i));
}

// A batch's row keys as one uuid[] parameter.
QByteArray keyArray(const QList<QUuid> &keys)
{
    QByteArrayList parts;
    for (const QUuid &key : keys)
        parts << keyParam(key);
    // Postgres array literal, e.g. {k1,k2}; uuids contain no commas, braces or quotes, so no
    // quoting is needed.
    return '{' + parts.join(',') + '}';
}

} // namespace

// Both timers and their lambdas use m_context as their parent and context, so resetting m_context
// stops them before any call could reach a half-destroyed store.
ServerStore::ServerStore(const ServerSettings &settings, const QString &codesCache)
    : m_settings(settings), m_codesCache(codesCache), m_context(std::make_unique<QObject>())
{
    m_retry = new QTimer(m_context.get());
    m_retry->setSingleShot(true);
    QObject::connect(m_retry, &QTimer::timeout, m_context.get(), [this] { connectInBackground(); });
    m_tellLater = new QTimer(m_context.get());
    m_tellLater->setSingleShot(true);
    QObject::connect(m_tellLater, &QTimer::timeout, m_context.get(), [this] { tellHeard(); });
}

// The thread is joined first because it writes m_arrival and posts to m_context, and both must
// still exist when it does.
ServerStore::~ServerStore()
{
    // A try under way ends (within the connect timeout); its answer is dropped.
    if (m_connecting.joinable())
        m_connecting.join();
    // The notifier goes before the connection whose socket it watches.
    m_context.reset();
}

// The first try blocks the caller for up to the connect timeout. Only retries move to a thread,
// and a refusal or a version mismatch stops them.
std::unique_ptr<ServerStore> ServerStore::open(const ServerSettings &settings, const QString &codesCache)
{
    std::unique_ptr<ServerStore> store(new ServerStore(settings, codesCache));
    if (!store->connectNow())
        store->tryAgainLater();
    return store;
}

QString ServerStore::cachePath(const ServerSettings &settings)
{
    // One file per server and user: named by a digest of the settings, the
    // password left out.
    QCryptographicHash digest(QCryptographicHash::Sha256);
    // Entries are hashed in the order settings.parameters gives them, so that order is part of
    // which file is chosen.
    for (const auto &[name, value] : settings.parameters) {
        if (name != u"password")
            digest.addData((name + u'=' + value + u'\n').toUtf8());
    }
    // Only the first 16 hex digits, 64 bits of the digest, name the file.
    const QByteArray key = digest.result().toHex();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("pbxguide/server-codes-%1.json").arg(QString::fromLatin1(key.left(16))));
}

void ServerStore::setChangeListener(std::function<void(int)> listener)
{
    m_listener = std::move(listener);
}

// After a refusal tryAgainLater starts no timer, so this turns false once any background try has
// come back.
bool ServerStore::reconnecting() const
{
    return m_retry->isActive() || m_connectingNow;
}

// The synchronous counterpart of connectInBackground: both count an attempt and end in
// useConnection.
bool ServerStore::connectNow()
{
    ++m_attempts;
    QString reason;
    PgConnection::Failure failure = PgConnection::Failure::None;
    std::unique_ptr<PgConnection> connection = PgConnection::connect(m_settings, &reason, &failure);
    return useConnection(std::move(connection), reason, failure);
}

// Assigning to a joinable std::thread terminates the program, so an earlier thread is joined
// first. connectionArrived joins it too, so normally it has already ended.
void ServerStore::connectInBackground()
{
    // A server that does not answer would hold the windows for the whole
    // connect timeout: later tries wait on a thread of their own.
    if (m_connecting.joinable())
        m_connecting.join();
    ++m_attempts;
    // Set before the thread starts, so tryAgainLater starts no second try and reconnecting reports
    // true meanwhile.
    m_connectingNow = true;
    // The settings are copied, so the thread never reads m_settings. It reaches the store only
    // through m_arrival under the mutex and through the queued call.
    m_connecting = std::thread([this, settings = m_settings] {
        Arrival arrival;
        arrival.connection = PgConnection::connect(settings, &arrival.reason, &arrival.failure);
        {
            const std::lock_guard<std::mutex> lock(m_arrivalMutex);
            m_arrival = std::move(arrival);
        }
        // Queued to m_context's thread, so connectionArrived and useConnection run in the event
        // loop and not on this thread.
        QMetaObject::invokeMethod(
            m_context.get(), [this] { connectionArrived(); }, Qt::QueuedConnection);
    });
}

void ServerStore::connectionArrived()
{
    Arrival arrival;
    {
        const std::lock_guard<std::mutex> lock(m_arrivalMutex);
        arrival = std::move(m_arrival);
    }
    // Posting this call is the thread's last step, so the join waits at most for the thread to
    // return.
    m_connecting.join();
    m_connectingNow = false;
    // Back again: whatever others changed meanwhile is read anew.
    if (useConnection(std::move(arrival.connection), arrival.reason, arrival.failure))
        tell(StoreChange::Codes | StoreChange::Register | StoreChange::Connection);
    else
        tryAgainLater();
}

bool ServerStore::useConnection(std::unique_ptr<PgConnection> connection, QString reason,
                                PgConnection::Failure failure)
{
    if (!connection) {
        // A refused password is not tried again: that would only lock the
        // user out, or fill the server's log.
        m_refused = failure == PgConnection::Failure::Refused;
        m_unreachable = reason;
        qCWarning(lcStorage).noquote()
            << "connecting to the server" << m_settings.describe() << "failed:" << reason;
        return false;
    }
    // A connection whose table version cannot be read is not kept, and m_refused stays as it was,
    // so the caller retries.
    int version = 0;
    if (!ServerSchema::storedVersion(*connection, &version, &reason)) {
        m_unreachable = reason;
        return false;
    }
    if (version != ServerSchema::Version) {
        // Only an administrator's `server init` changes the tables, never a desk.
        m_refused = true;
        // Tables of a newer program: the user's words first (the windows show
        // the first line), then the versions.
        m_unreachable = version > ServerSchema::Version
                            ? SchemaVersions::NewerServerMessage + u'\n' + ServerSchema::newerReason(version)
                            : QStringLiteral("the server's tables are version %1; pbxguide-cli server init "
                                             "brings them to version %2")
                                  .arg(version)
                                  .arg(ServerSchema::Version);
        qCWarning(lcStorage).noquote()
            << "the server" << m_settings.describe() << "cannot be used:" << m_unreachable;
        return false;
    }
    const PgConnection::Result rights =
        connection->exec("SELECT has_table_privilege('pbxguide.codes', 'UPDATE'), "
                         "has_table_privilege('pbxguide.register', 'INSERT')",
                         {}, &reason);
    // A failed rights query or a failed LISTEN leaves the store unreachable without setting
    // m_refused, so connectionArrived still schedules a retry.
    if (!rights || !connection->run("LISTEN pbxguide", {}, &reason)) {
        m_unreachable = reason;
        return false;
    }
    // PostgreSQL renders a boolean true as "t"; any other text leaves that right off.
    m_rights.codes = cellText(rights.get(), 0, 0) == u"t";
    m_rights.registers = cellText(rights.get(), 0, 1) == u"t";
    m_connection = std::move(connection);
    m_unreachable.clear();
    // A later loss starts the backoff again at FirstRetryMs.
    m_retryDelayMs = 0;
    // The notifier fires whenever the server sends data on the socket; readNotifications consumes
    // it. As a child of m_context it dies with the store at the latest.
    m_notifier = new QSocketNotifier(qintptr(m_connection->socket()), QSocketNotifier::Read, m_context.get());
    QObject::connect(m_notifier, &QSocketNotifier::activated, m_context.get(),
                     [this] { readNotifications(); });
    return true;
}

// Worked delays: 0 becomes 1000, then 2000, 4000, 8000 and 8000. Nothing starts while a timer or a
// background try is pending, so at most one retry is in flight, and none after a refusal.
void ServerStore::tryAgainLater()
{
    if (m_refused || m_retry->isActive() || m_connectingNow)
        return;
    m_retryDelayMs = m_retryDelayMs == 0 ? FirstRetryMs : std::min(m_retryDelayMs * 2, LastRetryMs);
    m_retry->start(m_retryDelayMs);
}

void ServerStore::connectionLost()
{
    // A second report of the same loss does nothing once the connection is gone.
    if (!m_connection)
        return;
    qCWarning(lcStorage).noquote() << "lost the connection to the server" << m_settings.describe();
    // Read before the reset, because the message lives in the libpq handle.
    m_unreachable = QString::fromUtf8(PQerrorMessage(m_connection->handle())).trimmed();
    if (m_unreachable.isEmpty())
        m_unreachable = QStringLiteral("the connection to the server was lost");
    // The notifier is deleted before the connection, so it never watches a closed socket.
    delete m_notifier;
    m_notifier = nullptr;
    m_connection.reset();
    tryAgainLater();
    // Told from the event loop: the call that noticed it is still unwinding.
    QTimer::singleShot(0, m_context.get(), [this] { tell(StoreChange::Connection); });
}

void ServerStore::tell(int changes)
{
    if (m_listener)
        m_listener(changes);
}

void ServerStore::readNotifications()
{
    if (!m_connection)
        return;
    PGconn *conn = m_connection->handle();
    // PQconsumeInput reads the waiting bytes so that PQnotifies can return the queued notices. A
    // zero return or a broken connection counts as a lost connection.
    if (!PQconsumeInput(conn) || m_connection->broken()) {
        connectionLost();
        return;
    }
    const int self = PQbackendPID(conn);
    while (PGnotify *notice = PQnotifies(conn)) {
        // This desk's own writes are on show already; a payload the tables'
        // triggers do not send is someone else's.
        if (notice->be_pid != self && qstrcmp(notice->relname, Channel) == 0) {
            // Any other payload on the channel is dropped without a refresh.
            if (qstrcmp(notice->extra, "codes") == 0)
                m_heard |= StoreChange::Codes;
            else if (qstrcmp(notice->extra, "register") == 0)
                m_heard |= StoreChange::Register;
        }
        // Every notice that PQnotifies returns is released with PQfreemem, whether it was used or
        // not.
        PQfreemem(notice);
    }
    // While the interval timer runs, the heard bits wait. Its timeout calls tellHeard, which
    // passes them on together.
    if (m_heard && !m_tellLater->isActive())
        tellHeard();
}

// Example: notices at 0, 100 and 200 ms. The first is told at once, and the other two are gathered
// and told together when the timer ends at 300 ms.
void ServerStore::tellHeard()
{
    // One refresh at a time, then a pause that gathers what comes meanwhile.
    if (m_telling || !m_heard)
        return;
    // m_heard is cleared before the listener runs, so notices read during the call collect for the
    // next round; m_telling keeps tellHeard from being entered again from inside the listener.
    const int changes = std::exchange(m_heard, 0);
    m_telling = true;
    tell(changes);
    m_telling = false;
    // The timer restarts after every tell. If nothing more arrives, its timeout finds m_heard zero
    // and returns.
    m_tellLater->start(TellIntervalMs);
}

bool ServerStore::connected(const QString &what, QString *error)
{
    if (m_connection)
        return true;
    const QString reason = m_unreachable.isEmpty() ? QStringLiteral("not connected") : m_unreachable;
    qCWarning(lcStorage).noquote() << what << "failed: the server cannot be reached:" << reason;
    setError(error, reason);
    return false;
}

bool ServerStore::failed(const QString &what, const QString &reason, QString *error)
{
    qCWarning(lcStorage).noquote() << what << "failed:" << reason;
    setError(error, reason);
    // A query that failed on a broken connection starts the reconnect path. A query that failed
    // for another reason keeps the connection.
    if (m_connection && m_connection->broken())
        connectionLost();
    return false;
}

// Codes --------------------------------------------------------------------

bool ServerStore::storedCodes(QList<QPair<int, QString>> *rows, QString *error)
{
    // Callers must hold a connection; the rows come back in slot order.
    const PgConnection::Result result =
        m_connection->exec("SELECT slot, code FROM pbxguide.codes ORDER BY slot", {}, error);
    if (!result)
        return false;
    for (int row = 0; row < rowCount(result.get()); ++row)
        rows->append({cellText(result.get(), row, 0).toInt(), cellText(result.get(), row, 1)});
    return true;
}

// Writes through SafeFile with Replace. A failure is only logged and does not fail the read or
// save that called it.
void ServerStore::keepCodes(const FeatureCodeList &codes) const
{
    if (m_codesCache.isEmpty())
        return;
    // The cache folder may not exist yet on first use.
    QDir().mkpath(QFileInfo(m_codesCache).absolutePath());
    QString reason;
    if (!SafeFile::write(m_codesCache, CodeFile::write(codes), SafeFile::Existing::Replace, &reason))
        qCWarning(lcStorage).noquote() << "keeping the codes in" << m_codesCache << "failed:" << reason;
}

// Example: an add whose answer was lost stays in m_pending with its digest and key. Trying the
// same add again yields the same digest and so the same key, and the SQL finds the earlier row;
// any other write gets a fresh key.
QUuid ServerStore::writeKey(const QByteArray &what)
{
    const QUuid key = m_pending.what == what ? m_pending.key : QUuid::createUuid();
    m_writing = {what, key};
    return key;
}

// Only the latest failed write is remembered, and a success clears it, so a later identical add
// makes a new row.
void ServerStore::writeEnded(bool done)
{
    m_pending = done ? PendingWrite{} : m_writing;
    m_writing = {};
}

bool ServerStore::readCodes(FeatureCodeList *codes, QString *error)
{
    if (!m_connection) {
        // The codes last read, while the server cannot be reached.
        QFile file(m_codesCache);
        QString reason;
        // The cache is used only if it is named, opens, is at most CodeFile::MaxSize and parses;
        // otherwise the unreachable reason is reported.
        if (!m_codesCache.isEmpty() && file.open(QIODevice::ReadOnly) && file.size() <= CodeFile::MaxSize
            && CodeFile::read(file.readAll(), codes, &reason))
            return true;
        return connected(QStringLiteral("reading the codes"), error);
    }
    QList<QPair<int, QString>> rows;
    QString reason;
    if (!storedCodes(&rows, &reason))
        return failed(QStringLiteral("reading the codes"), reason, error);
    // A partial table fails the read instead of mixing server codes with defaults.
    if (rows.size() != FeatureCodeCount)
        return failed(
            QStringLiteral("reading the codes"),
            QStringLiteral("the server holds %1 codes, not %2").arg(rows.size()).arg(FeatureCodeCount),
            error);
    for (const auto &[slot, code] : rows)
        (*codes)[size_t(slot)] = code;
    // Every full read from the server refreshes the local cache.
    keepCodes(*codes);
    return true;
}

// Unlike readCodes, slots the server lacks keep their defaults and errors are only logged, so the
// editor always gets a full list.
FeatureCodeList ServerStore::codesForEditor()
{
    FeatureCodeList codes = defaultFeatureCodes();
    if (!m_connection) {
        readCodes(&codes, nullptr);
        return codes;
    }
    QList<QPair<int, QString>> rows;
    QString reason;
    if (!storedCodes(&rows, &reason))
        failed(QStringLiteral("reading the codes"), reason, nullptr);
    for (const auto &[slot, code] : rows)
        codes[size_t(slot)] = code;
    return codes;
}

ChangeResult ServerStore::saveCodes(const FeatureCodeList &seen, const FeatureCodeList &codes, QString *error)
{
    if (!connected(QStringLiteral("saving the codes"), error))
        return ChangeResult::Failed;
    // check is filled inside the transaction and, together with saved, becomes the ChangeResult.
    SeenCheck check;
    QString reason;
    const bool saved = m_connection->transaction(
        [&](QString *why) {
            // No other desk saves between the comparison and the write.
            if (!m_connection->run("LOCK TABLE pbxguide.codes IN SHARE ROW EXCLUSIVE MODE", {}, why))
                return false;
            QList<QPair<int, QString>> rows;
            if (!storedCodes(&rows, why))
                return false;
            // Slots missing on the server compare as their defaults, as codesForEditor showed
            // them.
            FeatureCodeList stored = defaultFeatureCodes();
            for (const auto &[slot, code] : rows)
                stored[size_t(slot)] = code;
            // The codes are written only when stillSeen passes. A false return ends the
            // transaction as failed, with the reason in why.
            return check.stillSeen(std::optional(stored), seen, why)
                   && ServerSchema::writeCodes(*m_connection, codes, why);
        },
        &reason);
    if (saved)
        keepCodes(codes);
    else
        failed(QStringLiteral("saving the codes"), reason, error);
    return check.result(saved);
}

// Register -----------------------------------------------------------------

bool ServerStore::forEachEntry(RegisterKind kind, const std::function<void(RegisterEntry &)> &each,
                               QString *error)
{
    if (!connected(QStringLiteral("reading the register"), error))
        return false;
    QString reason;
    const PgConnection::Result result =
        m_connection->exec("SELECT id, number, name, grp FROM pbxguide.register WHERE kind = $1 ORDER BY id",
                           {kindParam(kind)}, &reason);
    if (!result)
        return failed(QStringLiteral("reading the register"), reason, error);
    // each gets a modifiable copy of the entry; nothing it changes goes back to the server.
    for (int row = 0; row < rowCount(result.get()); ++row) {
        RegisterEntry entry = registerEntry(result.get(), row);
        each(entry);
    }
    return true;
}

std::optional<RegisterEntry> ServerStore::entry(RegisterKind kind, EntryId id, QString *error)
{
    if (!connected(QStringLiteral("reading an entry of the register"), error))
        return std::nullopt;
    QString reason;
    const PgConnection::Result result =
        m_connection->exec("SELECT id, number, name, grp FROM pbxguide.register WHERE kind = $1 AND id = $2",
                           {kindParam(kind), number(id)}, &reason);
    if (!result) {
        failed(QStringLiteral("reading an entry of the register"), reason, error);
        return std::nullopt;
    }
    // An empty result means someone else removed the row. It is reported without logging and
    // without checking the connection.
    if (rowCount(result.get()) == 0) {
        setError(error, QStringLiteral("the entry is no longer in the register"));
        return std::nullopt;
    }
    return registerEntry(result.get(), 0);
}

RegisterStore::AddResult ServerStore::add(RegisterKind kind, const RegisterEntry &entry, EntryId *id,
                                          QString *error)
{
    if (!connected(QStringLiteral("adding to the register"), error))
        return AddResult::Failed;
    // The kind and every field, the id included, form the content, so only an identical retry
    // reuses the key.
    const QUuid key = writeKey((WriteContent("register add") << QString::number(int(kind)) << entry).bytes());
    QString reason;
    // The entry this desk added already under the key, or the one added now;
    // none when its number is taken.
    const PgConnection::Result result = m_connection->exec(
        "WITH earlier AS (SELECT id FROM pbxguide.register WHERE write_key = $5::uuid), "
        "added AS (INSERT INTO pbxguide.register (kind, number, name, grp, write_key) "
        "SELECT $1::smallint, $2::text, $3::text, $4::text, $5::uuid WHERE NOT EXISTS (SELECT 1 FROM "
        "earlier) "
        "ON CONFLICT (kind, number) DO NOTHING RETURNING id) "
        "SELECT id FROM earlier UNION ALL SELECT id FROM added",
        {kindParam(kind), text(entry.number), text(entry.name), text(entry.group), keyParam(key)}, &reason);
    // Any answer, including an empty one, counts as done; only an error keeps the key for a retry.
    writeEnded(bool(result));
    if (!result) {
        failed(QStringLiteral("adding to the register"), reason, error);
        return AddResult::Failed;
    }
    // No rows: nothing was stored earlier under the key, and ON CONFLICT on (kind, number) skipped
    // the insert.
    if (rowCount(result.get()) == 0)
        return AddResult::Duplicate;
    if (id)
        *id = cellText(result.get(), 0, 0).toLongLong();
    return AddResult::Added;
}

// In one transaction, entries with NoEntry are inserted under per-row keys and the others have
// their name and group rewritten; one failure fails the whole import.
bool ServerStore::writeAll(RegisterKind kind, QList<RegisterEntry> *entries, QString *error)
{
    const QString what = QStringLiteral("importing into the register");
    if (!connected(what, error))
        return false;
    QList<qsizetype> added;
    QString reason;
    WriteContent content("register import");
    content << QString::number(int(kind));
    for (const RegisterEntry &entry : std::as_const(*entries))
        content << entry;
    const QUuid key = writeKey(content.bytes());
    const bool written = m_connection->transaction(
        [&](QString *why) {
            bool earlier = false;
            if (!findEarlierBatch("pbxguide.register", key, entries, &earlier, why))
                return false;
            // A complete earlier write of this batch has already given the entries their ids, so
            // nothing is written again.
            if (earlier)
                return true;
            for (qsizetype i = 0; i < entries->size(); ++i) {
                RegisterEntry &entry = (*entries)[i];
                if (entry.id == NoEntry) {
                    // The unique number decides, inside the transaction: a number
                    // stored already (or twice in the list) adds nothing.
                    const PgConnection::Result result = m_connection->exec(
                        "INSERT INTO pbxguide.register (kind, number, name, grp, write_key) "
                        "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (kind, number) DO NOTHING RETURNING id",
                        {kindParam(kind), text(entry.number), text(entry.name), text(entry.group),
                         keyParam(rowKey(key, i))},
                        why);
                    if (!result)
                        return false;
                    if (rowCount(result.get()) == 0) {
                        *why = QStringLiteral("a number to add is stored already");
                        return false;
                    }
                    entry.id = cellText(result.get(), 0, 0).toLongLong();
                    // added records which entries got an id in this attempt, so a failed attempt
                    // can clear just those.
                    added.append(i);
                } else {
                    const PgConnection::Result result = m_connection->exec(
                        "UPDATE pbxguide.register SET name = $3, grp = $4 WHERE id = $1 AND kind = $2",
                        {number(entry.id), kindParam(kind), text(entry.name), text(entry.group)}, why);
                    if (!result)
                        return false;
                    if (changedRows(result.get()) != 1) {
                        *why = QStringLiteral("an entry to rewrite is no longer stored");
                        return false;
                    }
                }
            }
            return true;
        },
        &reason);
    writeEnded(written);
    if (!written) {
        // The ids handed out inside the failed transaction were never kept; added lists which
        // entries got them.
        forgetIdentities(entries, added);
        return failed(what, reason, error);
    }
    return true;
}

template <typename Entry>
bool ServerStore::findEarlierBatch(const char *table, const QUuid &key, QList<Entry> *entries, bool *found,
                                   QString *why)
{
    // A batch is written whole or not at all: one row under its keys means
    // the whole batch was written before, and its rows get their identities.
    QList<QUuid> keys;
    // Only new rows carry row keys; entries with an id keep it and are not looked up.
    for (qsizetype i = 0; i < entries->size(); ++i) {
        if ((*entries)[i].id == NoEntry)
            keys << rowKey(key, i);
    }
    *found = false;
    // A batch with no new rows has nothing that could have been written before.
    if (keys.isEmpty())
        return true;
    const QByteArray sql =
        QByteArrayLiteral("SELECT write_key, id FROM ") + table + " WHERE write_key = ANY($1::uuid[])";
    const PgConnection::Result result = m_connection->exec(sql.constData(), {keyArray(keys)}, why);
    if (!result)
        return false;
    QHash<QUuid, EntryId> ids;
    for (int row = 0; row < rowCount(result.get()); ++row)
        ids.insert(QUuid::fromString(cellText(result.get(), row, 0)),
                   cellText(result.get(), row, 1).toLongLong());
    // No row under any key: the batch was never written.
    if (ids.isEmpty())
        return true;
    *found = true;
    // Example: in a batch of 3 where entry 1 already has an id, keys are built for entries 0 and
    // 2. If the rows are found, those two get their ids back and entry 1 keeps its own.
    for (qsizetype i = 0; i < entries->size(); ++i) {
        if ((*entries)[i].id == NoEntry)
            (*entries)[i].id = ids.value(rowKey(key, i), NoEntry);
    }
    return true;
}

// Runs change, which writes only where the row is still as seen; when it
// wrote nothing, exists tells a changed entry from one that is gone.
ChangeResult ServerStore::changeSeen(const QString &what, const char *change, const QByteArrayList &params,
                                     const char *exists, const QByteArrayList &existsParams, QString *error)
{
    if (!connected(what, error))
        return ChangeResult::Failed;
    SeenCheck check;
    QString reason;
    const bool done = m_connection->transaction(
        [&](QString *why) {
            const PgConnection::Result changed = m_connection->exec(change, params, why);
            if (!changed)
                return false;
            // Exactly one changed row means the row still matched what was seen.
            if (changedRows(changed.get()) == 1)
                return true;
            // Nothing changed. exists tells whether the row is still there with other values or is
            // gone, and check.notWritten records that for the result.
            const PgConnection::Result there = m_connection->exec(exists, existsParams, why);
            return there && check.notWritten(rowCount(there.get()) > 0, why);
        },
        &reason);
    if (!done)
        failed(what, reason, error);
    return check.result(done);
}

// Matching on every seen column makes the edit conditional on the row being unchanged since it was
// read. The number is matched but never changed.
ChangeResult ServerStore::update(RegisterKind kind, const RegisterEntry &seen, const RegisterEntry &now,
                                 QString *error)
{
    return changeSeen(QStringLiteral("editing an entry of the register"),
                      "UPDATE pbxguide.register SET name = $6, grp = $7 "
                      "WHERE kind = $1 AND id = $2 AND number = $3 AND name = $4 AND grp = $5",
                      {kindParam(kind), number(seen.id), text(seen.number), text(seen.name), text(seen.group),
                       text(now.name), text(now.group)},
                      "SELECT 1 FROM pbxguide.register WHERE kind = $1 AND id = $2",
                      {kindParam(kind), number(seen.id)}, error);
}

// The row is deleted only if its id, number, name and group all still match what was seen.
ChangeResult ServerStore::remove(RegisterKind kind, const RegisterEntry &seen, QString *error)
{
    return changeSeen(
        QStringLiteral("deleting an entry of the register"),
        "DELETE FROM pbxguide.register WHERE kind = $1 AND id = $2 AND number = $3 AND name = $4 AND grp = "
        "$5",
        {kindParam(kind), number(seen.id), text(seen.number), text(seen.name), text(seen.group)},
        "SELECT 1 FROM pbxguide.register WHERE kind = $1 AND id = $2", {kindParam(kind), number(seen.id)},
        error);
}

// Phone book: the server shows and changes only the user's own rows ----------

bool ServerStore::entries(QList<PhoneBookEntry> *entries, QString *error)
{
    // Cleared first, so a failure leaves an empty list and not a stale one.
    entries->clear();
    if (!connected(QStringLiteral("reading the phone book"), error))
        return false;
    QString reason;
    const PgConnection::Result result = m_connection->exec(
        "SELECT id, name, phone1, phone2, address, email, remark FROM pbxguide.phone_book ORDER BY id", {},
        &reason);
    if (!result)
        return failed(QStringLiteral("reading the phone book"), reason, error);
    for (int row = 0; row < rowCount(result.get()); ++row)
        entries->append(phoneBookEntry(result.get(), row));
    return true;
}

bool ServerStore::names(QList<PhoneBookName> *names, QString *error)
{
    names->clear();
    if (!connected(QStringLiteral("reading the phone book"), error))
        return false;
    QString reason;
    const PgConnection::Result result =
        m_connection->exec("SELECT id, name FROM pbxguide.phone_book ORDER BY id", {}, &reason);
    if (!result)
        return failed(QStringLiteral("reading the phone book"), reason, error);
    // rowCount is read once for the reserve and again in the loop; the result does not change in
    // between.
    names->reserve(rowCount(result.get()));
    for (int row = 0; row < rowCount(result.get()); ++row)
        names->append({cellText(result.get(), row, 0).toLongLong(), cellText(result.get(), row, 1)});
    return true;
}

std::optional<PhoneBookEntry> ServerStore::entry(EntryId id, QString *error)
{
    if (!connected(QStringLiteral("reading a phone book entry"), error))
        return std::nullopt;
    QString reason;
    const PgConnection::Result result = m_connection->exec(
        "SELECT id, name, phone1, phone2, address, email, remark FROM pbxguide.phone_book WHERE id = $1",
        {number(id)}, &reason);
    if (!result) {
        failed(QStringLiteral("reading a phone book entry"), reason, error);
        return std::nullopt;
    }
    if (rowCount(result.get()) == 0) {
        setError(error, QStringLiteral("the entry is no longer in the phone book"));
        return std::nullopt;
    }
    return phoneBookEntry(result.get(), 0);
}

// No unique column can reject this row, so the id comes either from the row stored earlier under
// the key or from the insert.
bool ServerStore::add(const PhoneBookEntry &entry, EntryId *id, QString *error)
{
    if (!connected(QStringLiteral("adding to the phone book"), error))
        return false;
    const QUuid key = writeKey((WriteContent("phone book add") << entry).bytes());
    QString reason;
    // The entry this desk added already under the key, or the one added now.
    const PgConnection::Result result = m_connection->exec(
        "WITH earlier AS (SELECT id FROM pbxguide.phone_book WHERE write_key = $7::uuid), "
        "added AS (INSERT INTO pbxguide.phone_book (name, phone1, phone2, address, email, remark, write_key) "
        "SELECT $1::text, $2::text, $3::text, $4::text, $5::text, $6::text, $7::uuid "
        "WHERE NOT EXISTS (SELECT 1 FROM earlier) RETURNING id) "
        "SELECT id FROM earlier UNION ALL SELECT id FROM added",
        fieldParams(entry) << keyParam(key), &reason);
    // As in the register add, any answer clears the pending key and only an error keeps it.
    writeEnded(bool(result));
    if (!result)
        return failed(QStringLiteral("adding to the phone book"), reason, error);
    if (id)
        *id = cellText(result.get(), 0, 0).toLongLong();
    return true;
}

bool ServerStore::addAll(QList<PhoneBookEntry> *entries, QString *error)
{
    const QString what = QStringLiteral("importing into the phone book");
    if (!connected(what, error))
        return false;
    QString reason;
    WriteContent content("phone book import");
    for (const PhoneBookEntry &entry : std::as_const(*entries))
        content << entry;
    const QUuid key = writeKey(content.bytes());
    const bool written = m_connection->transaction(
        [&](QString *why) {
            bool earlier = false;
            if (!findEarlierBatch("pbxguide.phone_book", key, entries, &earlier, why))
                return false;
            if (earlier)
                return true;
            for (qsizetype i = 0; i < entries->size(); ++i) {
                PhoneBookEntry &entry = (*entries)[i];
                const PgConnection::Result result =
                    m_connection->exec("INSERT INTO pbxguide.phone_book (name, phone1, phone2, address, "
                                       "email, remark, write_key) "
                                       "VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING id",
                                       fieldParams(entry) << keyParam(rowKey(key, i)), why);
                if (!result)
                    return false;
                entry.id = cellText(result.get(), 0, 0).toLongLong();
            }
            return true;
        },
        &reason);
    writeEnded(written);
    if (!written) {
        // All ids go back to NoEntry: the loop gave each entry an id that the failed transaction
        // did not keep.
        for (PhoneBookEntry &entry : *entries)
            entry.id = NoEntry;
        return failed(what, reason, error);
    }
    return true;
}

// Parameters: $1 is the id, $2..$7 are the seen fields and $8..$13 the new ones, in fieldParams
// order.
ChangeResult ServerStore::update(const PhoneBookEntry &seen, const PhoneBookEntry &now, QString *error)
{
    QByteArrayList params{number(seen.id)};
    params << fieldParams(seen) << fieldParams(now);
    return changeSeen(
        QStringLiteral("editing a phone book entry"),
        "UPDATE pbxguide.phone_book SET name = $8, phone1 = $9, phone2 = $10, address = $11, email = $12, "
        "remark = $13 WHERE id = $1 AND name = $2 AND phone1 = $3 AND phone2 = $4 AND address = $5 "
        "AND email = $6 AND remark = $7",
        params, "SELECT 1 FROM pbxguide.phone_book WHERE id = $1", {number(seen.id)}, error);
}

// The row is deleted only if $1, the id, and $2..$7, the seen fields, all still match.
ChangeResult ServerStore::remove(const PhoneBookEntry &seen, QString *error)
{
    QByteArrayList params{number(seen.id)};
    params << fieldParams(seen);
    return changeSeen(
        QStringLiteral("deleting a phone book entry"),
        "DELETE FROM pbxguide.phone_book WHERE id = $1 AND name = $2 AND phone1 = $3 AND phone2 = $4 "
        "AND address = $5 AND email = $6 AND remark = $7",
        params, "SELECT 1 FROM pbxguide.phone_book WHERE id = $1", {number(seen.id)}, error);
}
