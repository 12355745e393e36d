/*
 * Reads the [server] section of settings files into ServerSettings. fromText keeps only the listed
 * keys that have a value. fromFile adds a warning when a file holding a password is open to group
 * or others. inFolder lays the user's own file over the program folder's, key by key, and logs
 * every warning of both.
 */
#include "storage/server/ServerSettings.h"

#include "storage/Settings.h"

#include "domain/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace {

// The keys a desk may set; anything else in the section is ignored, so a typo
// cannot reach libpq as an option of its own.
const QStringList Keys = {QStringLiteral("connection"), QStringLiteral("host"),
                          QStringLiteral("port"),       QStringLiteral("dbname"),
                          QStringLiteral("user"),       QStringLiteral("sslmode"),
                          QStringLiteral("password"),   QStringLiteral("connect_timeout")};

} // namespace

QString ServerSettings::userFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("pbxguide/") + QString::fromLatin1(Settings::SettingsFileName));
}

ServerSettings ServerSettings::inFolder(const QString &programFolder)
{
    // The user's value replaces the folder's in place and keeps its position; a key the folder
    // lacks is appended. Folder host, dbname with user's dbname, user gives host, the user's
    // dbname, user.
    ServerSettings settings = fromFile(Settings::settingsFilePath(programFolder));
    const ServerSettings own = fromFile(userFile());
    for (const auto &[key, value] : own.parameters) {
        const auto at = std::find_if(settings.parameters.begin(), settings.parameters.end(),
                                     [&](const auto &parameter) { return parameter.first == key; });
        if (at != settings.parameters.end())
            at->second = value;
        else
            settings.parameters.append({key, value});
    }
    settings.warnings << own.warnings;
    // The warnings name only files and modes, never the password itself.
    for (const QString &warning : std::as_const(settings.warnings))
        qCWarning(lcStorage).noquote() << warning;
    return settings;
}

ServerSettings ServerSettings::fromFile(const QString &file, QString *error)
{
    QString text;
    // A missing or unreadable file gives empty settings; only a file found is parsed.
    if (Settings::readText(file, &text, error) != Settings::ReadResult::Found)
        return {};
    ServerSettings settings = fromText(text);
    // libpq's rule for its password file: nobody but the owner may read it.
    const bool password = std::any_of(settings.parameters.cbegin(), settings.parameters.cend(),
                                      [](const auto &parameter) { return parameter.first == u"password"; });
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    // Any group or other read or write bit counts: mode 0644 warns, 0600 does not.
    if (password && (QFileInfo(file).permissions() & others)) {
        QString warning =
            QStringLiteral("%1 holds the server's password and others may read it: chmod 600 it")
                .arg(QDir::toNativeSeparators(file));
        // The advice to move the password is added only when the file is not already the user's
        // own.
        if (QFileInfo(file) != QFileInfo(userFile()))
            warning += QStringLiteral(", or keep each user's password in their own %1")
                           .arg(QDir::toNativeSeparators(userFile()));
        settings.warnings << warning;
    }
    return settings;
}

ServerSettings ServerSettings::fromIni(const QByteArray &text)
{
    return fromText(QString::fromUtf8(text));
}

ServerSettings ServerSettings::fromText(const QString &text)
{
    // Read by the same rules as every other setting: a password may hold
    // ';', '#' or quotes.
    ServerSettings settings;
    // Parameters come out in the order of Keys, whatever the file's order. Empty values are
    // skipped, so an empty key in the user's file cannot blank the folder's value in inFolder.
    for (const QString &key : Keys) {
        QString value;
        if (Settings::valueIn(text, QStringLiteral("server"), key, &value) && !value.isEmpty())
            settings.parameters.append({key, value});
    }
    return settings;
}

QString ServerSettings::describe() const
{
    QStringList parts;
    for (const auto &[key, value] : parameters) {
        // Only these four keys are shown, so neither the password nor a "connection" string, which
        // may hold one, reaches a message.
        if (key == u"user" || key == u"host" || key == u"port" || key == u"dbname")
            parts << key + u'=' + value;
    }
    return parts.join(u' ');
}
