// pbxguide-cli: the guide and the data file from the command line, without
// windows. Messages go to standard error; the exit status is 0 on success, 1
// when the work was done with findings, 2 for bad arguments or input that
// cannot be read.
//
//   pbxguide-cli guide --json [--default-codes | --db PATH]
//       the whole guide as JSON, with the codes of the program's own data file,
//       of another one, or the default codes

#include "domain/Logging.h"
#include "domain/guide/GuideJson.h"
#include "storage/DataFile.h"
#include "storage/Settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace {

constexpr int Success = 0;
constexpr int BadInput = 2;

const QString CannotOpenDataFile = QStringLiteral("לא ניתן לפתוח את קובץ הנתונים");

int usage()
{
    QTextStream(stderr) << QStringLiteral("שימוש: pbxguide-cli guide --json [--default-codes | --db PATH]\n");
    return BadInput;
}

// Takes "--name VALUE" out of args; false when the name is there without a value.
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

int guide(QStringList args)
{
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    const bool defaults = args.removeAll(QStringLiteral("--default-codes")) > 0;
    QString dbPath;
    if (!takeOption(&args, QStringLiteral("--db"), &dbPath) || !json || !args.isEmpty()
        || (defaults && !dbPath.isEmpty()))
        return usage();

    FeatureCodeList codes = defaultFeatureCodes();
    if (!defaults) {
        if (dbPath.isEmpty())
            dbPath = Settings::dataFilePath(QCoreApplication::applicationDirPath());
        QString error;
        if (!DataFile::codesForGuide(dbPath, &codes, &error)) {
            qCWarning(lcApp).noquote() << "cannot read the codes of" << dbPath << ":" << error;
            QTextStream(stderr) << CannotOpenDataFile << ": " << dbPath << "\n";
            return BadInput;
        }
    }
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write(guideJson(codes)) < 0)
        return BadInput;
    return Success;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pbxguide-cli"));
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString verb = args.takeFirst();
    if (verb == QStringLiteral("guide"))
        return guide(args);
    return usage();
}
