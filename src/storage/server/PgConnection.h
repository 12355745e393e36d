#pragma once

#include <QByteArrayList>
#include <QString>

#include <functional>
#include <memory>

struct pg_conn;
struct pg_result;
struct ServerSettings;

// One connection to the PostgreSQL server through libpq's C API. Every value
// goes to the server as a bound parameter, never inside the statement's text.
class PgConnection {
public:
    struct ResultDeleter {
        void operator()(pg_result *result) const;
    };
    using Result = std::unique_ptr<pg_result, ResultDeleter>;

    enum class Failure {
        None,
        Unreachable, // the server cannot be reached now; trying again may help
        Refused,     // the server refused this user (password, no such user): trying again will not help
    };

    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    // Connects with the settings' parameters; nothing, with the reason and
    // the kind of failure, when that fails.
    static std::unique_ptr<PgConnection> connect(const ServerSettings &settings, QString *error,
                                                 Failure *failure = nullptr);

    // Runs one statement with its parameters ($1, $2 ...; a null QByteArray is
    // SQL NULL). Nothing, with the reason, when it failed.
    Result exec(const char *sql, const QByteArrayList &params = {}, QString *error = nullptr);
    // The same for a statement whose rows do not matter.
    bool run(const char *sql, const QByteArrayList &params = {}, QString *error = nullptr);
    // Statements without parameters, several at once (the schema's).
    bool runScript(const QByteArray &sql, QString *error = nullptr);
    // Runs work between BEGIN and COMMIT; rolls back when work returns false.
    bool transaction(const std::function<bool(QString *)> &work, QString *error = nullptr);

    // The SQLSTATE of the last failed statement; empty when it did not reach the server.
    QString lastState() const { return m_lastState; }
    // True once the connection is gone (the server stopped, the network broke).
    bool broken() const;

    pg_conn *handle() const { return m_conn; }
    int socket() const;

private:
    explicit PgConnection(pg_conn *conn) : m_conn(conn) {}
    bool failed(pg_result *result, QString *error);

    pg_conn *m_conn;
    QString m_lastState;
};

// A text as a parameter: never SQL NULL, even for a null QString.
QByteArray pgText(const QString &value);
// The text of a cell; empty for NULL.
QString cellText(pg_result *result, int row, int column);
int rowCount(pg_result *result);
// The number of rows a statement changed.
int changedRows(pg_result *result);
