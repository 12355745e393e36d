/*
 * Helpers that every command-line verb uses: flags and options taken out of the argument list in
 * place, the choice of data file, and the messages and exit statuses for files that cannot be
 * opened or written, with the reason going to the log and a Hebrew message to standard error.
 */
#include "app/cli/Common.h"

#include "domain/Logging.h"
#include "storage/DataFile.h"
#include "storage/Settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace Cli {

void say(const QString &message)
{
    QTextStream(stderr) << message << '\n';
}

bool takeFlag(QStringList *args, const QString &name)
{
    // Every copy of the flag is removed, so "--dry-run --dry-run" counts once.
    return args->removeAll(name) > 0;
}

bool takeOption(QStringList *args, const QString &name, QString *value)
{
    // Only the first occurrence is taken: "--db a --db b" gives a and leaves "--db b" in args.
    const qsizetype at = args->indexOf(name);
    if (at < 0)
        return true;
    if (at + 1 >= args->size())
        return false;
    *value = args->takeAt(at + 1);
    args->removeAt(at);
    return true;
}

QString dataFilePath(const QString &dbOption)
{
    return dbOption.isEmpty() ? Settings::dataFilePath(QCoreApplication::applicationDirPath()) : dbOption;
}

int cannotOpen(const QString &path, const QString &reason, const QString &message)
{
    qCWarning(lcApp).noquote() << "cannot open" << path << ":" << reason;
    say(QStringLiteral("לא ניתן לפתוח את קובץ הנתונים: ") + path);
    if (!message.isEmpty())
        say(message);
    return BadInput;
}

bool isDataFile(const QString &target, const QString &dbOption)
{
    const QFileInfo file(target);
    // A target that does not exist yet cannot be the data file; comparing canonical paths also
    // catches the same file reached through a link or a relative path.
    if (!file.exists() || file.canonicalFilePath() != QFileInfo(dataFilePath(dbOption)).canonicalFilePath())
        return false;
    say(QStringLiteral("לא ניתן לכתוב את הקובץ על קובץ הנתונים: ") + target);
    return true;
}

int cannotWrite(const QString &path, const QString &reason)
{
    qCWarning(lcApp).noquote() << "cannot write" << path << ":" << reason;
    say(QStringLiteral("לא ניתן לכתוב את הקובץ: ") + path);
    return BadInput;
}

bool guideCodes(bool defaults, const QString &dbOption, FeatureCodeList *codes)
{
    *codes = defaultFeatureCodes();
    if (defaults)
        return true;
    const QString path = dataFilePath(dbOption);
    QString error;
    QString message;
    if (DataFile::codesForGuide(path, codes, &error, &message))
        return true;
    cannotOpen(path, error, message);
    return false;
}

bool writeOut(const QByteArray &bytes)
{
    QFile out;
    return out.open(stdout, QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.flush();
}

} // namespace Cli
