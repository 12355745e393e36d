/*
 * Finds the data file and the settings file for a program folder and reads single values from an
 * INI-style settings file. dataFilePath takes a configured [database] path first, then the shipped
 * file when the folder or file is writable, else a copy under the user's generic data location.
 * readValue goes through readText, which limits the size and checks the encoding, and then
 * valueIn, which scans the lines. databasePassword and siteName are small readers on top of
 * readValue, each with its own fallback.
 */
#include "storage/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringConverter>

#include <unistd.h>

namespace Settings {

namespace {

// Every reader takes an optional error pointer; a null one simply drops the message.
void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

// A settings file is small; one that is not is not a settings file.
constexpr qint64 MaximumSize = 1 << 20;

} // namespace

QString shippedDataFilePath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QString::fromLatin1(DataFileName));
}

QString dataFilePath(const QString &programFolder, bool programFolderWritable)
{
    QString configured;
    // Only a Found, non-empty value counts, so an unreadable settings file falls back like a
    // missing one; a relative path is resolved against the program folder, and an absolute one is
    // kept.
    if (readValue(settingsFilePath(programFolder), QStringLiteral("database"), QStringLiteral("path"),
                  &configured)
            == ReadResult::Found
        && !configured.isEmpty())
        return QDir(programFolder).absoluteFilePath(configured);
    const QString shipped = shippedDataFilePath(programFolder);
    if (programFolderWritable)
        return shipped;
    // The program's data folder by its own name, whichever front end asks.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("pbxguide/") + QString::fromLatin1(DataFileName));
}

QString dataFilePath(const QString &programFolder)
{
    const QString shipped = shippedDataFilePath(programFolder);
    // Writable means the folder (the file can be made there) or the existing file passes
    // access(W_OK); when the file is missing, only the folder check can pass.
    const bool writable = ::access(QFile::encodeName(programFolder).constData(), W_OK) == 0
                          || ::access(QFile::encodeName(shipped).constData(), W_OK) == 0;
    return dataFilePath(programFolder, writable);
}

QString settingsFilePath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QString::fromLatin1(SettingsFileName));
}

ReadResult readValue(const QString &file, const QString &section, const QString &key, QString *value,
                     QString *error)
{
    // Cleared first, so a Missing or Unreadable result never leaves an earlier value behind.
    value->clear();
    QString text;
    const ReadResult read = readText(file, &text, error);
    if (read != ReadResult::Found)
        return read;
    return valueIn(text, section, key, value) ? ReadResult::Found : ReadResult::Missing;
}

ReadResult readText(const QString &file, QString *text, QString *error)
{
    text->clear();
    QFile in(file);
    // A link to nothing is a settings file that cannot be read, not a missing one.
    if (!in.exists() && !QFileInfo(file).isSymLink())
        return ReadResult::Missing;
    if (!in.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot read %1: %2").arg(file, in.errorString()));
        return ReadResult::Unreadable;
    }
    // Reading one byte past the limit tells a file of exactly 1 MiB (1048576 bytes, accepted) from
    // a longer one (1048577 bytes read, rejected).
    QByteArray bytes = in.read(MaximumSize + 1);
    if (bytes.size() > MaximumSize || in.error() != QFileDevice::NoError) {
        setError(error, QStringLiteral("cannot read %1").arg(file));
        return ReadResult::Unreadable;
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.contains('\0')) {
        setError(error, QStringLiteral("%1 is not UTF-8 text (UTF-16?); save it as UTF-8").arg(file));
        return ReadResult::Unreadable;
    }
    QStringDecoder decode(QStringDecoder::Utf8);
    *text = decode(bytes);
    // Decoding errors clear the text, so a caller never gets half a file.
    if (decode.hasError()) {
        text->clear();
        setError(error, QStringLiteral("%1 is not UTF-8 text; save it as UTF-8").arg(file));
        return ReadResult::Unreadable;
    }
    return ReadResult::Found;
}

bool valueIn(QStringView text, const QString &section, const QString &key, QString *value)
{
    value->clear();
    // The mark is stripped again for text handed in directly rather than through readText.
    if (text.startsWith(QChar(0xFEFF)))
        text = text.sliced(1);
    bool inSection = false;
    bool found = false;
    for (QStringView line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#'))
            continue;
        // Any header switches inSection, so a later section ends the wanted one; a line like "[x"
        // without ']' falls through and is read as a key line.
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            inSection =
                trimmed.sliced(1, trimmed.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        // The loop never breaks, so a repeated key overwrites and the last one wins; e.g. path = "
        // a b  " trims to the quoted text, and the quotes come off, leaving "  a b  ".
        const qsizetype equals = line.indexOf(u'=');
        if (!inSection || equals < 0 || line.first(equals).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QStringView written = line.sliced(equals + 1).trimmed();
        // The size check keeps a lone '"' as the value instead of slicing it to nothing.
        if (written.size() >= 2 && written.startsWith(u'"') && written.endsWith(u'"'))
            written = written.sliced(1, written.size() - 2);
        *value = written.toString();
        found = true;
    }
    return found;
}

bool databasePassword(const QString &programFolder, QString *password, QString *error)
{
    const QString file = settingsFilePath(programFolder);
    // Missing covers both an absent file and an absent key, and either one gets the default.
    switch (readValue(file, QStringLiteral("database"), QStringLiteral("password"), password, error)) {
    case ReadResult::Missing:
        *password = QString::fromLatin1(DefaultDatabasePassword);
        return true;
    case ReadResult::Unreadable:
        password->clear();
        return false;
    case ReadResult::Found:
        break;
    }
    // A key written with no value is an error, not the default.
    if (password->isEmpty()) {
        setError(error,
                 QStringLiteral("the password in %1 is empty: give the data file's password, or remove "
                                "the line to use the default")
                     .arg(file));
        return false;
    }
    return true;
}

QString databasePassword(const QString &programFolder)
{
    QString password;
    // The reason is dropped; a failure becomes an empty string.
    return databasePassword(programFolder, &password) ? password : QString();
}

QString siteName(const QString &programFolder)
{
    QString name;
    // The result is ignored because readValue clears name on any failure; trimming here also
    // removes spaces a quoted value kept.
    readValue(settingsFilePath(programFolder), QStringLiteral("site"), QStringLiteral("name"), &name);
    return name.trimmed();
}

} // namespace Settings
