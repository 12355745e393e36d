/*
 * Reads files of register entries or phone-book contacts and turns them into a plan of rows to
 * add, replace, skip or reject. CSV bytes are decoded (in a given or detected encoding), split
 * into records and shaped into a Table: optional visual-order reversal, header detection, and a
 * column-to-Field mapping taken from headings or from position. RowMaker turns each record into an
 * ImportRow whose reason lists what was not kept. RegisterPlanner or PhoneBookPlanner then judges
 * the rows in file order and remembers what it has passed, so duplicates within the file and
 * against stored data are both caught. vCard and XML directory files skip the table, and openRows
 * streams large CSV and vCard files through RowSource.
 */
#include "domain/exchange/Import.h"

#include "domain/Graphemes.h"
#include "domain/exchange/Csv.h"
#include "domain/exchange/Directory.h"
#include "domain/exchange/VCard.h"
#include "domain/exchange/VisualHebrew.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace Exchange {

namespace {

// These are removed from headings: ASCII double quote, Hebrew gershayim, apostrophe, geresh and
// backtick. As a result "דוא\"ל" and "דואל" give the same key.
const QString Gershayim = QStringLiteral("\"\u05f4'\u05f3`");
// Why a row whose number the register holds is not added.
const QString StoredAlready = QStringLiteral("המספר קיים ברשימה");

// A heading as compared: lower case, without quotes or gershayim, single spaces.
QString headingKey(const QString &heading)
{
    QString key = heading.toLower();
    for (const QChar mark : Gershayim)
        key.remove(mark);
    // Example: " E-Mail_Address " becomes "e-mail address": lower-cased, underscore turned into a
    // space, then blanks collapsed and trimmed by simplified.
    key.replace(QLatin1Char('_'), QLatin1Char(' '));
    return key.simplified();
}

const QHash<QString, Field> &headings()
{
    // The table is built once, on first use. Every name passes through headingKey, so a lookup
    // with headingKey(heading) matches however the file quotes, cases or spaces it.
    static const QHash<QString, Field> table = [] {
        QHash<QString, Field> t;
        const auto put = [&t](Field field, std::initializer_list<const char *> names) {
            for (const char *name : names)
                t.insert(headingKey(QString::fromUtf8(name)), field);
        };
        put(Field::Number, {"מספר", "מס", "מספר שלוחה", "שלוחה", "שלוחה מס", "שלוחה מספר", "קו", "קו מס",
                            "קו מספר", "מספר קו", "number", "no", "extension", "ext", "line", "line number",
                            "extension number", "directory number"});
        put(Field::Name,
            {"שם", "שם מלא", "איש קשר", "name", "full name", "display name", "contact", "contact name"});
        put(Field::NamePart, {"שם פרטי", "שם משפחה", "שם אמצעי", "first name", "given name", "middle name",
                              "additional name", "last name", "family name", "surname"});
        put(Field::Group, {"מחלקה", "מדור", "יחידה", "קבוצה", "department", "dept", "group", "division"});
        put(Field::Phone, {"טלפון",
                           "טלפון 1",
                           "טלפון 2",
                           "טל",
                           "נייד",
                           "טלפון נייד",
                           "טלפון בבית",
                           "טלפון בעבודה",
                           "פלאפון",
                           "phone",
                           "phone 1",
                           "phone 2",
                           "telephone",
                           "tel",
                           "mobile",
                           "cell",
                           "mobile phone",
                           "home phone",
                           "home phone 2",
                           "business phone",
                           "business phone 2",
                           "primary phone",
                           "other phone",
                           "company main phone",
                           "car phone",
                           "phone 1 - value",
                           "phone 2 - value",
                           "phone 3 - value",
                           "phone 4 - value"});
        put(Field::Address,
            {"כתובת", "רחוב", "עיר", "address", "street", "city", "home address", "business address",
             "home street", "business street", "home city", "business city", "address 1 - formatted",
             "address 1 - street", "address 1 - city"});
        put(Field::Email, {"דואל", "דואר אלקטרוני", "מייל", "אימייל", "email", "e-mail", "mail",
                           "email address", "e-mail address", "e-mail 1 - value", "email 1 - value"});
        put(Field::Note, {"הערה", "הערות", "note", "notes", "remark", "remarks", "comment", "comments"});
        put(Field::Organization, {"חברה", "ארגון", "company", "organization", "organisation",
                                  "organization 1 - name", "company name"});
        put(Field::Nickname, {"כינוי", "nickname", "nick name", "screen name"});
        return t;
    }();
    return table;
}

// Used when the file has no heading row. Columns are taken by place, in the order the program's
// own exports write them (see phoneBookHeadings and registerHeadings). Columns past that order are
// ignored; for example, an 8-column phone-book file ignores its last two.
QList<Field> positionalMapping(ImportTarget target, int columns)
{
    const QList<Field> order =
        target == ImportTarget::PhoneBook
            ? QList<Field>{Field::Name, Field::Phone, Field::Phone, Field::Address, Field::Email, Field::Note}
            : QList<Field>{Field::Number, Field::Name, Field::Group};
    QList<Field> mapping;
    for (int i = 0; i < columns; ++i)
        mapping.append(i < order.size() ? order.at(i) : Field::Ignore);
    return mapping;
}

QList<Field> headingMapping(const QStringList &header, ImportTarget target)
{
    QList<Field> mapping;
    for (const QString &heading : header)
        mapping.append(fieldForHeading(heading, target));
    return mapping;
}

// The headings of the mail programs' many columns, by their shape: Google's
// "Phone 3 - Value", Outlook's "E-mail 2 Address", Thunderbird's "Mobile
// Number", Apple's "Home Zip".
Field fieldByShape(const QString &key)
{
    static const QRegularExpression valueOf(QStringLiteral("^(.*) \\d+ - (value|formatted|street|city|region|"
                                                           "postal code|country|po box|extended address)$"));
    QString k = key;
    // Example: "phone 3 - value" reduces to "phone", and "address 2 - city" reduces to "address
    // street". Any non-value part of an address therefore maps to Address, whatever its number.
    if (const QRegularExpressionMatch m = valueOf.match(key); m.hasMatch())
        k = m.captured(1) + (m.captured(2) == QLatin1String("value") ? QString() : QStringLiteral(" street"));
    // Type columns carry no value of their own; RowMaker reads them beside the value column they
    // describe.
    if (k.endsWith(QLatin1String(" - type")))
        return Field::Ignore;
    static const QRegularExpression email(
        QStringLiteral("^((primary|secondary|home|work|other) )?e-?mail( (\\d+|"
                       "home|work|other|address|\\d+ address))?$"));
    if (email.match(k).hasMatch())
        return Field::Email;
    static const QRegularExpression phone(
        QStringLiteral("(phone|mobile|cell|fax|pager|tel|טלפון|נייד|פקס)( (\\d+|number))?$"));
    if (phone.match(k).hasMatch())
        return Field::Phone;
    static const QRegularExpression address(
        QStringLiteral("^(home|work|business|other|address)( address( \\d+)?| street( \\d+)?| city| state| "
                       "region| zip| zipcode|"
                       " postal code| country| country/region| po box| street)$"));
    if (address.match(k).hasMatch())
        return Field::Address;
    return Field::Ignore;
}

QString tooLong(const QString &title, int limit, qsizetype length)
{
    return QStringLiteral("%1 ארוך מ-%2 תווים (%3)").arg(title).arg(limit).arg(length);
}

const QString ControlsDropped = QStringLiteral("הושמטו תווי בקרה");

QString appended(const QString &reason, const QString &more)
{
    return reason.isEmpty() ? more : reason + QStringLiteral("; ") + more;
}

// The register's number as its window names it, in a refusal.
QString numberTitle(RegisterKind kind)
{
    return kind == RegisterKind::Lines ? QStringLiteral("מספר הקו") : QStringLiteral("מספר השלוחה");
}

// value cut to limit at the last word boundary that fits (whole clusters
// when one word is longer than limit), without blanks at its end.
QString shortenedAtWord(const QString &value, int limit)
{
    const QString cut = Graphemes::cut(value, limit);
    qsizetype end = cut.size();
    // Example: for "Herzl Street 12" with a limit of 10, if the cut keeps "Herzl Stre", the next
    // character 'e' is not a blank. The scan back finds the space after "Herzl", and the trailing
    // blank is then chopped, giving "Herzl". A cut that ends right before a blank stands as it is.
    if (end < value.size() && !value.at(end).isSpace()) {
        qsizetype space = end;
        while (space > 0 && !cut.at(space - 1).isSpace())
            --space;
        // With no blank inside the cut (a single word longer than limit), space reaches 0 and the
        // cut is kept whole.
        if (space > 0)
            end = space;
    }
    QString shortened = cut.left(end);
    // A cut after "Ulm," ends the text there, not at its comma.
    while (!shortened.isEmpty()
           && (shortened.back().isSpace() || shortened.back() == QLatin1Char(',')
               || shortened.back() == QLatin1Char(';')))
        shortened.chop(1);
    // If trimming blanks and separators leaves nothing, the cut itself is returned rather than an
    // empty value.
    return shortened.isEmpty() ? cut : shortened;
}

QString problemText(RegisterRules::Problem problem)
{
    return RegisterRules::problemMessage(problem);
}

} // namespace

// Every target other than Lines, the phone book included, maps to Extensions.
RegisterKind registerKind(ImportTarget target)
{
    return target == ImportTarget::Lines ? RegisterKind::Lines : RegisterKind::Extensions;
}

// These are the fields a column can be set to for the target, with Ignore first.
QList<Field> fieldsFor(ImportTarget target)
{
    if (target == ImportTarget::PhoneBook)
        return {Field::Ignore, Field::Name, Field::NamePart,     Field::Phone,   Field::Address,
                Field::Email,  Field::Note, Field::Organization, Field::Nickname};
    return {Field::Ignore, Field::Number, Field::Name, Field::NamePart, Field::Group};
}

QString fieldTitle(Field field)
{
    switch (field) {
    case Field::Ignore:
        return QStringLiteral("לא לייבא");
    case Field::Number:
        return QStringLiteral("מספר");
    case Field::Name:
        return QStringLiteral("שם");
    case Field::NamePart:
        return QStringLiteral("חלק מהשם");
    case Field::Group:
        return QStringLiteral("מחלקה");
    case Field::Phone:
        return QStringLiteral("טלפון");
    case Field::Address:
        return QStringLiteral("כתובת");
    case Field::Email:
        return QStringLiteral("דוא") + QChar(u'"') + QStringLiteral("ל");
    case Field::Note:
        return QStringLiteral("הערה");
    case Field::Organization:
        return QStringLiteral("ארגון (לשם בלבד)");
    case Field::Nickname:
        return QStringLiteral("כינוי (לשם בלבד)");
    }
    return {};
}

// The exact table is tried first; heading shapes are tried only for the phone book. For example,
// "Mobile Number" in a register file stays Ignore. After that the field is adjusted to the target:
// a register takes a phone heading as its number and has no address, mail or note; the phone book
// takes a number heading as a phone and has no group.
Field fieldForHeading(const QString &heading, ImportTarget target)
{
    const QString key = headingKey(heading);
    Field field = headings().value(key, Field::Ignore);
    if (field == Field::Ignore && target == ImportTarget::PhoneBook)
        field = fieldByShape(key);
    if (target != ImportTarget::PhoneBook) {
        // A register's number may be headed as a phone; it has no address, mail or note.
        if (field == Field::Phone)
            field = Field::Number;
        if (field == Field::Address || field == Field::Email || field == Field::Note)
            field = Field::Ignore;
    } else if (field == Field::Number) {
        field = Field::Phone;
    } else if (field == Field::Group) {
        field = Field::Ignore;
    }
    if (target != ImportTarget::PhoneBook && (field == Field::Organization || field == Field::Nickname))
        field = Field::Ignore;
    return field;
}

void shapeTable(Table *shape, QList<QStringList> *records, ImportTarget target, const TableOptions &options)
{
    Table &table = *shape;
    QStringList sample;
    for (const QStringList &record : *records)
        sample += record;
    // Detection is recorded whatever the option says; cells are reversed only when options ask for
    // it. Reversal comes before header detection, so headings written in visual order can still be
    // recognised.
    table.visualDetected = VisualHebrew::looksVisual(sample);
    table.reversed = options.reverseVisual;
    if (table.reversed) {
        for (QStringList &record : *records) {
            for (QString &cell : record)
                cell = VisualHebrew::toLogical(cell);
        }
    }

    for (const QStringList &record : *records)
        table.columnCount = std::max(table.columnCount, int(record.size()));
    if (!records->isEmpty()) {
        const QList<Field> named = headingMapping(records->first(), target);
        // An explicit option wins. Otherwise a heading row is assumed when any cell of the first
        // record names a known field.
        table.hasHeader = options.header.value_or(
            std::any_of(named.begin(), named.end(), [](Field f) { return f != Field::Ignore; }));
    }
    if (table.hasHeader) {
        table.header = records->takeFirst();
        // Record numbers count the heading row, so the first data row is record 2, as in the file.
        table.firstRecord = 2;
    }
    if (options.mapping) {
        table.mapping = *options.mapping;
    } else if (table.hasHeader) {
        table.mapping = headingMapping(table.header, target);
    } else {
        table.mapping = positionalMapping(target, table.columnCount);
    }
    // The mapping is padded with Ignore so that every column of the widest record has an entry,
    // even when options.mapping or the headings are shorter.
    while (table.mapping.size() < table.columnCount)
        table.mapping.append(Field::Ignore);
}

// error must point to a string. It is set on every failure, and left empty when the parse returns
// no reason.
std::optional<Table> readTable(const QByteArray &bytes, ImportTarget target, const TableOptions &options,
                               QString *error, const Progress &progress)
{
    Table table;
    QString text;
    if (options.encoding) {
        const std::optional<QString> decoded = decode(bytes, *options.encoding);
        if (!decoded) {
            *error = QStringLiteral("הקובץ אינו קריא בקידוד %1").arg(encodingName(*options.encoding));
            return std::nullopt;
        }
        table.encoding = *options.encoding;
        text = *decoded;
    } else {
        QString tried;
        const std::optional<Decoded> decoded = detectAndDecode(bytes, &tried);
        if (!decoded) {
            *error = QStringLiteral("הקובץ אינו קובץ טקסט קריא. נוסו הקידודים: ") + tried;
            return std::nullopt;
        }
        table.encoding = decoded->encoding;
        text = decoded->text;
    }

    // Without a given separator, detection looks at the whole decoded text.
    table.separator = options.separator.value_or(Csv::detectSeparator(text));
    QString reason;
    std::optional<QList<QStringList>> records = Csv::parse(text, table.separator, &reason, progress);
    if (!records) {
        *error = reason.isEmpty() ? QString() : QStringLiteral("הקובץ אינו קובץ CSV תקין: ") + reason;
        return std::nullopt;
    }

    shapeTable(&table, &*records, target, options);
    table.records = std::move(*records);
    return table;
}

std::optional<OnDuplicate> onDuplicateFromName(const QString &name)
{
    // Names must match exactly, case included; anything else gives nothing.
    if (name == QLatin1String("skip"))
        return OnDuplicate::Skip;
    if (name == QLatin1String("replace"))
        return OnDuplicate::Replace;
    if (name == QLatin1String("stop"))
        return OnDuplicate::Stop;
    return std::nullopt;
}

std::optional<LongValues> longValuesFromName(const QString &name)
{
    if (name == QLatin1String("shorten"))
        return LongValues::Shorten;
    if (name == QLatin1String("refuse"))
        return LongValues::Refuse;
    return std::nullopt;
}

// The check recurses through a leading apostrophe: "'=1" and "''=1" both count. This is what lets
// guardedCell and unguarded give back a value that already began with an apostrophe.
bool spreadsheetWouldRun(const QString &value)
{
    if (value.isEmpty())
        return false;
    static const QString starts = QStringLiteral("=+-@\t\r");
    if (starts.contains(value.front()))
        return true;
    // An apostrophe followed by plain text, such as "'abc", does not count.
    return value.front() == QLatin1Char('\'') && spreadsheetWouldRun(value.mid(1));
}

// Exactly one apostrophe is removed, and only when the rest would run. So "'=1" becomes "=1",
// "''=1" becomes "'=1", and "'abc" is left unchanged.
QString unguarded(const QString &value)
{
    if (value.startsWith(QLatin1Char('\'')) && spreadsheetWouldRun(value.mid(1)))
        return value.mid(1);
    return value;
}

bool dropControls(QString *value, bool multiLine)
{
    // Most values hold none: they are left as they are, not copied.
    if (std::none_of(value->cbegin(), value->cend(), [](QChar ch) {
            const char16_t c = ch.unicode();
            return c < 0x20 || (c >= 0x7f && c < 0xa0);
        }))
        return false;
    bool dropped = false;
    QString out;
    out.reserve(value->size());
    for (const QChar ch : *value) {
        const char16_t c = ch.unicode();
        const bool control = c < 0x20 || (c >= 0x7f && c < 0xa0);
        if (!control) {
            out += ch;
            continue;
        }
        // In a multi-line value, tab and line feed stay as they are.
        if (multiLine && (c == u'\t' || c == u'\n')) {
            out += ch;
            continue;
        }
        // A carriage return in a multi-line value is dropped silently, without setting the result.
        // Example: "a\r\nb" becomes "a\nb" and the function returns false.
        if (c == u'\r' && multiLine)
            continue; // a CRLF is the line break it ends in
        // Any other control is removed and reported.
        dropped = dropped || !(c == u'\t' || c == u'\n' || c == u'\r');
        // In a single-line value, tab, line feed and carriage return each become a space and are
        // reported. Example: "a\r\nb" becomes "a  b" and the function returns true.
        if (c == u'\t' || c == u'\n' || c == u'\r') {
            out += QLatin1Char(' ');
            dropped = true;
        }
    }
    *value = out;
    return dropped;
}

// Gives the names shown for the columns and used in the rejects file: the heading row's names,
// then a name for each column past them.
QStringList tableColumns(const Table &table)
{
    QStringList columns = table.header;
    for (int i = int(columns.size()); i < table.columnCount; ++i) {
        const Field field = table.mapping.value(i, Field::Ignore);
        // A column beyond the headings is named by its place when nothing is taken from it.
        columns.append(field == Field::Ignore && table.hasHeader ? QStringLiteral("עמודה %1").arg(i + 1)
                                                                 : fieldTitle(field));
    }
    return columns;
}

namespace {

// How a phone column ranks when only two numbers are kept: preferred, then
// mobile, then work, then the rest. type is the cell of its type column, if any.
std::pair<int, int> phoneRank(const QString &heading, const QString &type)
{
    // The lower pair sorts first. preference is 1 when the type cell starts with '*' or the
    // heading or type says primary or pref, and 100 otherwise. kind is 0 for mobile, 1 for work
    // and 2 for the rest, so preference outweighs kind. Example: "Home Phone" is (100,2), "Mobile
    // Phone" is (100,0), and type "* Mobile" is (1,0).
    const QString text = headingKey(heading) + QLatin1Char(' ') + type.toLower();
    const int preference = type.trimmed().startsWith(QLatin1Char('*'))
                                   || text.contains(QLatin1String("primary"))
                                   || text.contains(QLatin1String("pref"))
                               ? 1
                               : 100;
    int kind = 2;
    for (const char *word : {"mobile", "cell", "נייד", "פלאפון"}) {
        if (text.contains(QString::fromUtf8(word)))
            kind = 0;
    }
    if (kind == 2) {
        for (const char *word : {"work", "business", "company", "עבודה"}) {
            if (text.contains(QString::fromUtf8(word)))
                kind = 1;
        }
    }
    return {preference, kind};
}

// The address a column belongs to ("home", "work", "address 1"), so that only
// one address is put together; "" for columns of no particular one.
QString addressGroup(const QString &heading)
{
    // Example: "address 1 - street" gives "address 1", "Home Street" gives "home", and a plain
    // "Street" gives "".
    static const QRegularExpression numbered(QStringLiteral("^(address \\d+) - "));
    const QString key = headingKey(heading);
    if (const QRegularExpressionMatch m = numbered.match(key); m.hasMatch())
        return m.captured(1);
    const QString first = key.section(QLatin1Char(' '), 0, 0);
    for (const char *group : {"home", "work", "business", "other"}) {
        if (first == QLatin1String(group))
            return first;
    }
    return {};
}

} // namespace

RowMaker::RowMaker(const Table &table, ImportTarget target)
    : m_target(target), m_phoneBook(target == ImportTarget::PhoneBook),
      m_wholeName(table.mapping.contains(Field::Name)), m_hasHeader(table.hasHeader), m_header(table.header),
      m_mapping(table.mapping), m_headings(tableColumns(table))
{
    // The per-column lists cover every heading and every column of the sample. Columns past them,
    // found in wider rows later in a streamed file, are read through value() and its defaults.
    const qsizetype columns = std::max<qsizetype>(table.columnCount, m_header.size());
    // Per column: its type column (Google's "Phone 1 - Type"), its address.
    m_typeColumn = QList<qsizetype>(columns, -1);
    m_group = QList<QString>(columns);
    m_described = QList<bool>(columns, false);
    for (qsizetype c = 0; c < columns; ++c) {
        const Field field = m_mapping.value(c, Field::Ignore);
        if (field == Field::Phone)
            m_phoneColumns.append(int(c));
        if (field == Field::Address)
            m_group[c] = addressGroup(m_headings.value(c));
        const QString key = headingKey(m_header.value(c));
        // chopped(8) removes " - value". For example, "phone 1 - value" looks for "phone 1 -
        // type"; if several columns match, the last one is kept.
        if (key.endsWith(QLatin1String(" - value")) && field != Field::Ignore) {
            const QString typeKey = key.chopped(8) + QStringLiteral(" - type");
            for (qsizetype t = 0; t < m_header.size(); ++t) {
                if (headingKey(m_header.at(t)) == typeKey)
                    m_typeColumn[c] = t;
            }
        }
    }
    // A type column ("Address 1 - Type") describes columns read beside it: not a value left out.
    for (qsizetype t = 0; t < m_header.size(); ++t) {
        const QString key = headingKey(m_header.at(t));
        if (!key.endsWith(QLatin1String(" - type")))
            continue;
        // chopped(4) leaves "address 1 - ". Any kept column whose heading starts with that prefix,
        // such as "address 1 - street", marks the type column as described, so its cells are not
        // reported as not kept.
        const QString prefix = key.chopped(4);
        for (qsizetype c = 0; c < columns && !m_described[t]; ++c) {
            m_described[t] = m_mapping.value(c, Field::Ignore) != Field::Ignore
                             && headingKey(m_header.value(c)).startsWith(prefix);
        }
    }
    // Two plain phone columns (the program's own "טלפון 1", "טלפון 2") keep
    // their places: a number in the second alone stays the second.
    m_phoneSlots = m_phoneBook && m_phoneColumns.size() == 2 && !m_header.isEmpty()
                   && phoneRank(m_headings.value(m_phoneColumns[0]), {})
                          == phoneRank(m_headings.value(m_phoneColumns[1]), {})
                   && m_typeColumn[m_phoneColumns[0]] < 0;
}

QString RowMaker::heading(qsizetype column) const
{
    // Columns past the sample are named the same way tableColumns names them.
    if (column < m_headings.size())
        return m_headings.at(column);
    // A column no row of the sample had, as tableColumns names one.
    const Field field = m_mapping.value(column, Field::Ignore);
    return field == Field::Ignore && m_hasHeader ? QStringLiteral("עמודה %1").arg(column + 1)
                                                 : fieldTitle(field);
}

// record is the record number shown in reasons and refusals. The cells are kept in the row as
// read, for the rejects file.
ImportRow RowMaker::make(QStringList cells, int record) const
{
    ImportRow row;
    row.record = record;
    row.cells = std::move(cells);
    QStringList name, parts, emails, notKept;
    QString number, group0, note, organization, nickname, addressGroupTaken;
    bool addressTaken = false, formatted = false;
    QStringList address;
    struct Phone {
        std::pair<int, int> rank;
        int order;
        QString value;
    };
    QList<Phone> phones;
    QString slotted[2];
    for (qsizetype c = 0; c < row.cells.size(); ++c) {
        // The phone book keeps a value as written, blanks around it too;
        // the register's values are trimmed.
        const QString cell = unguarded(row.cells.at(c));
        const QString trimmed = cell.trimmed();
        // A cell that is blank after trimming sets nothing and is not reported, in either target.
        if (trimmed.isEmpty())
            continue;
        // In the register, a cell is trimmed before the apostrophe guard is removed, so "  '=1"
        // gives "=1".
        const QString value = m_phoneBook ? cell : unguarded(row.cells.at(c).trimmed());
        const Field field = m_mapping.value(c, Field::Ignore);
        switch (field) {
        case Field::Ignore:
            // A non-empty ignored cell is reported as "heading: value", unless it is a type column
            // that describes a kept column.
            if (!m_described.value(c))
                notKept.append(heading(c) + QStringLiteral(": ") + trimmed);
            break;
        case Field::Number:
            // For Number and Group, the last non-empty column wins. Name cells are all collected
            // and later joined with spaces.
            number = value;
            break;
        case Field::Name:
            name.append(value);
            break;
        case Field::NamePart:
            parts.append(trimmed);
            break;
        case Field::Group:
            group0 = value;
            break;
        case Field::Phone: {
            const QString type = row.cells.value(m_typeColumn.value(c, -1));
            if (m_phoneSlots) {
                // The slot is the column's place among the two phone columns, so a number in the
                // second column alone is saved as Phone2.
                slotted[m_phoneColumns.indexOf(int(c))] = value;
                break;
            }
            // Google puts several numbers of one kind in a cell, between " ::: ".
            const QStringList split = value.split(QStringLiteral(":::"), Qt::SkipEmptyParts);
            for (const QString &phone : split) {
                phones.append({phoneRank(heading(c), type), int(phones.size()),
                               split.size() > 1 ? phone.trimmed() : phone});
            }
            break;
        }
        case Field::Address: {
            // One address: the first that has a value, from its own
            // columns, its formatted whole when the file gives one.
            const bool whole = headingKey(heading(c)).endsWith(QLatin1String("formatted"));
            // The first address group to hold a value wins; cells of another group are reported as
            // not kept. Within that group, parts are appended in column order until a "formatted"
            // cell replaces them all. After that, further cells of the group are dropped without a
            // report.
            if (addressTaken && m_group.value(c) != addressGroupTaken) {
                notKept.append(heading(c) + QStringLiteral(": ") + trimmed);
            } else if (!formatted) {
                addressTaken = true;
                addressGroupTaken = m_group.value(c);
                if (whole) {
                    address = QStringList{trimmed};
                    formatted = true;
                } else {
                    // Example: "Address 1 - Street" holding "Herzl 1" and "Address 1 - City"
                    // holding "Haifa" become "Herzl 1, Haifa".
                    address.append(value);
                }
            }
            break;
        }
        case Field::Email:
            emails.append(trimmed);
            break;
        case Field::Note:
            // Several note columns are joined with line breaks, in column order.
            note = note.isEmpty() ? value : note + QLatin1Char('\n') + value;
            break;
        case Field::Organization:
            if (organization.isEmpty())
                organization = trimmed;
            break;
        case Field::Nickname:
            if (nickname.isEmpty())
                nickname = trimmed;
            break;
        }
    }
    // Name columns are preferred. Name parts are used only when no Name column is mapped, or all
    // its cells are blank. Parts are joined in column order, so a file whose last-name column
    // comes first gives "Levi Dana".
    QString fullName = (m_wholeName ? name : parts).join(QLatin1Char(' '));
    if (m_wholeName && fullName.trimmed().isEmpty())
        fullName = parts.join(QLatin1Char(' '));
    QStringList said;
    if (m_phoneBook) {
        if (fullName.trimmed().isEmpty()) {
            // Nothing names the contact: the first of what else it is known by.
            const std::pair<QString, QString> others[] = {{organization, QStringLiteral("הארגון")},
                                                          {nickname, QStringLiteral("הכינוי")},
                                                          {emails.value(0), QStringLiteral("כתובת הדוא\"ל")}};
            for (const auto &[other, what] : others) {
                if (!other.isEmpty()) {
                    fullName = other;
                    said.append(QStringLiteral("אין ברשומה שם; נקראה בשם %1").arg(what));
                    break;
                }
            }
        }
        // After the sort, the two best-ranked numbers become Phone1 and Phone2. In slot mode
        // phones is empty and the slots are used instead.
        std::stable_sort(phones.begin(), phones.end(), [](const Phone &a, const Phone &b) {
            return std::tie(a.rank, a.order) < std::tie(b.rank, b.order);
        });
        QStringList numbers;
        for (const Phone &phone : phones)
            numbers.append(phone.value);
        row.contact.fields[PhoneBookEntry::Name] = fullName;
        row.contact.fields[PhoneBookEntry::Phone1] = m_phoneSlots ? slotted[0] : numbers.value(0);
        row.contact.fields[PhoneBookEntry::Phone2] = m_phoneSlots ? slotted[1] : numbers.value(1);
        // A line break in an address cell becomes a comma: the box is one line.
        QString joined = address.join(QStringLiteral(", "));
        // CRLF is replaced before a lone LF, so a CRLF becomes a single ", " rather than two.
        joined.replace(QStringLiteral("\r\n"), QStringLiteral(", "))
            .replace(QLatin1Char('\n'), QStringLiteral(", "));
        row.contact.fields[PhoneBookEntry::Address] = joined;
        row.contact.fields[PhoneBookEntry::Email] = emails.value(0);
        row.contact.fields[PhoneBookEntry::Remark] = note;
        // Numbers beyond the first two are placed at the front of the reason, ahead of the name
        // fallback note.
        if (numbers.size() > 2)
            said.prepend(QStringLiteral("מספרים שלא נשמרו: ") + numbers.mid(2).join(QStringLiteral(", ")));
        if (emails.size() > 1)
            said.append(QStringLiteral("כתובות דוא\"ל שלא נשמרו: ")
                        + emails.mid(1).join(QStringLiteral(", ")));
    } else {
        row.entry.number = number;
        row.entry.name = fullName;
        // A register row without a group gets the register kind's default group.
        row.entry.group = group0.isEmpty() ? RegisterRules::defaultGroup(registerKind(m_target)) : group0;
    }
    if (!notKept.isEmpty())
        said.append(QStringLiteral("לא נשמרו: ") + notKept.join(QStringLiteral(", ")));
    row.reason = said.join(QStringLiteral("; "));
    return row;
}

QList<ImportRow> rowsFromTable(const Table &table, ImportTarget target, const Progress &progress,
                               bool *cancelled)
{
    const RowMaker maker(table, target);
    QList<ImportRow> rows;
    rows.reserve(table.records.size());
    for (qsizetype r = 0; r < table.records.size(); ++r) {
        // Progress is polled every 4096 records. On a cancel, cancelled (if given) is set and no
        // rows are returned.
        if (progress && r % 4096 == 0 && !progress(r, table.records.size())) {
            if (cancelled)
                *cancelled = true;
            return {};
        }
        // Record numbers start at firstRecord, so they match the file's records when there is a
        // heading row.
        rows.append(maker.make(table.records.at(r), int(r) + table.firstRecord));
    }
    return rows;
}

RegisterPlanner::RegisterPlanner(RegisterKind kind, const QList<RegisterEntry> &stored,
                                 OnDuplicate onDuplicate)
    : m_kind(kind), m_onDuplicate(onDuplicate)
{
    // Maps each stored number to its id; if stored numbers repeat, the last id wins.
    for (const RegisterEntry &entry : stored)
        m_storedIds.insert(entry.number, entry.id);
}

// Rows must be planned in file order, one at a time, because m_seen remembers the first record of
// every number that has passed the checks. A row already rejected is left as it is.
void RegisterPlanner::plan(ImportRow &row)
{
    if (row.action == ImportRow::Reject)
        return;
    bool controls = false;
    // Register values are treated as single-line: tab and line breaks become spaces, and the
    // reason notes this.
    for (QString *value : {&row.entry.number, &row.entry.name, &row.entry.group})
        controls = dropControls(value, false) || controls;
    if (controls)
        row.reason = appended(row.reason, ControlsDropped);
    const RegisterEntry &entry = row.entry;
    // Only a NotDigits refusal names the number's title and value; other rule problems give the
    // rule's own message.
    if (const RegisterRules::Problem problem = RegisterRules::checkNew(entry);
        problem == RegisterRules::Problem::NotDigits) {
        row.action = ImportRow::Reject;
        row.reason =
            QStringLiteral("%1 '%2': %3").arg(numberTitle(m_kind), entry.number, problemText(problem));
    } else if (problem != RegisterRules::Problem::None) {
        row.action = ImportRow::Reject;
        row.reason = problemText(problem);
    } else if (entry.number.size() > RegisterRules::NumberLimit) {
        row.action = ImportRow::Reject;
        row.reason = tooLong(QStringLiteral("המספר"), RegisterRules::NumberLimit, entry.number.size());
    } else if (entry.name.size() > RegisterRules::NameLimit) {
        row.action = ImportRow::Reject;
        row.reason = tooLong(QStringLiteral("השם"), RegisterRules::NameLimit, entry.name.size());
    } else if (entry.group.size() > RegisterRules::GroupLimit) {
        row.action = ImportRow::Reject;
        row.reason = tooLong(QStringLiteral("שם המחלקה"), RegisterRules::GroupLimit, entry.group.size());
    } else if (const auto first = m_seen.constFind(entry.number); first != m_seen.cend()) {
        row.action = ImportRow::Reject;
        row.reason = QStringLiteral("המספר כבר מופיע בקובץ, ברשומה %1").arg(first.value());
    } else if (const auto same = m_storedIds.constFind(entry.number); same != m_storedIds.cend()) {
        // Both Skip and Stop still record the number, so a later copy in the file is rejected as a
        // repeat.
        m_seen.insert(entry.number, row.record);
        switch (m_onDuplicate) {
        case OnDuplicate::Skip:
            row.action = ImportRow::Skip;
            row.reason = StoredAlready;
            break;
        case OnDuplicate::Replace:
            row.action = ImportRow::Replace;
            // Carrying the stored id makes the write replace that entry instead of adding one.
            row.entry.id = same.value();
            break;
        case OnDuplicate::Stop:
            row.action = ImportRow::Skip;
            row.reason = StoredAlready;
            // Only the first stored duplicate sets the stop reason. Planning goes on so the plan
            // shows every row, but registerWrites then returns nothing.
            if (!m_stopped) {
                m_stopped = true;
                m_stopReason = QStringLiteral("המספר %1 (רשומה %2) קיים ברשימה; הייבוא נעצר ודבר לא נשמר")
                                   .arg(entry.number)
                                   .arg(row.record);
            }
            break;
        }
    } else {
        m_seen.insert(entry.number, row.record);
        row.action = ImportRow::Add;
    }
}

// The rows are taken by value, planned in order, and moved into the plan with the planner's stop
// state.
ImportPlan planRegister(QList<ImportRow> rows, const QStringList &columns, RegisterKind kind,
                        const QList<RegisterEntry> &stored, OnDuplicate onDuplicate)
{
    ImportPlan plan;
    plan.target = kind == RegisterKind::Lines ? ImportTarget::Lines : ImportTarget::Extensions;
    plan.columns = columns;
    RegisterPlanner planner(kind, stored, onDuplicate);
    for (ImportRow &row : rows)
        planner.plan(row);
    plan.stopped = planner.stopped();
    plan.stopReason = planner.stopReason();
    plan.rows = std::move(rows);
    return plan;
}

namespace {

// An entry's six fields as one short key: a large phone book's are not all held.
QByteArray contactKey(const PhoneBookEntry &entry)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &field : entry.fields) {
        const qsizetype size = field.size();
        // Each field's length is hashed before its UTF-16 bytes, so field boundaries count:
        // ("ab","c") and ("a","bc") give different keys. The match is exact, case and blanks
        // included.
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(&size), sizeof size));
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(field.constData()), size * 2));
    }
    return hash.result();
}

} // namespace

PhoneBookPlanner::PhoneBookPlanner(const QList<PhoneBookEntry> &stored, LongValues longValues)
    : m_longValues(longValues)
{
    // Holds the keys of stored contacts. Rows added during planning join this set, so a repeat
    // within the file is skipped too.
    for (const PhoneBookEntry &entry : stored)
        m_known.insert(contactKey(entry));
}

void PhoneBookPlanner::plan(ImportRow &row)
{
    static const QStringList titles = phoneBookHeadings();
    if (row.action == ImportRow::Reject)
        return;
    bool controls = false;
    for (int i = 0; i < PhoneBookEntry::FieldCount; ++i)
        controls = dropControls(&row.contact.fields[i], i == PhoneBookEntry::Remark) || controls;
    if (controls)
        row.reason = appended(row.reason, ControlsDropped);
    if (!PhoneBookRules::canSave(row.contact)) {
        row.action = ImportRow::Reject;
        row.reason = QStringLiteral("חסר שם");
        return;
    }
    QString problem;
    QStringList shortened;
    // In Refuse mode the loop stops at the first field that is too long. In Shorten mode it cuts
    // every long field and records that field's full value in the reason.
    for (int i = 0; i < PhoneBookEntry::FieldCount && problem.isEmpty(); ++i) {
        const int limit =
            i == PhoneBookEntry::Remark ? PhoneBookRules::RemarkLimit : PhoneBookRules::LineLimit;
        QString &value = row.contact.fields[i];
        if (value.size() <= limit)
            continue;
        if (m_longValues == LongValues::Refuse) {
            problem = tooLong(QStringLiteral("השדה ") + titles.at(i), limit, value.size());
        } else {
            shortened.append(QStringLiteral("השדה %1 קוצר ל-%2 תווים; ערכו המלא: %3")
                                 .arg(titles.at(i))
                                 .arg(limit)
                                 .arg(value));
            value = shortenedAtWord(value, limit);
        }
    }
    for (const QString &line : shortened)
        row.reason = appended(row.reason, line);
    if (!problem.isEmpty()) {
        row.action = ImportRow::Reject;
        row.reason = problem;
    } else if (m_known.contains(contactKey(row.contact))) {
        row.action = ImportRow::Skip;
        row.reason = QStringLiteral("הרשומה כבר קיימת בספר הטלפונים");
    } else {
        m_known.insert(contactKey(row.contact));
        row.action = ImportRow::Add;
    }
}

ImportPlan planPhoneBook(QList<ImportRow> rows, const QStringList &columns,
                         const QList<PhoneBookEntry> &stored, LongValues longValues)
{
    ImportPlan plan;
    plan.target = ImportTarget::PhoneBook;
    plan.columns = columns;
    PhoneBookPlanner planner(stored, longValues);
    for (ImportRow &row : rows)
        planner.plan(row);
    plan.rows = std::move(rows);
    return plan;
}

int ImportPlan::count(ImportRow::Action action) const
{
    // A non-empty counts is taken as the tally, indexed by action value. Otherwise the rows are
    // counted.
    if (!counts.isEmpty())
        return counts.value(int(action));
    return int(
        std::count_if(rows.begin(), rows.end(), [action](const ImportRow &r) { return r.action == action; }));
}

QList<RegisterEntry> ImportPlan::registerWrites() const
{
    QList<RegisterEntry> writes;
    // A stopped plan writes nothing. Otherwise it writes Add and Replace rows, Replace rows
    // carrying the stored id.
    if (stopped)
        return writes;
    for (const ImportRow &row : rows) {
        if (row.action == ImportRow::Add || row.action == ImportRow::Replace)
            writes.append(row.entry);
    }
    return writes;
}

QList<PhoneBookEntry> ImportPlan::phoneBookWrites() const
{
    QList<PhoneBookEntry> writes;
    for (const ImportRow &row : rows) {
        if (row.action == ImportRow::Add)
            writes.append(row.contact);
    }
    return writes;
}

QByteArray ImportPlan::rejectsFile() const
{
    QString text = Csv::record(QStringList(columns) << QStringLiteral("סיבה"));
    for (const ImportRow &row : rows) {
        if (row.action != ImportRow::Reject)
            continue;
        QStringList cells = row.cells;
        // Short rows are padded so the reason lands under its own heading; longer rows are not
        // cut.
        while (cells.size() < columns.size())
            cells.append(QString());
        text += Csv::record(cells << row.reason);
    }
    // The file is written as UTF-8 with its mark, an encoding that holds any text, so the optional
    // is taken directly.
    return *encode(text, Encoding::Utf8);
}

std::optional<ImportFile> readImportFile(const QByteArray &bytes, ImportTarget target,
                                         const TableOptions &options, QString *error,
                                         const Progress &progress)
{
    // One bar for the whole reading: the text's parsing, then its rows.
    const qint64 total = std::max<qint64>(1, bytes.size());
    // part(from, to) maps a sub-step's done/of into from..to of total. Example: with total 1000,
    // rows 2048 of 4096 report 500 + 500 × 2048 / 4096 = 750. The returned callbacks capture
    // progress by reference, so they must not outlive this call.
    const auto part = [&progress, total](qint64 from, qint64 to) -> Progress {
        if (!progress)
            return {};
        return [&progress, total, from, to](qint64 done, qint64 of) {
            return progress(from + (of > 0 ? (to - from) * done / of : 0), total);
        };
    };
    // A cancel leaves error empty; this is how callers tell a cancel from a failure. error must
    // point to a string.
    if (progress && !progress(0, total)) {
        error->clear();
        return std::nullopt;
    }
    ImportFile file;
    if (VCard::looksLikeVCard(bytes)) {
        // A vCard aimed at the register is refused outright rather than read as CSV.
        if (target != ImportTarget::PhoneBook) {
            *error = QStringLiteral("זהו קובץ vCard של אנשי קשר; יש לייבא אותו לספר הטלפונים");
            return std::nullopt;
        }
        file.vcard = true;
        file.columns = phoneBookHeadings();
        bool cancelled = false;
        file.rows = VCard::read(bytes, options.encoding, part(0, total), &cancelled);
        if (cancelled) {
            error->clear();
            return std::nullopt;
        }
        if (progress)
            progress(total, total);
        return file;
    }
    if (Directory::looksLikeDirectory(bytes)) {
        QString reason;
        const std::optional<QList<Directory::Contact>> contacts = Directory::read(bytes, &reason);
        if (!contacts) {
            *error = QStringLiteral("קובץ ה-XML אינו ספריית טלפונים קריאה: ") + reason;
            return std::nullopt;
        }
        // Directory rows are numbered from 1 in the order the entries are read. Their cells hold
        // the values as imported, for the rejects file.
        file.directory = true;
        const bool phoneBook = target == ImportTarget::PhoneBook;
        file.columns = phoneBook ? phoneBookHeadings() : registerHeadings(registerKind(target));
        for (const Directory::Contact &contact : *contacts) {
            if (phoneBook) {
                ImportRow row;
                row.record = int(file.rows.size()) + 1;
                row.contact.fields[PhoneBookEntry::Name] = contact.name;
                row.contact.fields[PhoneBookEntry::Phone1] = contact.numbers.value(0);
                row.contact.fields[PhoneBookEntry::Phone2] = contact.numbers.value(1);
                row.cells = QStringList(row.contact.fields.begin(), row.contact.fields.end());
                // As with CSV, only the first two numbers are kept, and the rest are listed in the
                // reason.
                if (contact.numbers.size() > 2)
                    row.reason = QStringLiteral("מספרים שלא נשמרו: ")
                                 + contact.numbers.mid(2).join(QStringLiteral(", "));
                file.rows.append(std::move(row));
                continue;
            }
            // The register holds one number to an entry.
            for (const QString &number :
                 contact.numbers.isEmpty() ? QStringList{QString()} : contact.numbers) {
                ImportRow row;
                row.record = int(file.rows.size()) + 1;
                row.entry.number = number;
                row.entry.name = contact.name;
                row.entry.group = contact.group.isEmpty() ? RegisterRules::defaultGroup(registerKind(target))
                                                          : contact.group;
                // The cells keep the contact's own group, which may be empty, while the entry
                // takes the default group.
                row.cells = QStringList{number, contact.name, contact.group};
                file.rows.append(std::move(row));
            }
        }
        return file;
    }
    // Parsing reports into the first half of the bar and making rows into the second.
    std::optional<Table> table = readTable(bytes, target, options, error, part(0, total / 2));
    if (!table)
        return std::nullopt;
    file.table = std::move(*table);
    file.columns = tableColumns(file.table);
    bool cancelled = false;
    file.rows = rowsFromTable(file.table, target, part(total / 2, total), &cancelled);
    if (cancelled) {
        error->clear();
        return std::nullopt;
    }
    if (progress)
        progress(total, total);
    return file;
}

namespace {

// A file read whole: the rows readImportFile gives, handed out one by one.
class WholeFile final : public RowSource {
public:
    WholeFile(ImportFile file, qint64 size) : m_file(std::move(file))
    {
        m_size = size;
        vcard = m_file.vcard;
        directory = m_file.directory;
        // The table is kept for its shape only. Its records are dropped, since the rows have
        // already been made from them.
        table = std::move(m_file.table);
        table.records.clear();
    }
    std::optional<ImportRow> next() override
    {
        if (m_at >= m_file.rows.size())
            return std::nullopt;
        // Each row is moved out and handed out only once.
        return std::move(m_file.rows[m_at++]);
    }
    QStringList columns() const override { return m_file.columns; }
    qint64 position() const override
    {
        // Position is the share of rows handed out. Example: size 1000 and 4 rows give 250 after
        // the first row.
        return m_file.rows.isEmpty() ? m_size : m_size * m_at / m_file.rows.size();
    }

private:
    ImportFile m_file;
    qsizetype m_at = 0;
};

class VCardFile final : public RowSource {
public:
    // Rows are read straight from the device as they are asked for; position is the device's own.
    explicit VCardFile(QIODevice *device) : m_device(device), m_reader(device)
    {
        m_size = device->size();
        vcard = true;
    }
    std::optional<ImportRow> next() override { return m_reader.next(); }
    QStringList columns() const override { return phoneBookHeadings(); }
    qint64 position() const override { return m_device->pos(); }

private:
    QIODevice *m_device;
    VCard::Reader m_reader;
};

// Devices are read and decoded in 1 MiB pieces.
constexpr qint64 Piece = 1 << 20;
// The records a CSV's shape is judged by (readTable judges by all).
constexpr qsizetype SampleRecords = 1000;

class CsvFile final : public RowSource {
public:
    CsvFile(QIODevice *device, Encoding encoding, ImportTarget target)
        : m_device(device), m_decoder(encoding), m_target(target)
    {
        m_size = device->size();
        table.encoding = encoding;
    }

    // Reads the first records and finds the table's shape from them.
    bool start(const TableOptions &options, QString *error)
    {
        QString text;
        bool end = false;
        // Pieces are read until at least 40 line breaks, or the end of the file, to detect the
        // separator from.
        for (qsizetype lines = 0; !end && lines < 40;) {
            const std::optional<QString> piece = read(&end);
            if (!piece) {
                *error = m_error;
                return false;
            }
            lines += piece->count(QLatin1Char('\n'));
            text += *piece;
        }
        table.separator = options.separator.value_or(Csv::detectSeparator(text));
        m_parser = std::make_unique<Csv::Parser>(table.separator);
        // Then at least SampleRecords records are gathered, so the heading row, the mapping and
        // the visual-order check are judged on them.
        if (!parse(text, end) || !fill(SampleRecords)) {
            *error = m_error;
            return false;
        }
        // shapeTable takes the heading row out of m_pending and reverses the sample if asked.
        // Later batches are reversed in next().
        shapeTable(&table, &m_pending, m_target, options);
        m_record = table.firstRecord;
        m_maker = std::make_unique<RowMaker>(table, m_target);
        return true;
    }

    std::optional<ImportRow> next() override
    {
        // When the batch is used up, parsing continues until at least one more record waits; a
        // single piece can bring many.
        if (m_at >= m_pending.size()) {
            m_pending.clear();
            m_at = 0;
            if (!fill(1))
                return std::nullopt;
            if (m_pending.isEmpty())
                return std::nullopt;
            // Later batches are reversed here, since shapeTable handled only the sample.
            if (table.reversed) {
                for (QStringList &record : m_pending) {
                    for (QString &cell : record)
                        cell = VisualHebrew::toLogical(cell);
                }
            }
        }
        QStringList cells = std::move(m_pending[m_at++]);
        // Rows wider than the sample widen the table, so columns() can name their extra columns.
        table.columnCount = std::max(table.columnCount, int(cells.size()));
        return m_maker->make(std::move(cells), m_record++);
    }

    QStringList columns() const override { return tableColumns(table); }
    qint64 position() const override { return m_device->pos(); }

private:
    std::optional<QString> read(bool *end)
    {
        const QByteArray bytes = m_device->read(Piece);
        *end = bytes.isEmpty();
        std::optional<QString> text = m_decoder.decode(bytes);
        if (!text)
            m_error = QStringLiteral("הקובץ אינו קריא בקידוד %1").arg(encodingName(table.encoding));
        return text;
    }

    bool parse(const QString &text, bool end)
    {
        QString reason;
        // The parser is fed bytes, so the decoded text is re-encoded as UTF-8. At the end, finish
        // gives the parser the chance to complete a last record left open.
        if (!m_parser->feed(text.toUtf8(), &m_pending, &reason)
            || (end && !m_parser->finish(&m_pending, &reason))) {
            m_error = QStringLiteral("הקובץ אינו קובץ CSV תקין: ") + reason;
            return false;
        }
        m_ended = end;
        return true;
    }

    // Reads on until at least wanted records wait (or the file ends).
    bool fill(qsizetype wanted)
    {
        // Counts only the records not yet handed out.
        while (!m_ended && m_pending.size() - m_at < wanted) {
            bool end = false;
            const std::optional<QString> text = read(&end);
            if (!text || !parse(*text, end))
                return false;
        }
        return true;
    }

    QIODevice *m_device;
    StreamDecoder m_decoder;
    ImportTarget m_target;
    std::unique_ptr<Csv::Parser> m_parser;
    std::unique_ptr<RowMaker> m_maker;
    QList<QStringList> m_pending;
    qsizetype m_at = 0;
    int m_record = 1;
    bool m_ended = false;
};

// True when the whole device is text in encoding; it is read from its start
// and left there.
bool wholeIs(QIODevice *device, Encoding encoding)
{
    // The device must be seekable. Reading piece by piece through one StreamDecoder carries a
    // sequence split between two pieces over to the next.
    device->seek(0);
    StreamDecoder decoder(encoding);
    bool text = true;
    for (QByteArray piece; text && !(piece = device->read(Piece)).isEmpty();)
        text = decoder.decode(piece).has_value();
    device->seek(0);
    return text;
}

} // namespace

std::unique_ptr<RowSource> openRows(QIODevice *device, ImportTarget target, const TableOptions &options,
                                    QString *error)
{
    // peek reads ahead without taking bytes from the device.
    const QByteArray start = device->peek(4096);
    const bool utf16 = options.encoding == Encoding::Utf16 || VCard::isUtf16(start);
    const bool vcard = VCard::looksLikeVCard(start);
    // UTF-16, XML directories, and vCards aimed at the register are read whole. For those vCards
    // this lets readImportFile give its refusal. The size is taken before readAll moves the
    // position.
    if ((vcard && target != ImportTarget::PhoneBook) || utf16 || Directory::looksLikeDirectory(start)) {
        const qint64 size = device->size();
        std::optional<ImportFile> file = readImportFile(device->readAll(), target, options, error);
        if (!file)
            return nullptr;
        return std::make_unique<WholeFile>(std::move(*file), size);
    }
    if (vcard)
        return std::make_unique<VCardFile>(device);

    std::optional<Encoding> encoding = options.encoding;
    // A given encoding is checked over the whole file first, so a bad byte late in a large file
    // fails before any row is made.
    if (encoding && !wholeIs(device, *encoding)) {
        *error = QStringLiteral("הקובץ אינו קריא בקידוד %1").arg(encodingName(*encoding));
        return nullptr;
    }
    if (!encoding) {
        // As detectAndDecode: UTF-8, then the Hebrew code page the detector finds likelier.
        QList<Encoding> tried{Encoding::Utf8};
        // Marked UTF-8 tries nothing else. Otherwise the detector judges the first 1 MiB, and each
        // candidate is checked by reading the whole device once.
        if (!start.startsWith("\xef\xbb\xbf")) {
            const bool iso = detectCharset(device->peek(Piece)) == QByteArray("ISO-8859-8");
            tried += {iso ? Encoding::Iso88598 : Encoding::Windows1255,
                      iso ? Encoding::Windows1255 : Encoding::Iso88598};
        }
        for (const Encoding candidate : tried) {
            if (wholeIs(device, candidate)) {
                encoding = candidate;
                break;
            }
        }
        if (!encoding) {
            *error = QStringLiteral("הקובץ אינו קובץ טקסט קריא. נוסו הקידודים: UTF-8, UTF-16, Windows-1255, "
                                    "ISO-8859-8");
            return nullptr;
        }
    }
    auto csv = std::make_unique<CsvFile>(device, *encoding, target);
    if (!csv->start(options, error))
        return nullptr;
    return csv;
}

QStringList phoneBookHeadings()
{
    // Written in the order positionalMapping takes them, and each one is a known heading. So an
    // exported phone book reads back with its heading row found and both phones in their slots.
    return {QStringLiteral("שם"),
            QStringLiteral("טלפון 1"),
            QStringLiteral("טלפון 2"),
            QStringLiteral("כתובת"),
            QStringLiteral("דוא") + QChar(u'"') + QStringLiteral("ל"),
            QStringLiteral("הערה")};
}

QStringList registerHeadings(RegisterKind kind)
{
    // Each heading is in the headings table as Number, Name and Group, so an exported register is
    // recognised as having a heading row.
    return {kind == RegisterKind::Lines ? QStringLiteral("קו מס") : QStringLiteral("שלוחה מס"),
            QStringLiteral("שם"), QStringLiteral("מחלקה")};
}

} // namespace Exchange
