#include "storage/server/PgConnection.h"

#include "storage/server/ServerSettings.h"

#include <libpq-fe.h>

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <poll.h>

void PgConnection::ResultDeleter::operator()(pg_result *result) const
{
    PQclear(result);
}

PgConnection::~PgConnection()
{
    PQfinish(m_conn);
}

namespace {

constexpr int DefaultConnectTimeout = 5;

void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

QString libpqMessage(const char *text)
{
    return QString::fromUtf8(text).trimmed();
}

int connectTimeoutSeconds(const ServerSettings &settings)
{
    for (const auto &[key, value] : settings.parameters) {
        bool ok = false;
        const int seconds = value.trimmed().toInt(&ok);
        if (key == u"connect_timeout" && ok)
            return seconds > 0 ? std::max(seconds, 2) : 0;
    }
    return DefaultConnectTimeout;
}

// Drives an asynchronous connection to its end, or to the timeout (0: none).
void finishConnecting(PGconn *conn, int timeoutSeconds)
{
    QDeadlineTimer deadline = timeoutSeconds > 0 ? QDeadlineTimer(std::chrono::seconds(timeoutSeconds))
                                                 : QDeadlineTimer(QDeadlineTimer::Forever);
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    while (polling != PGRES_POLLING_OK && polling != PGRES_POLLING_FAILED) {
        pollfd watched{PQsocket(conn), short(polling == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        if (watched.fd < 0)
            break;
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return;
        const int ready = ::poll(&watched, 1, left < 0 ? -1 : int(std::min<qint64>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            return;
        if (ready > 0)
            polling = PQconnectPoll(conn);
    }
}

// libpq's message without the SQLSTATEs and locations the verbose form adds;
// states gets the SQLSTATEs.
QString withoutStates(const QString &message, QStringList *states)
{
    // "<severity>:  <SQLSTATE>: <message>"; the severity is in the server's
    // language.
    static const QRegularExpression stateAfterSeverity(QStringLiteral("([^\\s:]+):  ([0-9A-Z]{5}): "));
    // "LOCATION:  <function>, <file>:<line>", the label in the client's language.
    static const QRegularExpression location(QStringLiteral("\\n?[^\\n]*:  [^\\n]*, [^\\n]*:\\d+(?=\\n|$)"));
    QString plain = message;
    for (auto match = stateAfterSeverity.globalMatch(message); match.hasNext();)
        states->append(match.next().captured(2));
    plain.replace(stateAfterSeverity, QStringLiteral("\\1:  "));
    plain.remove(location);
    return plain.trimmed();
}

} // namespace

std::unique_ptr<PgConnection> PgConnection::connect(const ServerSettings &settings, QString *error,
                                                    Failure *failure)
{
    // Keywords and values go to libpq as they are: nothing is pasted into a
    // connection string. A whole connection string ("connection") comes first,
    // as libpq's expanded dbname, so the parts after it override it.
    std::vector<QByteArray> keys;
    std::vector<QByteArray> values;
    bool timeout = false;
    bool whole = false;
    for (const auto &[key, value] : settings.parameters) {
        if (key == u"connection") {
            keys.insert(keys.begin(), QByteArrayLiteral("dbname"));
            values.insert(values.begin(), value.toUtf8());
            whole = true;
            continue;
        }
        keys.push_back(key.toUtf8());
        values.push_back(value.toUtf8());
        timeout = timeout || key == u"connect_timeout";
    }
    // A desk must not hang on a server that does not answer.
    if (!timeout) {
        keys.push_back(QByteArrayLiteral("connect_timeout"));
        values.push_back(QByteArray::number(DefaultConnectTimeout));
    }
    keys.push_back(QByteArrayLiteral("client_encoding"));
    values.push_back(QByteArrayLiteral("UTF8"));
    keys.push_back(QByteArrayLiteral("application_name"));
    values.push_back(QByteArrayLiteral("pbxguide"));
    std::vector<const char *> keyPointers;
    std::vector<const char *> valuePointers;
    for (size_t i = 0; i < keys.size(); ++i) {
        keyPointers.push_back(keys[i].constData());
        valuePointers.push_back(values[i].constData());
    }
    keyPointers.push_back(nullptr);
    valuePointers.push_back(nullptr);
    PGconn *conn = PQconnectStartParams(keyPointers.data(), valuePointers.data(), whole ? 1 : 0);
    if (!conn) {
        setError(error, QStringLiteral("out of memory"));
        if (failure)
            *failure = Failure::Unreachable;
        return nullptr;
    }
    // The server's answer names its SQLSTATE, which tells a refused login
    // from a server that is full, starting or restoring.
    PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
    finishConnecting(conn, connectTimeoutSeconds(settings));
    if (PQstatus(conn) != CONNECTION_OK) {
        QStringList states;
        QString reason = withoutStates(libpqMessage(PQerrorMessage(conn)), &states);
        setError(error, reason.isEmpty() ? QStringLiteral("timeout expired") : reason);
        // Only an authorization failure (class 28), or a password that is
        // needed and missing, is final: asking again will not help. A full
        // server, one starting up or a network fault passes.
        const bool refused = std::any_of(states.cbegin(), states.cend(),
                                         [](const QString &state) { return state.startsWith(u"28"); })
                             || (states.isEmpty() && PQconnectionNeedsPassword(conn));
        if (failure)
            *failure = refused ? Failure::Refused : Failure::Unreachable;
        PQfinish(conn);
        return nullptr;
    }
    // Later failures carry their SQLSTATE in the result; the message stays short.
    PQsetErrorVerbosity(conn, PQERRORS_DEFAULT);
    // The server's notices (a table dropped in cascade, a grant already
    // there) are not for a desk's standard error.
    PQsetNoticeProcessor(
        conn, [](void *, const char *) {}, nullptr);
    if (failure)
        *failure = Failure::None;
    return std::unique_ptr<PgConnection>(new PgConnection(conn));
}

bool PgConnection::failed(pg_result *result, QString *error)
{
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        m_lastState.clear();
        return false;
    }
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    m_lastState = state ? QString::fromLatin1(state) : QString();
    setError(error, libpqMessage(result ? PQresultErrorMessage(result) : PQerrorMessage(m_conn)));
    if (error && error->isEmpty())
        *error = libpqMessage(PQerrorMessage(m_conn));
    return true;
}

PgConnection::Result PgConnection::exec(const char *sql, const QByteArrayList &params, QString *error)
{
    std::vector<const char *> values;
    values.reserve(params.size());
    for (const QByteArray &param : params)
        values.push_back(param.isNull() ? nullptr : param.constData());
    Result result(PQexecParams(m_conn, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
    if (failed(result.get(), error))
        return nullptr;
    return result;
}

bool PgConnection::run(const char *sql, const QByteArrayList &params, QString *error)
{
    return exec(sql, params, error) != nullptr;
}

bool PgConnection::runScript(const QByteArray &sql, QString *error)
{
    const Result result(PQexec(m_conn, sql.constData()));
    return !failed(result.get(), error);
}

bool PgConnection::transaction(const std::function<bool(QString *)> &work, QString *error)
{
    if (!run("BEGIN", {}, error))
        return false;
    QString reason;
    if (work(&reason) && run("COMMIT", {}, &reason))
        return true;
    const QString state = m_lastState;
    if (!broken())
        run("ROLLBACK");
    m_lastState = state;
    setError(error, reason);
    return false;
}

bool PgConnection::broken() const
{
    return PQstatus(m_conn) == CONNECTION_BAD;
}

int PgConnection::socket() const
{
    return PQsocket(m_conn);
}

QByteArray pgText(const QString &value)
{
    QByteArray bytes = value.toUtf8();
    if (bytes.isNull())
        bytes = QByteArray("");
    return bytes;
}

QString cellText(pg_result *result, int row, int column)
{
    return QString::fromUtf8(PQgetvalue(result, row, column), PQgetlength(result, row, column));
}

int rowCount(pg_result *result)
{
    return PQntuples(result);
}

int changedRows(pg_result *result)
{
    return QByteArray(PQcmdTuples(result)).toInt();
}
