#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// The identity a store gives an entry: it stays with the entry while it is
// stored, whatever else is added or removed. -1: not stored yet.
using EntryId = qint64;
inline constexpr EntryId NoEntry = -1;

// The register: extensions (RegisterList 0) and outside lines (RegisterList 1).
enum class RegisterKind { Extensions = 0, Lines = 1 };

struct RegisterEntry {
    EntryId id = NoEntry;
    QString number;
    QString name;
    QString group; // the department

    bool operator==(const RegisterEntry &) const = default;
};

namespace RegisterRules {

inline constexpr int NumberLimit = 8;
inline constexpr int NameLimit = 30;
inline constexpr int GroupLimit = 30;

// What a new entry's department starts as.
QString defaultGroup(RegisterKind kind);

// True unless ch is one of the digits 0 to 9.
bool IsNotDigit(QChar ch);

// The first thing wrong with an entry, in the order the user is told of them.
// An edit keeps its number, so only the name and the department are checked.
enum class Problem { None, NoNumber, NoName, NoGroup, NotDigits };
Problem checkNew(const RegisterEntry &entry);
Problem checkEdit(const RegisterEntry &entry);
// What the user is told of a problem (empty for None); the dialogs and the import say the same.
QString problemMessage(Problem problem);

// Two entries of one register may not share a number; numbers are compared
// as they are written, so "07" and "7" are different numbers.
bool sameNumber(const QString &a, const QString &b);

} // namespace RegisterRules

struct PhoneBookEntry {
    static constexpr int FieldCount = 6;
    enum Field { Name, Phone1, Phone2, Address, Email, Remark };

    EntryId id = NoEntry;
    std::array<QString, FieldCount> fields;

    const QString &name() const { return fields[Name]; }
    bool operator==(const PhoneBookEntry &) const = default;
};

namespace PhoneBookRules {

inline constexpr int LineLimit = 40;    // name, phones, address, e-mail
inline constexpr int RemarkLimit = 140; // the remark, which may break lines

// An entry without a name is not kept.
bool canSave(const PhoneBookEntry &entry);

// Alphabetical by name, ignoring letter case; equal names keep their order.
void sortByName(QList<PhoneBookEntry> *entries);

} // namespace PhoneBookRules

// The first of count texts, in order, that starts with prefix (letter case
// counts), or -1; textAt(i) gives text i. Searching by name in the register and
// the phone book moves to it.
template <typename TextAt> qsizetype firstStartingWith(qsizetype count, TextAt textAt, const QString &prefix)
{
    for (qsizetype i = 0; i < count; ++i) {
        if (textAt(i).startsWith(prefix, Qt::CaseSensitive))
            return i;
    }
    return -1;
}

inline qsizetype firstStartingWith(const QStringList &texts, const QString &prefix)
{
    return firstStartingWith(
        texts.size(), [&](qsizetype i) { return texts.at(i); }, prefix);
}
