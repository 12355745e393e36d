#pragma once

#include "domain/search/SearchIndex.h"
#include "storage/Stores.h"

#include <memory>

// Reads the register (both lists) and the phone book of a store into the
// search index; false, with the reason, when a list cannot be read.
bool loadSearchEntries(DataStore &store, Search::SearchIndex *index, QString *error = nullptr);

// A store that tells the search index of every write made through it, so
// that the next search finds what was added or changed and no longer finds
// what was deleted. Until the index holds entries it is told nothing; the
// first search reads them all.
class IndexedStore final : public DataStore, private RegisterStore, private PhoneBookStore {
public:
    // The index must outlive the store.
    IndexedStore(std::unique_ptr<DataStore> inner, Search::SearchIndex *index);

    CodeStore &codes() override { return m_inner->codes(); }
    RegisterStore &registers() override { return *this; }
    PhoneBookStore &phoneBook() override { return *this; }
    quint64 othersChanges() override { return m_inner->othersChanges(); }
    StoreRights rights() override { return m_inner->rights(); }
    QString unreachable() override { return m_inner->unreachable(); }
    void setChangeListener(std::function<void(int changes)> listener) override
    {
        m_inner->setChangeListener(std::move(listener));
    }

private:
    bool forEachEntry(RegisterKind kind, const std::function<void(RegisterEntry &)> &each,
                      QString *error) override;
    std::optional<RegisterEntry> entry(RegisterKind kind, EntryId id, QString *error) override;
    AddResult add(RegisterKind kind, const RegisterEntry &entry, EntryId *id, QString *error) override;
    ChangeResult update(RegisterKind kind, const RegisterEntry &seen, const RegisterEntry &now,
                        QString *error) override;
    ChangeResult remove(RegisterKind kind, const RegisterEntry &seen, QString *error) override;
    bool writeAll(RegisterKind kind, QList<RegisterEntry> *entries, QString *error) override;
    bool writeBatches(RegisterKind kind, const std::function<bool(QList<RegisterEntry> *)> &next,
                      QString *error) override;

    bool entries(QList<PhoneBookEntry> *entries, QString *error) override;
    bool names(QList<PhoneBookName> *names, QString *error) override;
    std::optional<PhoneBookEntry> entry(EntryId id, QString *error) override;
    bool add(const PhoneBookEntry &entry, EntryId *id, QString *error) override;
    ChangeResult update(const PhoneBookEntry &seen, const PhoneBookEntry &now, QString *error) override;
    ChangeResult remove(const PhoneBookEntry &seen, QString *error) override;
    bool addAll(QList<PhoneBookEntry> *entries, QString *error) override;
    bool addBatches(const std::function<bool(QList<PhoneBookEntry> *)> &next, QString *error) override;

    void follow(RegisterKind kind, EntryId id);
    void follow(EntryId id);

    std::unique_ptr<DataStore> m_inner;
    Search::SearchIndex *m_index;
};
