#pragma once

#include <QStringList>

namespace Cli {

// pbxguide-cli print register|lines --pdf FILE [--db PATH]
//     the register's printout, as the register window prints it (sorted by
//     number), to a PDF; needs a QGuiApplication (offscreen). On a terminal
//     it shows how far a long print has come.
int printRegister(QStringList args);

// True when args (after "print") ask for the register's printout.
bool wantsRegisterPrint(const QStringList &args);

} // namespace Cli
