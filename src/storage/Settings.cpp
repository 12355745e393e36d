#include "storage/Settings.h"

#include <QDir>
#include <QSettings>

namespace Settings {

QString dataFilePath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QString::fromLatin1(DataFileName));
}

QString databasePassword(const QString &programFolder)
{
    const QSettings ini(QDir(programFolder).filePath(QString::fromLatin1(SettingsFileName)),
                        QSettings::IniFormat);
    return ini.value(QStringLiteral("database/password"), QString::fromLatin1(DefaultDatabasePassword))
        .toString();
}

QString siteName(const QString &programFolder)
{
    const QSettings ini(QDir(programFolder).filePath(QString::fromLatin1(SettingsFileName)),
                        QSettings::IniFormat);
    return ini.value(QStringLiteral("site/name")).toString().trimmed();
}

} // namespace Settings
