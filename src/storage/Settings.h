#pragma once

#include <QString>

// Where the program keeps its files, and the few settings an installation may
// change in an optional settings.ini beside the program.
namespace Settings {

inline constexpr auto DataFileName = "price.mdb";
inline constexpr auto SettingsFileName = "settings.ini";
inline constexpr auto DefaultDatabasePassword = "594706";

// The data file a program folder's program works on: [database] path in
// settings.ini when given (relative to the program folder); else price.mdb in
// the program folder when the user may write there (the folder or the file);
// else price.mdb in the user's own data folder, which the store makes from
// the program folder's file (the shipped template) on first use. An installed
// program never needs its own folder writable.
QString dataFilePath(const QString &programFolder);
// The same, with the program folder's writability given.
QString dataFilePath(const QString &programFolder, bool programFolderWritable);
// price.mdb in the program folder: the data file itself, or the template a
// user's own data file is made from.
QString shippedDataFilePath(const QString &programFolder);
QString settingsFilePath(const QString &programFolder);

// One value of a settings file, read as written. Section and key names match
// without case; the value is the rest of the line after the first '=', without
// the blanks around it, and nothing in it is special (';', '#', ',', quotes,
// backslashes all belong to it), except that one pair of double quotes around
// the whole value is taken off, so "  x  " keeps its spaces. Lines starting
// with ';' or '#' are comments. The file is UTF-8, with or without a byte
// order mark; when a key appears twice, the last one counts.
enum class ReadResult {
    Found,
    Missing,    // the file or the key is not there
    Unreadable, // the file is there but cannot be read as UTF-8 text: error says why
};
ReadResult readValue(const QString &file, const QString &section, const QString &key, QString *value,
                     QString *error = nullptr);
// The whole text of a settings file, checked as readValue checks it.
ReadResult readText(const QString &file, QString *text, QString *error = nullptr);
// One value of a settings file's text, by readValue's rules.
bool valueIn(QStringView text, const QString &section, const QString &key, QString *value);

// The password of the data file: [database] password in settings.ini, or the
// default when the file or the key is missing. Fails, with the reason, when the
// file cannot be read or the password is empty. It is a secret: never log or
// show it.
bool databasePassword(const QString &programFolder, QString *password, QString *error = nullptr);
// The same, for callers that report no reason: empty when it fails, which no
// data file opens with.
QString databasePassword(const QString &programFolder);

// The site's name for printed guides: [site] name in settings.ini; empty when none.
QString siteName(const QString &programFolder);

} // namespace Settings
