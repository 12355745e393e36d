#pragma once

#include "domain/Entries.h"
#include "domain/FeatureCodes.h"

// After a change was refused because another program changed the entry
// meanwhile, the next save lays the user's edit over what is stored now: a
// field the user left as first seen takes the stored value, a field the user
// changed keeps what the user typed. So the other program's change to a field
// the user never touched is not undone.
namespace FieldMerge {

template <typename Field> Field merged(const Field &firstSeen, const Field &edited, const Field &stored)
{
    return edited == firstSeen ? stored : edited;
}

inline RegisterEntry merge(const RegisterEntry &firstSeen, const RegisterEntry &edited,
                           const RegisterEntry &stored)
{
    // The number is the entry's key and is not edited.
    return {stored.id, stored.number, merged(firstSeen.name, edited.name, stored.name),
            merged(firstSeen.group, edited.group, stored.group)};
}

inline PhoneBookEntry merge(const PhoneBookEntry &firstSeen, const PhoneBookEntry &edited,
                            const PhoneBookEntry &stored)
{
    PhoneBookEntry entry = stored;
    for (size_t i = 0; i < entry.fields.size(); ++i)
        entry.fields[i] = merged(firstSeen.fields[i], edited.fields[i], stored.fields[i]);
    return entry;
}

inline FeatureCodeList merge(const FeatureCodeList &firstSeen, const FeatureCodeList &edited,
                             const FeatureCodeList &stored)
{
    FeatureCodeList codes;
    for (size_t slot = 0; slot < codes.size(); ++slot)
        codes[slot] = merged(firstSeen[slot], edited[slot], stored[slot]);
    return codes;
}

} // namespace FieldMerge
