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
    QFile file(QDir(programFolder).filePath(QString::fromLatin1(Settings::SettingsFileName)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromIni(file.readAll());
}

ServerSettings ServerSettings::fromIni(const QByteArray &text)
{
    // Values are taken as written (a password may hold ';', '#' or quotes);
    // only the spaces around key and value go.
    ServerSettings settings;
    bool inSection = false;
    QString all = QString::fromUtf8(text);
    if (all.startsWith(QChar(0xFEFF)))
        all.remove(0, 1);
    for (QString line : all.split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            inSection = line.mid(1, line.size() - 2).trimmed().compare(u"server", Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inSection || equals < 1)
            continue;
        const QString key = line.left(equals).trimmed().toLower();
        const QString value = line.mid(equals + 1).trimmed();
        if (Keys.contains(key) && !value.isEmpty())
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
