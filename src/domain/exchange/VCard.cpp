#include "domain/exchange/VCard.h"

#include "domain/exchange/Encoding.h"

#include <QBuffer>
#include <QStringDecoder>

#include <algorithm>
#include <tuple>

namespace Exchange::VCard {

// Named, not anonymous: the reader's state holds these types.
namespace reading {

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
    QList<QByteArray> params; // as written, upper case; TYPE=A,B as TYPE=A and TYPE=B
    QByteArray value;         // raw
    bool quotedPrintable = false;
    QByteArray charset;

    bool has(const char *param) const
    {
        return params.contains(param) || params.contains(QByteArray("TYPE=") + param);
    }
    // 1 is the most preferred; 100 when the property is not marked preferred.
    int preference() const
    {
        for (const QByteArray &param : params) {
            if (param == "PREF" || param == "TYPE=PREF")
                return 1;
            if (param.startsWith("PREF=")) {
                bool ok = false;
                const int level = param.mid(5).toInt(&ok);
                return ok ? std::clamp(level, 1, 99) : 1;
            }
        }
        return 100;
    }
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
    p.name = head.first().trimmed().toUpper();
    if (const qsizetype dot = p.name.lastIndexOf('.'); dot >= 0)
        p.name = p.name.mid(dot + 1);
    for (qsizetype i = 1; i < head.size(); ++i) {
        QByteArray param = head.at(i).trimmed().toUpper();
        param.replace('"', QByteArray());
        if (param == "QUOTED-PRINTABLE" || param == "ENCODING=QUOTED-PRINTABLE")
            p.quotedPrintable = true;
        if (param.startsWith("CHARSET="))
            p.charset = param.mid(8);
        if (param.startsWith("TYPE=")) {
            for (const QByteArray &type : param.mid(5).split(','))
                p.params.append("TYPE=" + type.trimmed());
        } else {
            p.params.append(param);
        }
    }
    p.value = line.mid(colon + 1);
    return p;
}

bool isQuotedPrintableHead(const QByteArray &line)
{
    const qsizetype colon = line.indexOf(':');
    return colon > 0 && line.left(colon).toUpper().contains("QUOTED-PRINTABLE");
}

// Values no contact field takes, and the largest (a photo is most of a
// phone's export): their lines are read past, not joined.
bool unread(const QByteArray &line)
{
    qsizetype end = 0;
    while (end < line.size() && line.at(end) != ':' && line.at(end) != ';')
        ++end;
    QByteArray name = line.left(end).trimmed().toUpper();
    if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0)
        name = name.mid(dot + 1);
    return name == "PHOTO" || name == "LOGO" || name == "SOUND" || name == "KEY";
}

// The logical lines of a file, one at a time: folded lines joined, and
// quoted-printable soft breaks ("=" at a line's end) joined too. After a
// soft break the next line is the value's own text, a leading space included.
class LineReader {
public:
    explicit LineReader(QIODevice *device) : m_device(device) {}

    std::optional<QByteArray> next()
    {
        QByteArray current;
        if (m_ahead) {
            current = std::move(*m_ahead);
            m_ahead.reset();
        } else if (const std::optional<QByteArrayView> line = physical()) {
            current = line->toByteArray();
        } else {
            return std::nullopt;
        }
        const bool skip = unread(current);
        for (;;) {
            const bool softBreak = current.endsWith('=') && isQuotedPrintableHead(current);
            const std::optional<QByteArrayView> following = physical();
            if (!following)
                return current;
            if (softBreak) {
                current.chop(1); // the soft break's "="
                current += *following;
            } else if (following->startsWith(' ') || following->startsWith('\t')) {
                if (!skip)
                    current += following->sliced(1);
            } else {
                m_ahead = following->toByteArray();
                return current;
            }
        }
    }

private:
    // The next line of the file without its line break, valid until the next
    // call; read in large pieces, as a photo's thousands of lines are many.
    std::optional<QByteArrayView> physical()
    {
        for (;;) {
            const qsizetype end = m_buffer.indexOf('\n', m_at);
            if (end >= 0 || m_end) {
                if (end < 0 && m_at >= m_buffer.size())
                    return std::nullopt;
                QByteArrayView line(m_buffer.constData() + m_at, (end < 0 ? m_buffer.size() : end) - m_at);
                m_at = end < 0 ? m_buffer.size() : end + 1;
                if (m_first && line.startsWith("\xef\xbb\xbf"))
                    line = line.sliced(3);
                m_first = false;
                while (line.endsWith('\r'))
                    line.chop(1);
                return line;
            }
            m_buffer.remove(0, m_at);
            m_at = 0;
            const QByteArray more = m_device->read(1 << 20);
            m_end = more.isEmpty();
            m_buffer += more;
        }
    }

    QIODevice *m_device;
    QByteArray m_buffer;
    qsizetype m_at = 0;
    bool m_end = false;
    std::optional<QByteArray> m_ahead;
    bool m_first = true;
};

// What became of a card's text on the way in, for the report.
struct TextNotes {
    bool replaced = false; // a sequence not valid in its encoding
    bool controls = false; // control characters dropped
};

// The 8-bit values of the file that are not UTF-8 and name no charset, for
// the detector: it judges them together better than one by one (and reads
// no more than its first megabyte).
QByteArray unnamedSample(QIODevice *device)
{
    QByteArray sample;
    LineReader lines(device);
    while (sample.size() < (1 << 20)) {
        const std::optional<QByteArray> line = lines.next();
        if (!line)
            break;
        const Property p = parseLine(*line);
        if (!p.charset.isEmpty() || unread(*line))
            continue;
        const QByteArray bytes = p.quotedPrintable ? quotedPrintable(p.value) : p.value;
        QStringDecoder utf8(QStringConverter::Utf8);
        const QString decoded = utf8.decode(bytes);
        if (utf8.hasError())
            sample += bytes + '\n';
    }
    return sample;
}

struct Decoder {
    // The encoding of 8-bit values that name none and are not UTF-8, found
    // once for the whole file from all of them together.
    std::optional<QByteArray> unnamed;
    bool unnamedFound = false;
    QIODevice *device = nullptr; // the file, read again from its start for the sample
    bool utf16 = false;          // the file was UTF-16: every value is UTF-8 now
};

QString text(const Property &p, Decoder &decoder, TextNotes *notes)
{
    const QByteArray bytes = p.quotedPrintable ? quotedPrintable(p.value) : p.value;
    std::optional<QString> decoded;
    bool replaced = false;
    if (!p.charset.isEmpty() && !decoder.utf16)
        decoded = decodeNamed(bytes, p.charset, &replaced);
    if (!decoded) {
        // No charset (or one ICU does not know): UTF-8 when it is; else what
        // the detector makes of the file's 8-bit values.
        QStringDecoder utf8(QStringConverter::Utf8);
        QString asUtf8 = utf8.decode(bytes);
        if (!utf8.hasError()) {
            decoded = asUtf8;
        } else {
            if (!decoder.unnamedFound) {
                decoder.unnamedFound = true;
                const qint64 at = decoder.device->pos();
                if (decoder.device->seek(0)) {
                    decoder.unnamed = detectCharset(unnamedSample(decoder.device));
                    decoder.device->seek(at);
                }
            }
            // Mostly UTF-8 with a stray byte stays UTF-8, the bad byte replaced.
            const qsizetype leads =
                std::count_if(bytes.begin(), bytes.end(), [](char c) { return (uchar(c) & 0xc0) == 0xc0; });
            const qsizetype bad = asUtf8.count(QChar(0xfffd)) - bytes.count("\xef\xbf\xbd");
            const bool mostlyUtf8 = leads - bad > bad;
            if (decoder.unnamed && decoder.unnamed != "UTF-8" && !mostlyUtf8) {
                decoded = decodeNamed(bytes, *decoder.unnamed, &replaced);
            } else {
                decoded = asUtf8;
                replaced = true;
            }
        }
    }
    QString value = decoded.value_or(QString::fromUtf8(bytes));
    if (notes)
        notes->replaced = notes->replaced || replaced;
    value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return value;
}

// UTF-16 text in the order its mark or its zero bytes tell (little-endian,
// as Windows writes, when neither does); a bad unit is one U+FFFD.
QString utf16Text(const QByteArray &bytes)
{
    QStringConverter::Encoding order = unmarkedUtf16(bytes).value_or(QStringConverter::Utf16LE);
    if (bytes.startsWith("\xff\xfe"))
        order = QStringConverter::Utf16LE;
    else if (bytes.startsWith("\xfe\xff"))
        order = QStringConverter::Utf16BE;
    QStringDecoder decoder(order); // skips the mark
    return decoder.decode(bytes);
}

enum class PhoneKind { Mobile, Work, Other };

PhoneKind phoneKind(const Property &p)
{
    if (p.has("CELL") || p.has("MOBILE") || p.has("IPHONE"))
        return PhoneKind::Mobile;
    if (p.has("WORK"))
        return PhoneKind::Work;
    return PhoneKind::Other;
}

struct Candidate {
    int preference = 100;
    int rank = 0; // after the preference: a phone's kind
    int order = 0;
    QString value;
    bool operator<(const Candidate &other) const
    {
        return std::tie(preference, rank, order) < std::tie(other.preference, other.rank, other.order);
    }
};

QStringList chosen(QList<Candidate> candidates)
{
    std::stable_sort(candidates.begin(), candidates.end());
    QStringList values;
    for (const Candidate &c : candidates)
        values.append(c.value);
    return values;
}

ImportRow rowOf(const QList<Property> &card, Decoder &decoder, int record)
{
    // The version decides how backslashes read, wherever its line stands.
    QByteArray version = "2.1";
    for (const Property &p : card) {
        if (p.name == "VERSION")
            version = p.value.trimmed();
    }
    const bool escapes = version != "2.1";
    TextNotes notes;
    const auto value = [&](const Property &p) {
        const QString raw = text(p, decoder, &notes);
        return escapes ? unescaped(raw) : QString(raw).replace(QLatin1String("\\;"), QLatin1String(";"));
    };
    const auto parts = [&](const Property &p) {
        QStringList list = splitUnescaped(text(p, decoder, &notes), QLatin1Char(';'));
        for (QString &part : list)
            part = unescaped(part).trimmed();
        return list;
    };

    QList<Candidate> fns, emails, phones, addresses;
    QStringList noteTexts;
    QString n, org, nickname;
    int order = 0;
    for (const Property &p : card) {
        ++order;
        if (p.name == "FN") {
            if (const QString fn = value(p).trimmed(); !fn.isEmpty())
                fns.append({p.preference(), 0, order, fn});
        } else if (p.name == "N") {
            const QStringList s = parts(p); // family; given; additional; prefix; suffix
            QStringList ordered{s.value(3), s.value(1), s.value(2), s.value(0), s.value(4)};
            ordered.removeAll(QString());
            if (n.isEmpty())
                n = ordered.join(QLatin1Char(' '));
        } else if (p.name == "ORG") {
            if (org.isEmpty())
                org = parts(p).value(0);
        } else if (p.name == "NICKNAME") {
            if (nickname.isEmpty())
                nickname = splitUnescaped(value(p), QLatin1Char(',')).value(0).trimmed();
        } else if (p.name == "TEL") {
            QString phone = value(p).trimmed();
            if (phone.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
                phone = phone.mid(4);
            if (!phone.isEmpty())
                phones.append({p.preference(), int(phoneKind(p)), order, phone});
        } else if (p.name == "EMAIL") {
            if (const QString email = value(p).trimmed(); !email.isEmpty())
                emails.append({p.preference(), 0, order, email});
        } else if (p.name == "ADR") {
            QStringList s = parts(p); // box; extended; street; city; region; code; country
            s.removeAll(QString());
            QString address = s.join(QStringLiteral(", "));
            address.replace(QLatin1Char('\n'), QStringLiteral(", "));
            if (!address.isEmpty())
                addresses.append({p.preference(), 0, order, address});
        } else if (p.name == "NOTE") {
            if (const QString note = value(p); !note.trimmed().isEmpty())
                noteTexts.append(note);
        }
    }

    ImportRow row;
    row.record = record;
    QStringList said;
    const QStringList numbers = chosen(phones);
    QString name = chosen(fns).value(0);
    if (name.isEmpty())
        name = n;
    if (name.isEmpty()) {
        // Nothing names the contact: the first of what else it is known by.
        const QString email = chosen(emails).value(0);
        const std::pair<QString, QString> others[] = {{org, QStringLiteral("הארגון")},
                                                      {nickname, QStringLiteral("הכינוי")},
                                                      {email, QStringLiteral("כתובת הדוא\"ל")}};
        for (const auto &[other, what] : others) {
            if (!other.isEmpty()) {
                name = other;
                said.append(QStringLiteral("אין בכרטיס שם; נקרא בשם %1").arg(what));
                break;
            }
        }
    }
    PhoneBookEntry &entry = row.contact;
    entry.fields[PhoneBookEntry::Name] = name;
    entry.fields[PhoneBookEntry::Phone1] = numbers.value(0);
    entry.fields[PhoneBookEntry::Phone2] = numbers.value(1);
    entry.fields[PhoneBookEntry::Address] = chosen(addresses).value(0);
    entry.fields[PhoneBookEntry::Email] = chosen(emails).value(0);
    entry.fields[PhoneBookEntry::Remark] = noteTexts.join(QLatin1Char('\n'));
    if (numbers.size() > 2)
        said.prepend(QStringLiteral("מספרים שלא נשמרו: ") + numbers.mid(2).join(QStringLiteral(", ")));
    if (notes.replaced)
        said.append(QStringLiteral("תווים שאינם קריאים בקידוד הכרטיס הוחלפו בסימן �"));
    row.reason = said.join(QStringLiteral("; "));
    row.cells = QStringList(entry.fields.begin(), entry.fields.end());
    return row;
}

} // namespace reading

using namespace reading;

QByteArray write(const QList<PhoneBookEntry> &entries, const Progress &progress)
{
    QByteArray out;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (progress && i % 4096 == 0 && !progress(i, entries.size()))
            return {};
        const PhoneBookEntry &entry = entries.at(i);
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
    if (progress)
        progress(entries.size(), entries.size());
    return out;
}

struct Reader::State {
    explicit State(QIODevice *device) : lines(device) {}
    LineReader lines;
    Decoder decoder;
    QList<Property> card;
    int depth = 0; // a card inside a card (vCard 2.1's AGENT) belongs to it
    int count = 0;
};

Reader::Reader(QIODevice *device, bool fromUtf16) : d(std::make_unique<State>(device))
{
    d->decoder.device = device;
    d->decoder.utf16 = fromUtf16;
}

Reader::~Reader() = default;

std::optional<ImportRow> Reader::next()
{
    while (const std::optional<QByteArray> line = d->lines.next()) {
        Property p = parseLine(*line);
        const bool isCard = p.value.trimmed().toUpper() == "VCARD";
        if (p.name == "BEGIN" && isCard) {
            if (d->depth++ == 0)
                d->card.clear();
            continue;
        }
        if (d->depth == 0)
            continue;
        if (p.name == "END" && isCard) {
            if (--d->depth == 0)
                return rowOf(d->card, d->decoder, ++d->count);
            continue;
        }
        if (d->depth == 1 && !p.name.isEmpty())
            d->card.append(std::move(p));
    }
    // A file cut short: its last contact is reported, not lost unseen.
    if (d->depth > 0) {
        d->depth = 0;
        ImportRow row = rowOf(d->card, d->decoder, ++d->count);
        row.action = ImportRow::Reject;
        row.reason = QStringLiteral("הכרטיס האחרון בקובץ קטוע (אין בו END:VCARD)");
        return row;
    }
    return std::nullopt;
}

bool isUtf16(const QByteArray &start)
{
    return start.startsWith("\xff\xfe") || start.startsWith("\xfe\xff") || unmarkedUtf16(start);
}

QByteArray fromUtf16(const QByteArray &bytes)
{
    return utf16Text(bytes).toUtf8();
}

QList<ImportRow> read(const QByteArray &bytes, std::optional<Encoding> encoding, const Progress &progress,
                      bool *cancelled)
{
    // A UTF-16 file is read as its UTF-8 text; its CHARSET parameters, if
    // any, spoke of the bytes before.
    const bool utf16 = encoding == Encoding::Utf16 || isUtf16(bytes);
    QByteArray body = utf16 ? fromUtf16(bytes) : bytes;
    QBuffer buffer(&body);
    buffer.open(QIODevice::ReadOnly);
    Reader reader(&buffer, utf16);
    QList<ImportRow> rows;
    for (;;) {
        if (progress && rows.size() % 1024 == 0 && !progress(buffer.pos(), body.size())) {
            if (cancelled)
                *cancelled = true;
            return {};
        }
        std::optional<ImportRow> row = reader.next();
        if (!row)
            break;
        rows.append(std::move(*row));
    }
    return rows;
}

bool looksLikeVCard(const QByteArray &bytes)
{
    QByteArray start = bytes.left(512);
    if (isUtf16(start))
        start = fromUtf16(start);
    if (start.startsWith("\xef\xbb\xbf"))
        start = start.mid(3);
    return start.trimmed().toUpper().startsWith("BEGIN:VCARD");
}

} // namespace Exchange::VCard
