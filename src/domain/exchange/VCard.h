#pragma once

#include "domain/Entries.h"
#include "domain/exchange/Encoding.h"
#include "domain/exchange/Import.h"

#include <QByteArray>
#include <QList>

// Phone book entries as vCards. The export is vCard 3.0 in UTF-8 with lines
// folded at 75 octets; the import reads 2.1 (quoted-printable, UTF-8 or
// any charset ICU knows), 3.0 and 4.0 as phones and mail programs write them.
namespace Exchange::VCard {

QByteArray write(const QList<PhoneBookEntry> &entries);

// One row per contact, numbered from 1, with its entry; a contact with more
// than two numbers keeps the first two and says which were not kept. cells
// hold the entry's six fields, for the file of rejected rows.
// encoding, when the user named one; else each value's CHARSET, UTF-8, or
// what ICU's detector finds for 8-bit text.
// progress hears the cards read of all; when it cancels, nothing comes back.
QList<ImportRow> read(const QByteArray &bytes, std::optional<Encoding> encoding = std::nullopt,
                      const Progress &progress = {}, bool *cancelled = nullptr);

// True when the bytes hold a vCard (the import picks its reader by content).
bool looksLikeVCard(const QByteArray &bytes);

} // namespace Exchange::VCard
