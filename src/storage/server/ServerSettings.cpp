#include "storage/server/ServerSettings.h"

#include "storage/Settings.h"

#include <QDir>
#include <QFile>

namespace {

// The keys a desk may set; anything else in the section is ignored, so a typo
// cannot reach libpq as an option of its own.
const QStringList Keys = {QStringLiteral("connection"), QStringLiteral("host"),
                          QStringLiteral("port"),       QStringLiteral("dbname"),
                          QStringLiteral("user"),       QStringLiteral("sslmode"),
                          QStringLiteral("password"),   QStringLiteral("connect_timeout")};

} // namespace

ServerSettings ServerSettings::inFolder(const QString &programFolder)
{
    return fromFile(Settings::settingsFilePath(programFolder));
}

ServerSettings ServerSettings::fromFile(const QString &file, QString *error)
{
    QString text;
    if (Settings::readText(file, &text, error) != Settings::ReadResult::Found)
        return {};
    return fromText(text);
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
        if (key == u"user" || key == u"host" || key == u"port" || key == u"dbname")
            parts << key + u'=' + value;
    }
    return parts.join(u' ');
}
