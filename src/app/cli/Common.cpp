#include "app/cli/Common.h"

#include "domain/Logging.h"
#include "domain/SafeFile.h"
#include "storage/DataFile.h"
#include "storage/OpenStore.h"
#include "storage/Settings.h"
#include "storage/server/ServerSettings.h"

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
    return args->removeAll(name) > 0;
}

bool takeOption(QStringList *args, const QString &name, QString *value)
{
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
    if (!dataOnServer(dbOption)) {
        const QString path = dataFilePath(dbOption);
        QString error;
        QString message;
        if (DataFile::codesForGuide(path, codes, &error, &message))
            return true;
        cannotOpen(path, error, message);
        return false;
    }
    const std::unique_ptr<DataStore> store = openData(dbOption);
    if (!store)
        return false;
    if (!store->codes().readCodes(codes))
        *codes = store->codes().codesForEditor();
    return true;
}

bool dataOnServer(const QString &dbOption)
{
    return dbOption.isEmpty()
           && ServerSettings::inFolder(QCoreApplication::applicationDirPath()).configured();
}

std::unique_ptr<DataStore> openData(const QString &dbOption, Change change, QString *where)
{
    const bool server = dataOnServer(dbOption);
    const QString path = server ? QStringLiteral("השרת") : dataFilePath(dbOption);
    if (where)
        *where = path;
    QString error;
    QString message;
    std::unique_ptr<DataStore> store =
        server ? openDataStore(QCoreApplication::applicationDirPath(), &error, &message)
               : std::unique_ptr<DataStore>(DataFile::openExisting(path, &error, &message));
    if (store && server && !store->unreachable().isEmpty()) {
        qCWarning(lcApp).noquote() << "cannot reach the server:" << store->unreachable();
        say(QStringLiteral("לא ניתן להתחבר לשרת: ") + store->unreachable());
        return nullptr;
    }
    if (!store) {
        cannotOpen(path, error, message);
        return nullptr;
    }
    const StoreRights rights = store->rights();
    if ((change == Change::Codes && !rights.codes) || (change == Change::Registers && !rights.registers)) {
        say(change == Change::Codes ? QStringLiteral("השרת אינו מתיר למשתמש הזה לשנות את טבלת הקודים")
                                    : QStringLiteral("השרת אינו מתיר למשתמש הזה לשנות את המאגר"));
        return nullptr;
    }
    return store;
}

bool saveFile(const QString &path, const QByteArray &bytes, bool replace, const QString &dbOption)
{
    if (isDataFile(path, dbOption))
        return false;
    QString reason;
    bool exists = false;
    if (SafeFile::write(path, bytes, replace ? SafeFile::Existing::Replace : SafeFile::Existing::Keep,
                        &reason, &exists))
        return true;
    if (exists) {
        say(QStringLiteral("הקובץ קיים; להחלפתו יש להוסיף ‎--replace: ") + path);
        return false;
    }
    qCWarning(lcApp).noquote() << "cannot write" << path << ":" << reason;
    say(QStringLiteral("לא ניתן לכתוב את הקובץ: ") + path + QStringLiteral(" (") + reason + u')');
    return false;
}

bool writeOut(const QByteArray &bytes)
{
    QFile out;
    return out.open(stdout, QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.flush();
}

} // namespace Cli
