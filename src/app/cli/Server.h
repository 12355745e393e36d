#pragma once

#include <QStringList>

namespace Cli {

// server init|import FILE [--settings FILE]: makes or upgrades the
// tables on the site's server, or copies a data file into it.
int server(QStringList args);

} // namespace Cli
