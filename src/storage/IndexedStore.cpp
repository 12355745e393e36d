/*
 * Wraps a DataStore so that the search index follows every register and phone book write. Reads
 * and the store's other services pass straight to the inner store. After a write that succeeded,
 * or was refused because of another program's change, follow rereads the entry from the inner
 * store. It then puts the stored version into the index, or removes the entry when it is no longer
 * there. Batch writes collect their ids and tell the index only after the whole write has
 * succeeded.
 */
#include "storage/IndexedStore.h"

bool loadSearchEntries(DataStore &store, Search::SearchIndex *index, QString *error)
{
    QList<RegisterEntry> extensions;
    QList<RegisterEntry> lines;
    QList<PhoneBookEntry> book;
    if (!store.registers().entries(RegisterKind::Extensions, &extensions, error)
        || !store.registers().entries(RegisterKind::Lines, &lines, error)
        || !store.phoneBook().entries(&book, error))
        return false;
    index->setEntries(extensions, lines, book);
    return true;
}

IndexedStore::IndexedStore(std::unique_ptr<DataStore> inner, Search::SearchIndex *index)
    : m_inner(std::move(inner)), m_index(index)
{
}

// The index takes an entry as it is stored now (an edit keeps the stored number).
void IndexedStore::follow(RegisterKind kind, EntryId id)
{
    // While the index holds no entries there is nothing to keep current, so the stored entry is
    // not even read.
    if (!m_index->hasEntries())
        return;
    // Rereading means the index gets the stored row rather than the caller's copy; no row found
    // removes the entry from the index.
    if (const std::optional<RegisterEntry> stored = m_inner->registers().entry(kind, id))
        m_index->putRegister(kind, *stored);
    else
        m_index->removeRegister(kind, id);
}

void IndexedStore::follow(EntryId id)
{
    if (!m_index->hasEntries())
        return;
    if (const std::optional<PhoneBookEntry> stored = m_inner->phoneBook().entry(id))
        m_index->putPhoneBook(*stored);
    else
        m_index->removePhoneBook(id);
}

bool IndexedStore::forEachEntry(RegisterKind kind, const std::function<void(RegisterEntry &)> &each,
                                QString *error)
{
    return m_inner->registers().forEachEntry(kind, each, error);
}

std::optional<RegisterEntry> IndexedStore::entry(RegisterKind kind, EntryId id, QString *error)
{
    return m_inner->registers().entry(kind, id, error);
}

RegisterStore::AddResult IndexedStore::add(RegisterKind kind, const RegisterEntry &entry, EntryId *id,
                                           QString *error)
{
    EntryId added = NoEntry;
    // The id is handed back for any result, but only Added put a new row in the store, so only
    // that result is followed.
    const AddResult result = m_inner->registers().add(kind, entry, &added, error);
    if (id)
        *id = added;
    if (result == AddResult::Added)
        follow(kind, added);
    return result;
}

// A change not written because another program got there first still tells
// the index what is stored now.
ChangeResult IndexedStore::update(RegisterKind kind, const RegisterEntry &seen, const RegisterEntry &now,
                                  QString *error)
{
    const ChangeResult result = m_inner->registers().update(kind, seen, now, error);
    if (result != ChangeResult::Failed)
        follow(kind, seen.id);
    return result;
}

ChangeResult IndexedStore::remove(RegisterKind kind, const RegisterEntry &seen, QString *error)
{
    const ChangeResult result = m_inner->registers().remove(kind, seen, error);
    // A removal that went through drops the entry from the index; a refused one gives it the
    // version another program stored.
    if (result != ChangeResult::Failed)
        follow(kind, seen.id);
    return result;
}

bool IndexedStore::writeAll(RegisterKind kind, QList<RegisterEntry> *entries, QString *error)
{
    if (!m_inner->registers().writeAll(kind, entries, error))
        return false;
    // Each entry is followed with the id that writeAll left in *entries.
    for (const RegisterEntry &entry : *entries)
        follow(kind, entry.id);
    return true;
}

bool IndexedStore::writeBatches(RegisterKind kind, const std::function<bool(QList<RegisterEntry> *)> &next,
                                QString *error)
{
    // What each batch wrote, told to the index once all of it is committed.
    QList<EntryId> written;
    // hasEntries is read once, before the write, so every batch records ids or none does. The
    // batch is read before next refills it. Both callers in ImportWrite clear it on entry as "the
    // batch before, as written", so it then holds the rows just written, with their ids.
    const bool indexed = m_index->hasEntries();
    const bool ok = m_inner->registers().writeBatches(
        kind,
        [&](QList<RegisterEntry> *batch) {
            for (const RegisterEntry &entry : std::as_const(*batch)) {
                if (indexed)
                    written.append(entry.id);
            }
            return next(batch);
        },
        error);
    // The index is told nothing of a write that failed or was rolled back.
    if (ok) {
        for (const EntryId id : std::as_const(written))
            follow(kind, id);
    }
    return ok;
}

bool IndexedStore::addBatches(const std::function<bool(QList<PhoneBookEntry> *)> &next, QString *error)
{
    QList<EntryId> written;
    const bool indexed = m_index->hasEntries();
    const bool ok = m_inner->phoneBook().addBatches(
        [&](QList<PhoneBookEntry> *batch) {
            for (const PhoneBookEntry &entry : std::as_const(*batch)) {
                if (indexed)
                    written.append(entry.id);
            }
            return next(batch);
        },
        error);
    if (ok) {
        for (const EntryId id : std::as_const(written))
            follow(id);
    }
    return ok;
}

bool IndexedStore::entries(QList<PhoneBookEntry> *entries, QString *error)
{
    return m_inner->phoneBook().entries(entries, error);
}

bool IndexedStore::names(QList<PhoneBookName> *names, QString *error)
{
    return m_inner->phoneBook().names(names, error);
}

std::optional<PhoneBookEntry> IndexedStore::entry(EntryId id, QString *error)
{
    return m_inner->phoneBook().entry(id, error);
}

bool IndexedStore::add(const PhoneBookEntry &entry, EntryId *id, QString *error)
{
    EntryId added = NoEntry;
    // Unlike the register's add, a failure leaves *id untouched.
    if (!m_inner->phoneBook().add(entry, &added, error))
        return false;
    if (id)
        *id = added;
    follow(added);
    return true;
}

ChangeResult IndexedStore::update(const PhoneBookEntry &seen, const PhoneBookEntry &now, QString *error)
{
    const ChangeResult result = m_inner->phoneBook().update(seen, now, error);
    if (result != ChangeResult::Failed)
        follow(seen.id);
    return result;
}

ChangeResult IndexedStore::remove(const PhoneBookEntry &seen, QString *error)
{
    const ChangeResult result = m_inner->phoneBook().remove(seen, error);
    if (result != ChangeResult::Failed)
        follow(seen.id);
    return result;
}

bool IndexedStore::addAll(QList<PhoneBookEntry> *entries, QString *error)
{
    if (!m_inner->phoneBook().addAll(entries, error))
        return false;
    // As with writeAll, the ids come from addAll's filled-in *entries.
    for (const PhoneBookEntry &entry : *entries)
        follow(entry.id);
    return true;
}
