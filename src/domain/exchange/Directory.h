#pragma once

#include "domain/Entries.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Remote phone books for IP telephones, each in its maker's published XML:
// Yealink (YealinkIPPhoneDirectory), Grandstream (phonebook.xml, AddressBook),
// Cisco (CiscoIPPhoneDirectory, at most 32 entries to an object, so in pages)
// and Snom (tbook). UTF-8; the XML writer escapes what XML reserves.
namespace Exchange::Directory {

enum class Format { Yealink, Grandstream, Cisco, Snom };
std::optional<Format> formatFromName(const QString &name);

struct Contact {
    QString name;
    QStringList numbers; // in order; at least one
    QString group;
};

QList<Contact> fromRegister(const QList<RegisterEntry> &entries);
// Entries without a number have nothing to dial and are left out.
QList<Contact> fromPhoneBook(const QList<PhoneBookEntry> &entries);

// The documents of a directory: one, or for Cisco one per page of 32 entries,
// each page but the last with a "Next" key to nextPageUrl(page number from 2).
inline constexpr int CiscoPageSize = 32;
// Where page (counted from 1) of a directory whose first page is first lies:
// first itself, then beside it list-2.xml, list-3.xml …
QString pagePath(const QString &first, int page);
// progress hears the contacts written of all; when it cancels, nothing comes back.
QList<QByteArray> write(Format format, const QList<Contact> &contacts, const QString &title,
                        const std::function<QString(int)> &nextPageUrl = {},
                        const std::function<bool(qint64, qint64)> &progress = {});

// A number as the phone dials it: digits, "+", "*", "#", and "," (a pause)
// for "p" or "w"; spaces, dashes, brackets and words are left out.
QString dialable(const QString &number);
// The same as a directory of format holds it: Cisco and Yealink dial a
// comma as a pause; Grandstream and Snom take digits only, so they get the
// number up to its first pause (the rest is typed once the call is answered)
// rather than the digits after it run together into another number.
QString dialable(const QString &number, Format format);

// True when the bytes are an XML document (the import picks its reader by content).
bool looksLikeDirectory(const QByteArray &bytes);
// The contacts of a directory in any of the four formats, or a remote phone
// book (RemotePhoneBook, Unit, Name, Telephone): each entry element with a
// name and its numbers. Nothing, with the reason, for XML that is not well formed.
std::optional<QList<Contact>> read(const QByteArray &bytes, QString *error = nullptr);

} // namespace Exchange::Directory
