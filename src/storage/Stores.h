#pragma once

#include "domain/Entries.h"
#include "domain/FeatureCodes.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// What the program keeps: the codes, the register and the phone book. A store
// hands out entries with their identity and edits and deletes by it, so no
// caller holds a position or a cursor. Every call that can fail returns false
// (or nothing) and, when error is given, the reason; the reason is for the log,
// the user is told in the program's own words.

// What became of a change the user asked for. A change names what the user saw
// when choosing it; it is written only while the store still holds exactly
// that, so an edit never goes over another program's change and a delete never
// takes an entry the user did not see.
enum class ChangeResult {
    Done,
    Changed, // still there, but no longer what the user saw: nothing written
    Gone,    // no longer there: nothing written
    Failed,  // not written for another reason
};

class CodeStore {
public:
    virtual ~CodeStore() = default;

    // The codes as start-up reads them: exactly the first 36 stored. Fails when
    // fewer are stored.
    virtual bool readCodes(FeatureCodeList *codes, QString *error = nullptr) = 0;
    // The codes as the editor shows them: the stored ones, and the default of
    // every slot that has none.
    virtual FeatureCodeList codesForEditor() = 0;
    // All 36 at once, or none; only while the stored codes are still seen
    // (as codesForEditor() gave them).
    virtual ChangeResult saveCodes(const FeatureCodeList &seen, const FeatureCodeList &codes,
                                   QString *error = nullptr) = 0;
};

class RegisterStore {
public:
    virtual ~RegisterStore() = default;

    // In stored order.
    bool entries(RegisterKind kind, QList<RegisterEntry> *entries, QString *error = nullptr)
    {
        entries->clear();
        const bool read = forEachEntry(
            kind, [entries](RegisterEntry &entry) { entries->append(std::move(entry)); }, error);
        if (!read)
            entries->clear();
        return read;
    }
    // The same, one entry at a time, without keeping them: a long register
    // goes straight into its window.
    virtual bool forEachEntry(RegisterKind kind, const std::function<void(RegisterEntry &)> &each,
                              QString *error = nullptr) = 0;
    // The entry as stored now; nothing when it is no longer there.
    virtual std::optional<RegisterEntry> entry(RegisterKind kind, EntryId id, QString *error = nullptr) = 0;

    enum class AddResult { Added, Duplicate, Failed };
    // Adds the entry unless its register holds its number already; the check
    // and the write are one step, so no other program can come in between.
    virtual AddResult add(RegisterKind kind, const RegisterEntry &entry, EntryId *id = nullptr,
                          QString *error = nullptr) = 0;
    // Writes now's name and department over the entry seen (by seen.id); the
    // number stays.
    virtual ChangeResult update(RegisterKind kind, const RegisterEntry &seen, const RegisterEntry &now,
                                QString *error = nullptr) = 0;
    virtual ChangeResult remove(RegisterKind kind, const RegisterEntry &seen, QString *error = nullptr) = 0;
};

class PhoneBookStore {
public:
    virtual ~PhoneBookStore() = default;

    // In stored order.
    virtual bool entries(QList<PhoneBookEntry> *entries, QString *error = nullptr) = 0;
    virtual std::optional<PhoneBookEntry> entry(EntryId id, QString *error = nullptr) = 0;
    virtual bool add(const PhoneBookEntry &entry, EntryId *id = nullptr, QString *error = nullptr) = 0;
    // Writes every field of now over the entry seen (by seen.id).
    virtual ChangeResult update(const PhoneBookEntry &seen, const PhoneBookEntry &now,
                                QString *error = nullptr) = 0;
    virtual ChangeResult remove(const PhoneBookEntry &seen, QString *error = nullptr) = 0;
};

// One place the program's data is kept, with its three stores.
class DataStore {
public:
    virtual ~DataStore() = default;

    virtual CodeStore &codes() = 0;
    virtual RegisterStore &registers() = 0;
    virtual PhoneBookStore &phoneBook() = 0;
};
