#pragma once

#include <QString>
#include <QTemporaryDir>

struct ServerSettings;

// A PostgreSQL server of the test's own: its data folder and its socket in a
// temporary folder, listening on no network address. initdb and postgres
// refuse to run as root, so as root they run as the unprivileged "nobody".
// The superuser and every user made by addUser log in with a password.
class PostgresSandbox {
public:
    PostgresSandbox();
    ~PostgresSandbox();
    PostgresSandbox(const PostgresSandbox &) = delete;
    PostgresSandbox &operator=(const PostgresSandbox &) = delete;

    // Empty when the server runs; otherwise why it does not.
    QString failure() const { return m_failure; }

    bool stop();
    bool start();

    // The folder holding the server's socket (libpq's host).
    QString socketFolder() const { return m_dir.filePath(QStringLiteral("socket")); }
    static constexpr auto Database = "pbx";
    static constexpr auto Superuser = "pbxroot";

    // The [server] section for user, with its password (or another given).
    QString settingsIni(const QString &user, const QString &password = {}) const;
    ServerSettings settings(const QString &user, const QString &password = {}) const;
    // Makes a login user with password "pw-<user>", granted role (a role name, or empty).
    bool addUser(const QString &user, const char *role);
    // Runs SQL as the superuser; the first column of the first row, or a null string on failure.
    QString sql(const QString &statement);

private:
    bool run(const QString &program, const QStringList &arguments, bool asServerUser = true);

    QTemporaryDir m_dir{QStringLiteral("/tmp/pbx-pg-XXXXXX")};
    QString m_failure;
    bool m_running = false;
};
