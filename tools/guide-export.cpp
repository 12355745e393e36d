// Writes the whole guide as the program shows it, as one JSON document: for
// each family button its tree, and every page and panel its tree reaches,
// rendered with the feature codes of a data file or with the defaults. It
// takes the guide through the same navigator as the guide window, and
// pbxguide-cli guide --json writes the same document.

#include "domain/guide/GuideJson.h"
#include "storage/DataFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    QTextStream err(stderr);
    const auto usage = [&err] {
        err << "usage: guide-export --json (--db PATH | --default-codes)\n";
        return 2;
    };

    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    const bool defaults = args.removeAll(QStringLiteral("--default-codes")) > 0;
    QString dbPath;
    const qsizetype db = args.indexOf(QStringLiteral("--db"));
    if (db >= 0) {
        if (db + 1 >= args.size())
            return usage();
        dbPath = args.takeAt(db + 1);
        args.removeAt(db);
    }
    if (!json || !args.isEmpty() || defaults == !dbPath.isEmpty())
        return usage();

    FeatureCodeList codes = defaultFeatureCodes();
    if (!dbPath.isEmpty()) {
        QString error;
        if (!DataFile::codesForGuide(dbPath, &codes, &error)) {
            err << "guide-export: cannot read the codes of " << dbPath << ": " << error << "\n";
            return 1;
        }
    }

    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    out.write(guideJson(codes));
    return 0;
}
