#pragma once

#include <QStringList>

namespace Cli {

// pbxguide-cli import register|lines|phonebook FILE [--encoding E]
//     [--separator S] [--visual keep|reverse] [--on-duplicate skip|replace|stop]
//     [--dry-run] [--rejects FILE] [--replace] [--db PATH]
//     a CSV file (or vCards, for the phone book) checked row by row and
//     stored in one transaction; 1 when rows were rejected
int importEntries(QStringList args);

// pbxguide-cli export register|lines|phonebook
//     --format csv|csv-1255|vcard|yealink|grandstream|cisco|snom
//     [--with-lines] [--out FILE] [--replace] [--db PATH]
//     the register (sorted by number) or the phone book (by name), to a file
//     or standard output; a directory of the extensions may take the lines too
int exportEntries(QStringList args);

} // namespace Cli
