#include "storage/server/PgConnection.h"

#include "storage/server/ServerSettings.h"

#include <libpq-fe.h>

#include <vector>

void PgConnection::ResultDeleter::operator()(pg_result *result) const
{
    PQclear(result);
}

PgConnection::~PgConnection()
{
    PQfinish(m_conn);
}

namespace {

void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

QString libpqMessage(const char *text)
{
    return QString::fromUtf8(text).trimmed();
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
        values.push_back(QByteArrayLiteral("5"));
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
    PGconn *conn = PQconnectdbParams(keyPointers.data(), valuePointers.data(), whole ? 1 : 0);
    if (!conn) {
        setError(error, QStringLiteral("out of memory"));
        if (failure)
            *failure = Failure::Unreachable;
        return nullptr;
    }
    if (PQstatus(conn) != CONNECTION_OK) {
        setError(error, libpqMessage(PQerrorMessage(conn)));
        // A password that was given and refused, or one that is needed and
        // missing: asking again with the same settings will not help.
        const bool refused = PQconnectionUsedPassword(conn) || PQconnectionNeedsPassword(conn);
        if (failure)
            *failure = refused ? Failure::Refused : Failure::Unreachable;
        PQfinish(conn);
        return nullptr;
    }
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
