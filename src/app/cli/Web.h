#pragma once

#include <QStringList>

namespace Cli {

// pbxguide-cli web --out DIR [--db PATH | --default-codes] [--with-register]
//     the guide as a static web site in DIR, with the codes of the data file
//     (or the default codes) and, when asked, the register of extensions
int web(QStringList args);

} // namespace Cli
