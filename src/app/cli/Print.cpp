/*
 * Runs the print verb. Register and lines requests go to printRegister. Any other request needs a
 * family, exactly one scope and a PDF path. The codes are gathered as guideCodes gives them, the
 * paper document for that scope is built, the site name is stamped on it, and it is written as a
 * PDF.
 */
#include "app/cli/Print.h"

#include "app/cli/Common.h"
#include "app/cli/PrintRegister.h"
#include "domain/Logging.h"
#include "domain/paper/PaperPainter.h"
#include "storage/Settings.h"

#include <QCoreApplication>

namespace Cli {

int print(QStringList args)
{
    // This check reads the untouched first argument, so it must run before any flag or option is
    // taken out of args.
    if (wantsRegisterPrint(args))
        return printRegister(args);
    const bool defaults = takeFlag(&args, QStringLiteral("--default-codes"));
    const bool wholeGuide = takeFlag(&args, QStringLiteral("--guide"));
    const bool card = takeFlag(&args, QStringLiteral("--card"));
    QString familyName, topic, branch, db, pdf;
    if (!takeOption(&args, QStringLiteral("--family"), &familyName)
        || !takeOption(&args, QStringLiteral("--topic"), &topic)
        || !takeOption(&args, QStringLiteral("--branch"), &branch)
        || !takeOption(&args, QStringLiteral("--db"), &db)
        || !takeOption(&args, QStringLiteral("--pdf"), &pdf) || !args.isEmpty() || familyName.isEmpty()
        || pdf.isEmpty() || (defaults && !db.isEmpty()))
        return BadArguments;
    // A topic or branch counts as given when its string is not null. For example, --card together
    // with --topic sums to 2 and is refused.
    const int scopes = int(wholeGuide) + int(card) + int(!topic.isNull()) + int(!branch.isNull());
    if (scopes != 1)
        return BadArguments;

    const Family *family = Paper::familyByName(familyName);
    if (!family) {
        say(QStringLiteral("משפחה לא מוכרת: ") + familyName + QStringLiteral(" (NT, DT, T7600, SIMPLE)"));
        return BadInput;
    }
    // A PDF path that isDataFile matches against the data file is refused before any work is done.
    if (isDataFile(pdf, db))
        return BadInput;
    FeatureCodeList codes;
    if (!guideCodes(defaults, db, &codes))
        return BadInput;
    const Paper::Scope scope = wholeGuide       ? Paper::Scope::Guide
                               : card           ? Paper::Scope::Card
                               : topic.isNull() ? Paper::Scope::Branch
                                                : Paper::Scope::Topic;
    QString error;
    std::optional<Paper::Document> document =
        Paper::buildDocument(*family, scope, topic.isNull() ? branch : topic, codes, &error);
    if (!document) {
        say(error);
        return BadInput;
    }
    document->siteName = Settings::siteName(QCoreApplication::applicationDirPath());
    if (!Paper::writePdf(*document, pdf, &error))
        return cannotWrite(pdf, error);
    return Success;
}

} // namespace Cli
