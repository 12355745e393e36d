#pragma once

#include <QStringList>

namespace Cli {

// pbxguide-cli codes check|export FILE|import FILE [--dry-run]|reset [--db PATH]
//     check: each mark of the code table on its own line (exit 1 when any);
//     export: the code table to a JSON file; import: a JSON file's codes,
//     checked and listed (old -> new) before all 36 are written at once;
//     reset: the factory codes, written the same way
int codes(QStringList args);

} // namespace Cli
