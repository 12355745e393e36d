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

    // An import's writes in one transaction: each entry without an identity
    // is added, each with one gets the name and department given; afterwards
    // the register holds every one of them, or is as it was. Fails, writing
    // nothing, when a new entry's number is stored already (or twice in the
    // list) or an entry to rewrite is gone. Added entries get their identity.
    virtual bool writeAll(RegisterKind kind, QList<RegisterEntry> *entries, QString *error = nullptr) = 0;
    // The same for writes too many to hold at once: next fills each batch
    // (an empty one ends them) or answers false to cancel. One transaction
    // over them all, rolled back on a failure or a cancel (false, and no
    // reason for a cancel). The new entries' numbers are distinct (an
    // import's plan makes them so); each is checked against what is stored.
    // next gets the batch before back as written, new entries with their
    // identity, and clears it. A store that cannot stream collects the
    // batches and writes them at once.
    virtual bool writeBatches(RegisterKind kind, const std::function<bool(QList<RegisterEntry> *batch)> &next,
                              QString *error = nullptr)
    {
        QList<RegisterEntry> all, batch;
        while (next(&batch)) {
            if (batch.isEmpty())
                return writeAll(kind, &all, error);
            all += batch;
        }
        if (error)
            error->clear();
        return false;
    }
};

// A phone book entry as a list of names shows it.
struct PhoneBookName {
    EntryId id = NoEntry;
    QString name;
};

class PhoneBookStore {
public:
    virtual ~PhoneBookStore() = default;

    // In stored order.
    virtual bool entries(QList<PhoneBookEntry> *entries, QString *error = nullptr) = 0;
    // Every entry's identity and name, in stored order, without its other
    // fields: what a list of names needs. A store that cannot read less
    // reads the entries.
    virtual bool names(QList<PhoneBookName> *names, QString *error = nullptr)
    {
        names->clear();
        QList<PhoneBookEntry> all;
        if (!entries(&all, error))
            return false;
        names->reserve(all.size());
        for (PhoneBookEntry &entry : all)
            names->append({entry.id, std::move(entry.fields[PhoneBookEntry::Name])});
        return true;
    }
    virtual std::optional<PhoneBookEntry> entry(EntryId id, QString *error = nullptr) = 0;
    virtual bool add(const PhoneBookEntry &entry, EntryId *id = nullptr, QString *error = nullptr) = 0;
    // Writes every field of now over the entry seen (by seen.id).
    virtual ChangeResult update(const PhoneBookEntry &seen, const PhoneBookEntry &now,
                                QString *error = nullptr) = 0;
    virtual ChangeResult remove(const PhoneBookEntry &seen, QString *error = nullptr) = 0;
    // Adds every entry in one transaction, or none; each gets its identity.
    virtual bool addAll(QList<PhoneBookEntry> *entries, QString *error = nullptr) = 0;
    // addAll for entries too many to hold at once, as RegisterStore::writeBatches.
    virtual bool addBatches(const std::function<bool(QList<PhoneBookEntry> *batch)> &next,
                            QString *error = nullptr)
    {
        QList<PhoneBookEntry> all, batch;
        while (next(&batch)) {
            if (batch.isEmpty())
                return addAll(&all, error);
            all += batch;
        }
        if (error)
            error->clear();
        return false;
    }
};

// What a user may change where the data is kept; the phone book is always
// the user's own.
struct StoreRights {
    bool codes = true;     // save the codes
    bool registers = true; // add, edit and delete register entries
};

// What changed in a store without this program changing it (bits).
namespace StoreChange {
inline constexpr int Codes = 1;
inline constexpr int Register = 2;
inline constexpr int Connection = 4; // lost or back: what can be reached, and the rights
} // namespace StoreChange

// One place the program's data is kept, with its three stores.
class DataStore {
public:
    virtual ~DataStore() = default;

    virtual CodeStore &codes() = 0;
    virtual RegisterStore &registers() = 0;
    virtual PhoneBookStore &phoneBook() = 0;

    // A number that moves whenever another program has written the data since
    // the last call; what this program writes through the store leaves it as
    // it is. A store that cannot tell keeps it at 0.
    virtual quint64 othersChanges() { return 0; }
    // A store others share (a server) may let this user change less; the
    // local file lets them change everything.
    virtual StoreRights rights() { return {}; }
    // Empty while the data can be reached; otherwise why it cannot. An open
    // file can always be reached.
    virtual QString unreachable() { return {}; }
    // Called from the event loop when others changed the codes or the
    // register, or when the connection was lost or came back (StoreChange
    // bits). The local file never calls it.
    // By value: the overrides keep it. NOLINTNEXTLINE(performance-unnecessary-value-param)
    virtual void setChangeListener(std::function<void(int changes)> listener) { (void)listener; }
};
