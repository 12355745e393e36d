/*
 * Holds the rules behind register and phone book entries. checkNew and checkEdit return the first
 * Problem found, in a fixed order. problemMessage turns that Problem into the text the user sees.
 * sortByName orders phone book entries. Both checks share the name-and-department step, so they
 * report those two problems in the same order.
 */
#include "domain/Entries.h"

#include <algorithm>

namespace RegisterRules {

QString defaultGroup(RegisterKind kind)
{
    return kind == RegisterKind::Lines ? QStringLiteral("קו בזק") : QStringLiteral("כללי");
}

bool IsNotDigit(QChar ch)
{
    // 48 and 57 are the code points of the ASCII digits 0 and 9, so digits of other scripts count
    // as not digits.
    return ch.unicode() < 48 || ch.unicode() > 57;
}

namespace {

Problem checkNameAndGroup(const RegisterEntry &entry)
{
    if (entry.name.isEmpty())
        return Problem::NoName;
    if (entry.group.isEmpty())
        return Problem::NoGroup;
    return Problem::None;
}

} // namespace

Problem checkNew(const RegisterEntry &entry)
{
    if (entry.number.isEmpty())
        return Problem::NoNumber;
    if (const Problem problem = checkNameAndGroup(entry); problem != Problem::None)
        return problem;
    // The digits are checked only after the name and department pass: an entry with number "12a"
    // and no name reports NoName, not NotDigits.
    if (std::any_of(entry.number.begin(), entry.number.end(), IsNotDigit))
        return Problem::NotDigits;
    return Problem::None;
}

QString problemMessage(Problem problem)
{
    switch (problem) {
    case Problem::None:
        return {};
    case Problem::NoNumber:
        return QStringLiteral("לא נרשם ערך");
    case Problem::NoName:
        return QStringLiteral("יש למלא שם");
    case Problem::NoGroup:
        return QStringLiteral("חסר שם מחלקה");
    case Problem::NotDigits:
        return QStringLiteral("יש לכתוב ספרות בלבד");
    }
    // Reached only for a value outside the named enumerators.
    return {};
}

Problem checkEdit(const RegisterEntry &entry)
{
    return checkNameAndGroup(entry);
}

bool sameNumber(const QString &a, const QString &b)
{
    return a == b;
}

} // namespace RegisterRules

namespace PhoneBookRules {

bool canSave(const PhoneBookEntry &entry)
{
    return !entry.name().isEmpty();
}

void sortByName(QList<PhoneBookEntry> *entries)
{
    std::stable_sort(entries->begin(), entries->end(), [](const PhoneBookEntry &a, const PhoneBookEntry &b) {
        return QString::compare(a.name(), b.name(), Qt::CaseInsensitive) < 0;
    });
}

} // namespace PhoneBookRules
