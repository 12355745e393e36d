/*
 * Runs the guide verb: gathers the feature codes with guideCodes, from a data file or the
 * defaults, and writes the whole guide as JSON through writeOut.
 */
#include "app/cli/Guide.h"

#include "app/cli/Common.h"
#include "domain/guide/GuideJson.h"

namespace Cli {

int guide(QStringList args)
{
    const bool json = takeFlag(&args, QStringLiteral("--json"));
    const bool defaults = takeFlag(&args, QStringLiteral("--default-codes"));
    QString db;
    // --json is required, no other arguments may remain, and --default-codes cannot be combined
    // with --db.
    if (!takeOption(&args, QStringLiteral("--db"), &db) || !json || !args.isEmpty()
        || (defaults && !db.isEmpty()))
        return BadArguments;

    FeatureCodeList codes;
    if (!guideCodes(defaults, db, &codes))
        return BadInput;
    return writeOut(guideJson(codes)) ? Success : BadInput;
}

} // namespace Cli
