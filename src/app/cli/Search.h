#pragma once

#include <QStringList>

namespace Cli {

// pbxguide-cli search [--family NT|DT|T7600|SIMPLE] [--json] [--db PATH] TEXT
//     the guide topics, register entries and phone book entries that TEXT
//     finds, grouped, best first; exit status 1 when nothing is found
int search(QStringList args);

} // namespace Cli
