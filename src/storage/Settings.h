#pragma once

#include <QString>

// Where the program keeps its files, and the few settings an installation may
// change in an optional settings.ini beside the program.
namespace Settings {

inline constexpr auto DataFileName = "price.mdb";
inline constexpr auto SettingsFileName = "settings.ini";
inline constexpr auto DefaultDatabasePassword = "594706";

QString dataFilePath(const QString &programFolder);

// The password of the data file: [database] password in settings.ini, or the
// default. It is a secret: never log or show it.
QString databasePassword(const QString &programFolder);

// The site's name for printed guides: [site] name in settings.ini; empty when none.
QString siteName(const QString &programFolder);

} // namespace Settings
