#pragma once

#include <QString>
#include <QStringView>

#include <array>

class Database;

// The site's feature access codes: slot k is the code of one exchange feature
// and row k of table codes.
inline constexpr int FeatureCodeCount = 36;
using FeatureCodeList = std::array<QString, FeatureCodeCount>;

struct FeatureCodeSlot {
    QStringView name;        // what the code editor shows beside the box
    QStringView defaultCode; // used when the data file cannot be read
};

const std::array<FeatureCodeSlot, FeatureCodeCount> &featureCodeSlots();
FeatureCodeList defaultFeatureCodes();

// The codes as start-up reads them: exactly the first 36 rows of table codes.
// Fails when the table is missing or has fewer rows.
bool readFeatureCodes(Database &db, FeatureCodeList *codes, QString *error = nullptr);

// The codes as the editor shows them: the stored rows, and the default of every
// slot the table has no row for.
FeatureCodeList loadFeatureCodesForEditor(Database &db);

// Writes the 36 codes to the first 36 rows in one transaction, adding the rows
// the table lacks; rows after the 36th are left as they are. All or nothing.
bool saveFeatureCodes(Database &db, const FeatureCodeList &codes, QString *error = nullptr);
