#pragma once

#include "domain/FeatureCodes.h"

#include <QString>
#include <QStringList>

class PgConnection;

// The site's tables on the server, their version, and the two roles' rights.
namespace ServerSchema {

// The version this program reads and writes.
inline constexpr int Version = 3;

// The roles an office grants its users: staff read the codes and the register
// and keep their own phone book; administrators also change codes and register.
inline constexpr auto StaffRole = "pbxguide_staff";
inline constexpr auto AdminRole = "pbxguide_admin";

// The version the server's tables have; 0 when they were never made. False,
// with the reason, when it cannot be read.
bool storedVersion(PgConnection &connection, int *version, QString *error = nullptr);

// Makes the tables, or brings older ones up to upTo (the program's version
// unless a test asks for less), in one transaction. Refuses tables newer than
// the program. *from gets the version found.
bool init(PgConnection &connection, int *from, QString *error = nullptr, int upTo = Version);

// The cluster's other databases where the two roles hold rights (a second
// office on the same cluster shares the roles and so their members).
QStringList rolesElsewhere(PgConnection &connection);

// The log's reason for refusing tables of a newer program.
QString newerReason(int version);

// Writes all 36 codes (inside the caller's transaction).
bool writeCodes(PgConnection &connection, const FeatureCodeList &codes, QString *error = nullptr);

} // namespace ServerSchema
