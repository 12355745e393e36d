#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Where the site's shared data lies: the [server] section of settings.ini.
// Without it the program keeps its data in the local file.
struct ServerSettings {
    // libpq's connection keywords with their values, in the order written:
    // "connection" (a whole libpq connection string) and host, port, dbname,
    // user, sslmode, password. The password is a secret: never log or show it.
    QList<QPair<QString, QString>> parameters;

    // What the user should hear of the files read (a password others may read).
    QStringList warnings;

    bool configured() const { return !parameters.isEmpty(); }

    // The [server] section for this user: the user's own settings file
    // (userFile(): ~/.config/pbxguide/settings.ini) over the settings.ini in
    // programFolder, key by key, so the office names the server once and each
    // user their own login. Empty when neither has one.
    static ServerSettings inFolder(const QString &programFolder);
    static QString userFile();
    // The [server] section of a settings file; empty, with the reason, when it
    // cannot be read.
    static ServerSettings fromFile(const QString &file, QString *error = nullptr);
    // The [server] section of a settings file's text.
    static ServerSettings fromIni(const QByteArray &text);
    static ServerSettings fromText(const QString &text);

    // A short name of the server for messages and the cache: user, host, port
    // and database, never the password.
    QString describe() const;
};
