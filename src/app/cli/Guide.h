#pragma once

#include <QStringList>

namespace Cli {

// pbxguide-cli guide --json [--default-codes | --db PATH]
//     the whole guide as JSON, with the codes of the program's own data file,
//     of another one, or the default codes
int guide(QStringList args);

} // namespace Cli
