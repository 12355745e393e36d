#pragma once

#include <QStringList>

namespace Cli {

// pbxguide-cli print --family NT|DT|T7600|SIMPLE (--topic TEXT | --branch TEXT
//     | --guide | --card) [--db PATH | --default-codes] --pdf FILE
//     a page, a branch, the family's whole guide or its quick-reference card
//     as a PDF, with the site's codes; needs a QGuiApplication (offscreen)
int print(QStringList args);

} // namespace Cli
