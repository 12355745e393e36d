#pragma once

#include "domain/FeatureCodes.h"

class Database;

// The codes as start-up reads them: exactly the first 36 rows of table codes.
// Fails when the table is missing or has fewer rows.
bool readFeatureCodes(Database &db, FeatureCodeList *codes, QString *error = nullptr);

// The codes as the editor shows them: the stored rows, and the default of every
// slot the table has no row for.
FeatureCodeList loadFeatureCodesForEditor(Database &db);

// Writes the 36 codes to the first 36 rows, adding the rows the table lacks;
// rows after the 36th are left as they are. Inside the caller's transaction.
bool writeFeatureCodes(Database &db, const FeatureCodeList &codes, QString *error = nullptr);
// The same in a transaction of its own: all or nothing.
bool saveFeatureCodes(Database &db, const FeatureCodeList &codes, QString *error = nullptr);
