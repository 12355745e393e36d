#pragma once

#include "domain/Entries.h"
#include "domain/exchange/Encoding.h"
#include "domain/exchange/Import.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>

#include <memory>
#include <optional>

// Phone book entries as vCards. The export is vCard 3.0 in UTF-8 with lines
// folded at 75 octets; the import reads 2.1 (quoted-printable, UTF-8 or
// any charset ICU knows), 3.0 and 4.0 as phones and mail programs write them.
namespace Exchange::VCard {

// progress hears the entries written of all; when it cancels, nothing comes back.
QByteArray write(const QList<PhoneBookEntry> &entries, const Progress &progress = {});

// One row per contact, numbered from 1, with its entry; a contact with more
// than two numbers keeps the first two and says which were not kept. cells
// hold the entry's six fields, for the file of rejected rows.
// encoding, when the user named one; else each value's CHARSET, UTF-8, or
// what ICU's detector finds for 8-bit text.
// progress hears the cards read of all; when it cancels, nothing comes back.
QList<ImportRow> read(const QByteArray &bytes, std::optional<Encoding> encoding = std::nullopt,
                      const Progress &progress = {}, bool *cancelled = nullptr);

// The contacts of a file one at a time, as read gives them, for a file too
// large to hold: the device is read line by line (and once more from its
// start when 8-bit values name no charset, for the detector). fromUtf16:
// the device holds a UTF-16 file's text as UTF-8.
class Reader {
public:
    explicit Reader(QIODevice *device, bool fromUtf16 = false);
    ~Reader();
    std::optional<ImportRow> next();

private:
    struct State;
    std::unique_ptr<State> d;
};

// True when the bytes (the start of a file will do) are UTF-16, and the
// UTF-8 of UTF-16 bytes.
bool isUtf16(const QByteArray &start);
QByteArray fromUtf16(const QByteArray &bytes);

// True when the bytes hold a vCard (the import picks its reader by content).
bool looksLikeVCard(const QByteArray &bytes);

} // namespace Exchange::VCard
