/*
 * Turns contacts into the XML phone directories of four desk phone families, and reads such
 * directories back. fromRegister and fromPhoneBook build Contacts. write reduces each number to
 * what a keypad can dial for the chosen format and drops contacts left with no number. It then
 * hands the rest to one writer per format, each building its XML through document. read accepts
 * any of the writers' entry elements, with child names compared case-insensitively, and joins
 * consecutive one-number entries of the same name again. looksLikeDirectory tells XML from other
 * files by its first non-space character.
 */
#include "domain/exchange/Directory.h"

#include "domain/exchange/Encoding.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace Exchange::Directory {

namespace {

// One XML document in UTF-8 whose root element body fills.
QByteArray document(const QString &root, const std::function<void(QXmlStreamWriter &)> &body)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(root);
    body(xml);
    // writeEndDocument also closes the root element that body left open.
    xml.writeEndDocument();
    return out;
}

QByteArray yealink(const QList<Contact> &contacts)
{
    return document(QStringLiteral("YealinkIPPhoneDirectory"), [&](QXmlStreamWriter &xml) {
        for (const Contact &contact : contacts) {
            xml.writeStartElement(QStringLiteral("DirectoryEntry"));
            xml.writeTextElement(QStringLiteral("Name"), contact.name);
            for (const QString &number : contact.numbers)
                xml.writeTextElement(QStringLiteral("Telephone"), number);
            xml.writeEndElement();
        }
    });
}

QByteArray grandstream(const QList<Contact> &contacts)
{
    return document(QStringLiteral("AddressBook"), [&](QXmlStreamWriter &xml) {
        xml.writeTextElement(QStringLiteral("version"), QStringLiteral("1"));
        for (const Contact &contact : contacts) {
            xml.writeStartElement(QStringLiteral("Contact"));
            // The whole name as the last name: the phone shows "first last", and
            // a Hebrew name has no reliable split.
            xml.writeTextElement(QStringLiteral("LastName"), contact.name);
            xml.writeTextElement(QStringLiteral("FirstName"), QString());
            for (const QString &number : contact.numbers) {
                xml.writeStartElement(QStringLiteral("Phone"));
                xml.writeAttribute(QStringLiteral("type"), QStringLiteral("Work"));
                xml.writeTextElement(QStringLiteral("phonenumber"), number);
                xml.writeTextElement(QStringLiteral("accountindex"), QStringLiteral("0"));
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
    });
}

// Cisco's entries hold one number each, and an object at most 32 entries.
QList<QByteArray> cisco(const QList<Contact> &contacts, const QString &title,
                        const std::function<QString(int)> &nextPageUrl)
{
    QList<std::pair<QString, QString>> entries;
    for (const Contact &contact : contacts) {
        for (const QString &number : contact.numbers)
            entries.append({contact.name, number});
    }
    // Ceiling division with at least one page. For example, 70 entries with a page size of 32 give
    // 3 pages, and no entries still give one page holding only the title and soft keys.
    const int pages = std::max(1, int((entries.size() + CiscoPageSize - 1) / CiscoPageSize));
    QList<QByteArray> documents;
    for (int page = 0; page < pages; ++page) {
        documents.append(document(QStringLiteral("CiscoIPPhoneDirectory"), [&](QXmlStreamWriter &xml) {
            // The title is cut to its first 32 UTF-16 units.
            xml.writeTextElement(QStringLiteral("Title"), title.left(32));
            xml.writeTextElement(QStringLiteral("Prompt"), QStringLiteral("%1/%2").arg(page + 1).arg(pages));
            for (qsizetype i = qsizetype(page) * CiscoPageSize;
                 i < std::min(entries.size(), qsizetype(page + 1) * CiscoPageSize); ++i) {
                xml.writeStartElement(QStringLiteral("DirectoryEntry"));
                xml.writeTextElement(QStringLiteral("Name"), entries.at(i).first);
                xml.writeTextElement(QStringLiteral("Telephone"), entries.at(i).second);
                xml.writeEndElement();
            }
            const auto softKey = [&xml](const QString &name, const QString &url, int position) {
                xml.writeStartElement(QStringLiteral("SoftKeyItem"));
                xml.writeTextElement(QStringLiteral("Name"), name);
                xml.writeTextElement(QStringLiteral("URL"), url);
                xml.writeTextElement(QStringLiteral("Position"), QString::number(position));
                xml.writeEndElement();
            };
            softKey(QStringLiteral("Dial"), QStringLiteral("SoftKey:Dial"), 1);
            softKey(QStringLiteral("Exit"), QStringLiteral("SoftKey:Exit"), 2);
            // Next appears on every page but the last and points at page + 2, the 1-based number
            // of the following page.
            if (page + 1 < pages && nextPageUrl)
                softKey(QStringLiteral("Next"), nextPageUrl(page + 2), 3);
        }));
    }
    return documents;
}

QByteArray snom(const QList<Contact> &contacts)
{
    return document(QStringLiteral("tbook"), [&](QXmlStreamWriter &xml) {
        xml.writeAttribute(QStringLiteral("complete"), QStringLiteral("true"));
        // index counts items across all contacts, so a contact with two numbers takes two
        // consecutive indices.
        int index = 0;
        for (const Contact &contact : contacts) {
            // One item per number: an item holds one.
            for (const QString &number : contact.numbers) {
                xml.writeStartElement(QStringLiteral("item"));
                xml.writeAttribute(QStringLiteral("context"), QStringLiteral("active"));
                xml.writeAttribute(QStringLiteral("type"), QStringLiteral("none"));
                xml.writeAttribute(QStringLiteral("index"), QString::number(index++));
                xml.writeTextElement(QStringLiteral("name"), contact.name);
                xml.writeTextElement(QStringLiteral("number"), number);
                if (!contact.group.isEmpty())
                    xml.writeTextElement(QStringLiteral("group"), contact.group);
                xml.writeEndElement();
            }
        }
    });
}

} // namespace

std::optional<Format> formatFromName(const QString &name)
{
    if (name == QLatin1String("yealink"))
        return Format::Yealink;
    if (name == QLatin1String("grandstream"))
        return Format::Grandstream;
    if (name == QLatin1String("cisco"))
        return Format::Cisco;
    if (name == QLatin1String("snom"))
        return Format::Snom;
    return std::nullopt;
}

QString pagePath(const QString &first, int page)
{
    // Page 1 keeps the given path. Page 3 of "dir/book.xml" becomes "dir/book-3.xml".
    if (page <= 1)
        return first;
    const QFileInfo info(first);
    const QString name = QStringLiteral("%1-%2.%3").arg(info.completeBaseName()).arg(page).arg(info.suffix());
    // A bare name such as "book.xml" has the folder ".". Its pages stay bare, as "book-2.xml",
    // while a path written as "./book.xml" goes through its folder.
    return info.path() == QLatin1String(".") && !first.startsWith(QLatin1String("./"))
               ? name
               : info.dir().filePath(name);
}

QList<Contact> fromRegister(const QList<RegisterEntry> &entries)
{
    QList<Contact> contacts;
    for (const RegisterEntry &entry : entries)
        contacts.append({entry.name, {entry.number}, entry.group});
    return contacts;
}

QList<Contact> fromPhoneBook(const QList<PhoneBookEntry> &entries)
{
    QList<Contact> contacts;
    for (const PhoneBookEntry &entry : entries) {
        QStringList numbers;
        // Only the two phone fields count, each trimmed. A phone book entry with neither is left
        // out, so its name alone never reaches a directory.
        for (const int phone : {PhoneBookEntry::Phone1, PhoneBookEntry::Phone2}) {
            if (!entry.fields[phone].trimmed().isEmpty())
                numbers.append(entry.fields[phone].trimmed());
        }
        if (!numbers.isEmpty())
            contacts.append({entry.name(), numbers, QString()});
    }
    return contacts;
}

QString dialable(const QString &number)
{
    QString out;
    for (const QChar ch : number) {
        // isDigit alone would also take digits of other scripts; below 0x80 only 0 to 9 remain.
        // Spaces, dashes and other signs are skipped. p, P, w, W and the comma all become a comma
        // pause. Any other letter stops the reading: if a pause was already seen, the part so far
        // is kept ("100p12x" gives "100,12"); otherwise the number is dropped ("ext12" gives an
        // empty result).
        if (ch.isDigit() && ch.unicode() < 0x80)
            out += ch;
        else if (ch == QLatin1Char('+') || ch == QLatin1Char('*') || ch == QLatin1Char('#'))
            out += ch;
        else if (ch == QLatin1Char('p') || ch == QLatin1Char('P') || ch == QLatin1Char('w')
                 || ch == QLatin1Char('W') || ch == QLatin1Char(','))
            out += QLatin1Char(',');
        else if (ch.isLetter())
            return out.contains(QLatin1Char(',')) ? out : QString(); // a word, not a number
    }
    // A pause leads nowhere at the start or the end.
    while (out.startsWith(QLatin1Char(',')))
        out.remove(0, 1);
    // Leading and trailing pauses are removed, so "p123w" comes out as "123".
    while (out.endsWith(QLatin1Char(',')))
        out.chop(1);
    return out;
}

QString dialable(const QString &number, Format format)
{
    const QString dialed = dialable(number);
    switch (format) {
    case Format::Cisco:
    case Format::Yealink:
        return dialed;
    case Format::Grandstream:
    case Format::Snom:
        // Grandstream and Snom get only the part before the first pause: "100,12" dials as "100".
        return dialed.section(QLatin1Char(','), 0, 0);
    }
    return dialed;
}

bool looksLikeDirectory(const QByteArray &bytes)
{
    // Only the first 256 bytes are looked at. Without a byte order mark, unmarkedUtf16 decides
    // whether they are UTF-16; if so, they are decoded and re-encoded as UTF-8 before the bracket
    // is sought.
    QByteArray start = bytes.left(256);
    // UTF-16, big-endian above all, starts with a zero byte, not the bracket.
    const std::optional<QStringConverter::Encoding> utf16 =
        start.startsWith("\xff\xfe")   ? QStringConverter::Utf16LE
        : start.startsWith("\xfe\xff") ? QStringConverter::Utf16BE
                                       : unmarkedUtf16(start);
    if (utf16) {
        QStringDecoder decoder(*utf16);
        start = QString(decoder.decode(start)).toUtf8();
    }
    // A UTF-8 byte order mark is skipped before the first non-space byte is tested.
    if (start.startsWith("\xef\xbb\xbf"))
        start = start.mid(3);
    return start.trimmed().startsWith('<');
}

std::optional<QList<Contact>> read(const QByteArray &bytes, QString *error)
{
    static const QStringList entryElements{QStringLiteral("DirectoryEntry"), QStringLiteral("Contact"),
                                           QStringLiteral("item"), QStringLiteral("Unit")};
    QList<Contact> contacts;
    QXmlStreamReader xml(bytes);
    std::optional<Contact> current;
    // first and last hold the FirstName and LastName of the current entry. They are used only when
    // the entry has no Name element.
    QString first, last;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString name = xml.name().toString();
            // Entering an entry element starts a fresh contact; elements outside any entry are
            // ignored.
            if (entryElements.contains(name)) {
                current = Contact{};
                first.clear();
                last.clear();
            } else if (current) {
                const QString lower = name.toLower();
                // readElementText reads up to the element's end tag, taking nested text with it.
                // For example, a Telephone element holding "<b>100</b>" yields "100".
                if (lower == QLatin1String("name"))
                    current->name = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                else if (lower == QLatin1String("firstname"))
                    first = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                else if (lower == QLatin1String("lastname"))
                    last = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                else if (lower == QLatin1String("telephone") || lower == QLatin1String("phonenumber")
                         || lower == QLatin1String("number"))
                    current->numbers.append(
                        xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed());
                else if (lower == QLatin1String("group"))
                    current->group = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            }
        } else if (xml.isEndElement() && current && entryElements.contains(xml.name().toString())) {
            if (current->name.isEmpty())
                current->name = QStringList{first, last}.join(QLatin1Char(' ')).trimmed();
            // Empty numbers are removed before merging. An entry joins the previous contact only
            // when both have the same non-empty name and group, and the previous contact holds
            // fewer than two numbers. So entries "Office 100" and then "Office 200" become one
            // contact with both numbers, and a third "Office" entry starts a new contact.
            current->numbers.removeAll(QString());
            // Cisco and Snom write one entry per number: a name's numbers come together again.
            if (!contacts.isEmpty() && contacts.last().name == current->name && !current->name.isEmpty()
                && contacts.last().group == current->group && contacts.last().numbers.size() < 2)
                contacts.last().numbers += current->numbers;
            else if (!current->name.isEmpty() || !current->numbers.isEmpty())
                contacts.append(*current);
            current.reset();
        }
    }
    // A parse error discards everything read so far; only the reason comes back.
    if (xml.hasError()) {
        if (error)
            *error = xml.errorString();
        return std::nullopt;
    }
    return contacts;
}

QList<QByteArray> write(Format format, const QList<Contact> &contacts, const QString &title,
                        const std::function<QString(int)> &nextPageUrl,
                        const std::function<bool(qint64, qint64)> &progress)
{
    // The phone dials what the directory holds: only what a keypad can send.
    // Half the bar for that, half for the documents.
    QList<Contact> dialed;
    // The total is twice the contact count, at least 2, so progress reaches half after the numbers
    // are reduced and the whole after the documents are built. With 10000 contacts the total is
    // 20000, and progress is asked at 0, 4096 and 8192, then at 10000.
    const qint64 total = 2 * std::max<qint64>(1, contacts.size());
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        // A false answer from progress stops the work, and no documents come back.
        if (progress && i % 4096 == 0 && !progress(i, total))
            return {};
        Contact contact = contacts.at(i);
        QStringList numbers;
        for (const QString &number : contact.numbers) {
            // Numbers that reduce to nothing are dropped, and a contact left with none is not
            // written.
            if (const QString digits = dialable(number, format); !digits.isEmpty())
                numbers.append(digits);
        }
        if (!numbers.isEmpty()) {
            contact.numbers = numbers;
            dialed.append(contact);
        }
    }
    if (progress && !progress(total / 2, total))
        return {};
    QList<QByteArray> documents;
    switch (format) {
    case Format::Yealink:
        documents = {yealink(dialed)};
        break;
    case Format::Grandstream:
        documents = {grandstream(dialed)};
        break;
    case Format::Cisco:
        documents = cisco(dialed, title, nextPageUrl);
        break;
    case Format::Snom:
        documents = {snom(dialed)};
        break;
    }
    // The answer to the final report is not checked, since the documents are already built.
    if (progress)
        progress(total, total);
    return documents;
}

} // namespace Exchange::Directory
