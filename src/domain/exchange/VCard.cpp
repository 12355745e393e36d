#include "domain/exchange/VCard.h"

#include "domain/exchange/Encoding.h"

#include <QStringDecoder>

namespace Exchange::VCard {

namespace {

QString escaped(QString value)
{
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char(','), QLatin1String("\\,"));
    value.replace(QLatin1Char(';'), QLatin1String("\\;"));
    value.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    value.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return value;
}

// A content line folded so that no line is longer than 75 octets, never
// inside a UTF-8 sequence; a folded line goes on after one space.
QByteArray folded(const QString &line)
{
    const QByteArray utf8 = line.toUtf8();
    QByteArray out;
    qsizetype start = 0;
    qsizetype room = 75;
    while (utf8.size() - start > room) {
        qsizetype cut = start + room;
        while (cut > start && (uchar(utf8.at(cut)) & 0xc0) == 0x80)
            --cut;
        out += utf8.mid(start, cut - start) + "\r\n ";
        start = cut;
        room = 74;
    }
    return out + utf8.mid(start) + "\r\n";
}

// Splits at the separator where no backslash escapes it.
QStringList splitUnescaped(const QString &value, QChar separator)
{
    QStringList parts;
    QString part;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar ch = value.at(i);
        if (ch == QLatin1Char('\\') && i + 1 < value.size()) {
            part += ch;
            part += value.at(++i);
        } else if (ch == separator) {
            parts.append(part);
            part.clear();
        } else {
            part += ch;
        }
    }
    parts.append(part);
    return parts;
}

QString unescaped(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar ch = value.at(i);
        if (ch == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value.at(++i);
            out += (next == QLatin1Char('n') || next == QLatin1Char('N')) ? QChar(u'\n') : next;
        } else {
            out += ch;
        }
    }
    return out;
}

QByteArray quotedPrintable(const QByteArray &bytes)
{
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '=' && i + 2 < bytes.size()) {
            bool ok = false;
            const int value = bytes.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += char(value);
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

struct Property {
    QByteArray name;          // upper case, without a group
    QList<QByteArray> params; // as written, upper case
    QByteArray value;         // raw
    bool quotedPrintable = false;
    QByteArray charset;
};

Property parseLine(const QByteArray &line)
{
    Property p;
    // The value starts after the first colon outside a quoted parameter.
    qsizetype colon = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) == '"')
            quoted = !quoted;
        else if (line.at(i) == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon < 0)
        return p;
    const QList<QByteArray> head = line.left(colon).split(';');
    p.name = head.first().toUpper();
    if (const qsizetype dot = p.name.lastIndexOf('.'); dot >= 0)
        p.name = p.name.mid(dot + 1);
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QByteArray param = head.at(i).trimmed().toUpper();
        p.params.append(param);
        if (param == "QUOTED-PRINTABLE" || param == "ENCODING=QUOTED-PRINTABLE")
            p.quotedPrintable = true;
        if (param.startsWith("CHARSET="))
            p.charset = param.mid(8);
    }
    p.value = line.mid(colon + 1);
    return p;
}

bool isQuotedPrintableHead(const QByteArray &line)
{
    const qsizetype colon = line.indexOf(':');
    return colon > 0 && line.left(colon).toUpper().contains("QUOTED-PRINTABLE");
}

// The logical lines of the file: folded lines joined, and quoted-printable
// soft breaks ("=" at a line's end) joined too.
QList<QByteArray> logicalLines(const QByteArray &bytes)
{
    QList<QByteArray> physical = bytes.split('\n');
    QList<QByteArray> lines;
    bool continuesQp = false;
    for (QByteArray line : physical) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (continuesQp && !lines.isEmpty()) {
            lines.last().chop(1); // the soft break's "="
            lines.last() += line.startsWith(' ') || line.startsWith('\t') ? line.mid(1) : line;
        } else if ((line.startsWith(' ') || line.startsWith('\t')) && !lines.isEmpty()) {
            lines.last() += line.mid(1);
        } else {
            lines.append(line);
        }
        continuesQp = isQuotedPrintableHead(lines.last()) && lines.last().endsWith('=');
    }
    return lines;
}

QString text(const Property &p)
{
    const QByteArray bytes = p.quotedPrintable ? quotedPrintable(p.value) : p.value;
    QString value;
    const std::optional<Encoding> named = p.charset.isEmpty()
                                              ? std::optional<Encoding>(Encoding::Utf8)
                                              : encodingFromName(QString::fromLatin1(p.charset));
    std::optional<QString> decoded = decode(bytes, named.value_or(Encoding::Utf8));
    if (!decoded && named != Encoding::Windows1255)
        decoded = decode(bytes, Encoding::Windows1255); // an unmarked Windows export
    if (!decoded && p.charset.startsWith("ISO-8859-8")) {
        QStringDecoder decoder("ISO-8859-8");
        decoded = decoder.decode(bytes);
    }
    value = decoded.value_or(QString::fromUtf8(bytes));
    value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return value;
}

} // namespace

QByteArray write(const QList<PhoneBookEntry> &entries)
{
    QByteArray out;
    for (const PhoneBookEntry &entry : entries) {
        const QString name = entry.fields[PhoneBookEntry::Name];
        // N wants the family name apart: the last word, as Hebrew names are
        // written given name first.
        const qsizetype space = name.trimmed().lastIndexOf(QLatin1Char(' '));
        const QString family = space < 0 ? name.trimmed() : name.trimmed().mid(space + 1);
        const QString given = space < 0 ? QString() : name.trimmed().left(space);
        out += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
        out += folded(QStringLiteral("FN:") + escaped(name));
        out += folded(QStringLiteral("N:%1;%2;;;").arg(escaped(family), escaped(given)));
        for (const int phone : {PhoneBookEntry::Phone1, PhoneBookEntry::Phone2}) {
            if (!entry.fields[phone].isEmpty())
                out += folded(QStringLiteral("TEL;TYPE=VOICE:") + escaped(entry.fields[phone]));
        }
        if (!entry.fields[PhoneBookEntry::Address].isEmpty())
            out += folded(QStringLiteral("ADR:;;%1;;;;").arg(escaped(entry.fields[PhoneBookEntry::Address])));
        if (!entry.fields[PhoneBookEntry::Email].isEmpty())
            out +=
                folded(QStringLiteral("EMAIL;TYPE=INTERNET:") + escaped(entry.fields[PhoneBookEntry::Email]));
        if (!entry.fields[PhoneBookEntry::Remark].isEmpty())
            out += folded(QStringLiteral("NOTE:") + escaped(entry.fields[PhoneBookEntry::Remark]));
        out += "END:VCARD\r\n";
    }
    return out;
}

bool looksLikeVCard(const QByteArray &bytes)
{
    QByteArray start = bytes.left(512);
    if (start.startsWith("\xef\xbb\xbf"))
        start = start.mid(3);
    return start.trimmed().toUpper().startsWith("BEGIN:VCARD");
}

QList<ImportRow> read(const QByteArray &bytes)
{
    QList<ImportRow> rows;
    QByteArray body = bytes.startsWith("\xef\xbb\xbf") ? bytes.mid(3) : bytes;
    bool inCard = false;
    QByteArray version;
    QString fn, n, org, email, note;
    QStringList phones, addresses;
    for (const QByteArray &line : logicalLines(body)) {
        const Property p = parseLine(line);
        if (p.name == "BEGIN" && p.value.trimmed().toUpper() == "VCARD") {
            inCard = true;
            version = "2.1";
            fn.clear(), n.clear(), org.clear(), email.clear(), note.clear();
            phones.clear(), addresses.clear();
            continue;
        }
        if (!inCard)
            continue;
        const bool escapes = version != "2.1";
        const auto value = [&] {
            const QString raw = text(p);
            return escapes ? unescaped(raw) : QString(raw).replace(QLatin1String("\\;"), QLatin1String(";"));
        };
        const auto parts = [&] {
            QStringList list = splitUnescaped(text(p), QLatin1Char(';'));
            for (QString &part : list)
                part = unescaped(part).trimmed();
            return list;
        };
        if (p.name == "VERSION") {
            version = p.value.trimmed();
        } else if (p.name == "FN") {
            fn = value().trimmed();
        } else if (p.name == "N") {
            const QStringList s = parts(); // family; given; additional; prefix; suffix
            QStringList ordered{s.value(3), s.value(1), s.value(2), s.value(0), s.value(4)};
            ordered.removeAll(QString());
            n = ordered.join(QLatin1Char(' '));
        } else if (p.name == "ORG") {
            org = parts().value(0);
        } else if (p.name == "TEL") {
            QString phone = value().trimmed();
            if (phone.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
                phone = phone.mid(4);
            if (!phone.isEmpty())
                phones.append(phone);
        } else if (p.name == "EMAIL") {
            if (email.isEmpty())
                email = value().trimmed();
        } else if (p.name == "ADR") {
            QStringList s = parts(); // box; extended; street; city; region; code; country
            s.removeAll(QString());
            QString address = s.join(QStringLiteral(", "));
            address.replace(QLatin1Char('\n'), QStringLiteral(", "));
            if (!address.isEmpty())
                addresses.append(address);
        } else if (p.name == "NOTE") {
            note = value();
        } else if (p.name == "END" && p.value.trimmed().toUpper() == "VCARD") {
            inCard = false;
            ImportRow row;
            row.record = int(rows.size()) + 1;
            PhoneBookEntry &entry = row.contact;
            entry.fields[PhoneBookEntry::Name] = !fn.isEmpty() ? fn : !n.isEmpty() ? n : org;
            entry.fields[PhoneBookEntry::Phone1] = phones.value(0);
            entry.fields[PhoneBookEntry::Phone2] = phones.value(1);
            entry.fields[PhoneBookEntry::Address] = addresses.value(0);
            entry.fields[PhoneBookEntry::Email] = email;
            entry.fields[PhoneBookEntry::Remark] = note;
            if (phones.size() > 2)
                row.reason = QStringLiteral("מספרים שלא נשמרו: ") + phones.mid(2).join(QStringLiteral(", "));
            row.cells = QStringList(entry.fields.begin(), entry.fields.end());
            rows.append(std::move(row));
        }
    }
    // A file cut short: its last contact is reported, not lost unseen.
    if (inCard) {
        ImportRow row;
        row.record = int(rows.size()) + 1;
        row.action = ImportRow::Reject;
        row.reason = QStringLiteral("הכרטיס האחרון בקובץ קטוע (אין בו END:VCARD)");
        row.cells = QStringList{!fn.isEmpty() ? fn : n, phones.value(0), phones.value(1),
                                addresses.value(0),     email,           note};
        rows.append(std::move(row));
    }
    return rows;
}

} // namespace Exchange::VCard
