#include "app/cli/Web.h"

#include "app/cli/Common.h"
#include "domain/Logging.h"
#include "domain/web/Site.h"
#include "storage/DataFile.h"

#include <QCoreApplication>
#include <QDir>

namespace Cli {

int web(QStringList args)
{
    const bool defaults = takeFlag(&args, QStringLiteral("--default-codes"));
    const bool withRegister = takeFlag(&args, QStringLiteral("--with-register"));
    QString db;
    QString out;
    if (!takeOption(&args, QStringLiteral("--db"), &db) || !takeOption(&args, QStringLiteral("--out"), &out)
        || out.isEmpty() || !args.isEmpty() || (defaults && !db.isEmpty()))
        return BadArguments;
    // Before any work: a folder of other files is never replaced by a site.
    if (!Web::replaceable(out)) {
        say(QStringLiteral("התיקייה אינה ריקה ואינה אתר שהתוכנה כתבה; בחרו תיקייה ריקה או חדשה: ") + out);
        return BadInput;
    }

    Web::SiteOptions options;
    if (!guideCodes(defaults, db, &options.codes))
        return BadInput;
    if (withRegister) {
        const QString path = dataFilePath(db);
        QString error;
        const std::unique_ptr<DataFile> file = DataFile::openExisting(path, &error);
        if (!file || !file->registers().entries(RegisterKind::Extensions, &options.extensions, &error))
            return cannotOpen(path, error);
        options.withRegister = true;
    }
    // The manual lies beside the program, where the guide window opens it.
    options.manualPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help.pdf"));

    QString error;
    if (!Web::writeSite(out, Web::buildSite(options), &error))
        return cannotWrite(out, error);
    return Success;
}

} // namespace Cli
