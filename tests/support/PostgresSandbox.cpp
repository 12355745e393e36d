/*
 * Starts a private PostgreSQL server for one test and runs SQL on it as the superuser. The
 * constructor goes step by step: it writes the superuser's password file, gives the temporary
 * folder to the server user when running as root, runs initdb, starts the server, then makes the
 * test's database. Any step that fails records why in m_failure and ends the constructor, so
 * failure() holds the first error. run() launches every outside program, and start() and stop()
 * keep m_running so that the destructor stops only a server that runs. sql() logs in through the
 * program's own PgConnection with the same settings a test gets from settings().
 */
#include "support/PostgresSandbox.h"

#include "storage/server/PgConnection.h"
#include "storage/server/ServerSettings.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <libpq-fe.h>

#include <unistd.h>

namespace {

const QString Bin = QStringLiteral("/usr/lib/postgresql/15/bin/");
// The account the server programs run as when the tests run as root; the constructor hands the
// whole temporary folder to it.
const QString ServerUser = QStringLiteral("nobody");

// Every user's password follows one pattern, so settingsIni can give it without storing it: user
// "clerk" gets "pw-clerk".
QString password(const QString &user)
{
    return QStringLiteral("pw-") + user;
}

} // namespace

PostgresSandbox::PostgresSandbox()
{
    if (!m_dir.isValid()) {
        m_failure = QStringLiteral("no temporary folder");
        return;
    }
    // Made before the chown below, so the server user owns the socket folder as well.
    QDir(m_dir.path()).mkpath(QStringLiteral("socket"));
    QFile pwfile(m_dir.filePath(QStringLiteral("pwfile")));
    // initdb reads the superuser's password from this file; write returns -1 when it fails.
    if (!pwfile.open(QIODevice::WriteOnly)
        || pwfile.write(password(QString::fromLatin1(Superuser)).toUtf8()) < 0) {
        m_failure = QStringLiteral("cannot write the password file");
        return;
    }
    // Closed so the password is on disk before initdb reads it.
    pwfile.close();
    // chown itself must run as root, hence false; without it, initdb run as the server user could
    // not write the data folder or read the password file.
    if (geteuid() == 0
        && !run(QStringLiteral("chown"), {QStringLiteral("-R"), ServerUser, m_dir.path()}, false))
        return;
    // With scram-sha-256 every login, the superuser's included, needs its password.
    if (!run(Bin + QStringLiteral("initdb"),
             {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-U"),
              QString::fromLatin1(Superuser), QStringLiteral("--pwfile=") + pwfile.fileName(),
              QStringLiteral("--auth=scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
              QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")}))
        return;
    if (!start())
        return;
    // sql() gives a null string on failure and an empty one when the statement succeeds but
    // returns no row, as CREATE DATABASE does.
    if (sql(QStringLiteral("CREATE DATABASE %1").arg(QString::fromLatin1(Database))).isNull())
        m_failure = QStringLiteral("cannot make the database");
}

PostgresSandbox::~PostgresSandbox()
{
    // stop() does nothing when the server never started.
    stop();
}

bool PostgresSandbox::run(const QString &program, const QStringList &arguments, bool asServerUser)
{
    QProcess process;
    // runuser is used only as root; otherwise the program runs as the current user.
    if (asServerUser && geteuid() == 0)
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), ServerUser, QStringLiteral("--"), program}
                          + arguments);
    else
        process.start(program, arguments);
    // A timeout, a crash or a non-zero exit code all count as failure, and the message joins the
    // program's errors, its output and Qt's error text.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        m_failure =
            QStringLiteral("%1 %2 failed: %3%4%5")
                .arg(program, arguments.join(u' '), QString::fromLocal8Bit(process.readAllStandardError()),
                     QString::fromLocal8Bit(process.readAllStandardOutput()), process.errorString());
        return false;
    }
    return true;
}

bool PostgresSandbox::start()
{
    // -w waits until the server accepts connections; -k puts its socket in socketFolder(), and the
    // empty listen_addresses leaves it with no TCP port.
    m_running = run(Bin + QStringLiteral("pg_ctl"),
                    {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-w"),
                     QStringLiteral("-l"), m_dir.filePath(QStringLiteral("server.log")), QStringLiteral("-o"),
                     QStringLiteral("-k %1 -c listen_addresses='' -c fsync=off").arg(socketFolder()),
                     QStringLiteral("start")});
    return m_running;
}

bool PostgresSandbox::stop()
{
    if (!m_running)
        return true;
    // When pg_ctl fails, m_running stays true, so the destructor tries to stop the server again.
    m_running = !run(Bin + QStringLiteral("pg_ctl"),
                     {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-w"),
                      QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("stop")});
    return !m_running;
}

QString PostgresSandbox::settingsIni(const QString &user, const QString &given) const
{
    // An empty given password means the user's pattern password; a given one lets a test log in
    // with a wrong password.
    return QStringLiteral("[server]\nhost=%1\ndbname=%2\nuser=%3\npassword=%4\n")
        .arg(socketFolder(), QString::fromLatin1(Database), user, given.isEmpty() ? password(user) : given);
}

ServerSettings PostgresSandbox::settings(const QString &user, const QString &given) const
{
    return ServerSettings::fromIni(settingsIni(user, given).toUtf8());
}

bool PostgresSandbox::addUser(const QString &user, const char *role)
{
    // Names and passwords are the test's own, made of letters and digits.
    QString statement = QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(user, password(user));
    // A null role adds no IN ROLE clause.
    if (role)
        statement += QStringLiteral(" IN ROLE %1").arg(QString::fromLatin1(role));
    return !sql(statement).isNull();
}

QString PostgresSandbox::sql(const QString &statement)
{
    ServerSettings admin = settings(QString::fromLatin1(Superuser));
    // CREATE DATABASE runs before the test's database exists.
    for (auto &[key, value] : admin.parameters) {
        if (key == u"dbname" && statement.startsWith(u"CREATE DATABASE"))
            value = QStringLiteral("postgres");
    }
    QString error;
    const std::unique_ptr<PgConnection> connection = PgConnection::connect(admin, &error);
    if (!connection) {
        // Returns a null string, unlike the empty string of a statement that succeeds without
        // rows.
        qWarning().noquote() << "sandbox:" << error;
        return {};
    }
    const PgConnection::Result result = connection->exec(statement.toUtf8().constData(), {}, &error);
    if (!result) {
        qWarning().noquote() << "sandbox:" << statement << error;
        return {};
    }
    // Statements such as CREATE ROLE return no row or column, so they give an empty string that is
    // not null.
    return rowCount(result.get()) > 0 && PQnfields(result.get()) > 0 ? cellText(result.get(), 0, 0)
                                                                     : QStringLiteral("");
}
