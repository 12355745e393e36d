#pragma once

#include "storage/Stores.h"
#include "storage/server/ServerSettings.h"

// What an administrator does on the server from the command line.
namespace ServerAdmin {

// Makes the server's tables, or upgrades older ones to the program's version.
// from: the version found (0: none); false, with the reason, when the server
// cannot be reached or its tables are newer than the program. message: the
// user's words, where there is more to say (tables of a newer program).
// sharedWith: the cluster's other databases where the program's roles hold
// rights too. The roles are the cluster's, not the database's: their members
// reach every office's tables on it.
bool init(const ServerSettings &settings, int *from, QString *error = nullptr, QString *message = nullptr,
          QStringList *sharedWith = nullptr);

struct CodeChange {
    int slot = 0;
    QString stored; // on the server
    QString file;   // in the data file
};

struct ImportCounts {
    int codes = 0;                 // slots written
    QList<CodeChange> codeChanges; // the slots where the file differs from the server
    int registerAdded = 0;         // entries the server did not hold yet
    int phoneBookAdded = 0;        // entries of the user's phone book the server did not hold yet
    bool registerAllowed =
        true; // false: the user may not change codes and register, so only the phone book came
};

// Copies a data file's register and phone book into the server in one
// transaction: the phone book as the connecting user's own. What the server
// holds already (an entry with the same number; a phone book entry with the
// same fields) is not added again, so a second run adds nothing. The codes
// are every desk's: they are written only when withCodes; either way
// codeChanges says where the file's differ.
bool importStore(const ServerSettings &settings, DataStore &file, bool withCodes, ImportCounts *counts,
                 QString *error = nullptr, QString *message = nullptr);

} // namespace ServerAdmin
