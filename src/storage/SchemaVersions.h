#pragma once

#include <QString>

#include <functional>

// The data file and the server's tables each carry a version. A program
// brings older ones up with numbered steps (step n takes version n to n + 1),
// all in one transaction with the new version, and refuses newer ones: it
// does not know their rules, and a write could break them.
namespace SchemaVersions {

// The user's words for data newer than the program.
inline const QString NewerFileMessage =
    QStringLiteral("קובץ הנתונים נוצר בגרסה חדשה יותר של התוכנה. יש להתקין את הגרסה החדשה של התוכנה");
inline const QString NewerServerMessage =
    QStringLiteral("טבלאות השרת נוצרו בגרסה חדשה יותר של התוכנה. יש להתקין את הגרסה החדשה של התוכנה");

// The log's reason for refusing them.
inline QString newerReason(const QString &what, int stored, int program)
{
    return QStringLiteral("%1 are version %2, newer than this program's %3")
        .arg(what)
        .arg(stored)
        .arg(program);
}

// Runs the steps from version from up to version to (inside the caller's
// transaction); false, with the reason, at the first that fails.
inline bool runSteps(int from, int to, const std::function<bool(int step, QString *why)> &step, QString *why)
{
    for (int n = from; n < to; ++n) {
        if (!step(n, why))
            return false;
    }
    return true;
}

} // namespace SchemaVersions
