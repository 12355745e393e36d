#include "domain/exchange/Import.h"

#include "domain/exchange/Csv.h"
#include "domain/exchange/VCard.h"
#include "domain/exchange/VisualHebrew.h"

#include <QHash>
#include <QSet>

namespace Exchange {

namespace {

const QString Gershayim = QStringLiteral("\"\u05f4'\u05f3`");
// Why a row whose number the register holds is not added.
const QString StoredAlready = QStringLiteral("המספר קיים ברשימה");

// A heading as compared: lower case, without quotes or gershayim, single spaces.
QString headingKey(const QString &heading)
{
    QString key = heading.toLower();
    for (const QChar mark : Gershayim)
        key.remove(mark);
    key.replace(QLatin1Char('_'), QLatin1Char(' '));
    return key.simplified();
}

const QHash<QString, Field> &headings()
{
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
        return t;
    }();
    return table;
}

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
    bool email = false;
    for (const QString &heading : header) {
        Field field = fieldForHeading(heading, target);
        // One e-mail box: the first column that holds one.
        if (field == Field::Email && std::exchange(email, true))
            field = Field::Ignore;
        mapping.append(field);
    }
    return mapping;
}

QString tooLong(const QString &title, int limit, qsizetype length)
{
    return QStringLiteral("%1 ארוך מ-%2 תווים (%3)").arg(title).arg(limit).arg(length);
}

// A spreadsheet's guard against formulas, put there by an export: "'=…".
QString unguarded(const QString &value)
{
    if (value.size() > 1 && value.front() == QLatin1Char('\'')
        && QStringLiteral("=+-@").contains(value.at(1)))
        return value.mid(1);
    return value;
}

QString problemText(RegisterRules::Problem problem)
{
    return RegisterRules::problemMessage(problem);
}

} // namespace

RegisterKind registerKind(ImportTarget target)
{
    return target == ImportTarget::Lines ? RegisterKind::Lines : RegisterKind::Extensions;
}

QList<Field> fieldsFor(ImportTarget target)
{
    if (target == ImportTarget::PhoneBook)
        return {Field::Ignore,  Field::Name,  Field::NamePart, Field::Phone,
                Field::Address, Field::Email, Field::Note};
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
    }
    return {};
}

Field fieldForHeading(const QString &heading, ImportTarget target)
{
    Field field = headings().value(headingKey(heading), Field::Ignore);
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
    return field;
}

std::optional<Table> readTable(const QByteArray &bytes, ImportTarget target, const TableOptions &options,
                               QString *error)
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

    table.separator = options.separator.value_or(Csv::detectSeparator(text));
    QString reason;
    std::optional<QList<QStringList>> records = Csv::parse(text, table.separator, &reason);
    if (!records) {
        *error = QStringLiteral("הקובץ אינו קובץ CSV תקין: ") + reason;
        return std::nullopt;
    }

    QStringList sample;
    for (const QStringList &record : *records)
        sample += record;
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
        table.hasHeader = options.header.value_or(
            std::any_of(named.begin(), named.end(), [](Field f) { return f != Field::Ignore; }));
    }
    if (table.hasHeader) {
        table.header = records->takeFirst();
        table.firstRecord = 2;
    }
    if (options.mapping) {
        table.mapping = *options.mapping;
    } else if (table.hasHeader) {
        table.mapping = headingMapping(table.header, target);
    } else {
        table.mapping = positionalMapping(target, table.columnCount);
    }
    while (table.mapping.size() < table.columnCount)
        table.mapping.append(Field::Ignore);
    table.records = std::move(*records);
    return table;
}

std::optional<OnDuplicate> onDuplicateFromName(const QString &name)
{
    if (name == QLatin1String("skip"))
        return OnDuplicate::Skip;
    if (name == QLatin1String("replace"))
        return OnDuplicate::Replace;
    if (name == QLatin1String("stop"))
        return OnDuplicate::Stop;
    return std::nullopt;
}

QStringList tableColumns(const Table &table)
{
    QStringList columns = table.header;
    for (int i = int(columns.size()); i < table.columnCount; ++i)
        columns.append(fieldTitle(table.mapping.value(i, Field::Ignore)));
    return columns;
}

QList<ImportRow> rowsFromTable(const Table &table, ImportTarget target)
{
    const bool wholeName = table.mapping.contains(Field::Name);
    QList<ImportRow> rows;
    rows.reserve(table.records.size());
    for (qsizetype r = 0; r < table.records.size(); ++r) {
        ImportRow row;
        row.record = int(r) + table.firstRecord;
        row.cells = table.records.at(r);
        QStringList name, parts, phones, address;
        QString number, group, email, note;
        for (qsizetype c = 0; c < row.cells.size(); ++c) {
            const QString value = unguarded(row.cells.at(c).trimmed());
            if (value.isEmpty())
                continue;
            switch (table.mapping.value(c, Field::Ignore)) {
            case Field::Ignore:
                break;
            case Field::Number:
                number = value;
                break;
            case Field::Name:
                name.append(value);
                break;
            case Field::NamePart:
                parts.append(value);
                break;
            case Field::Group:
                group = value;
                break;
            case Field::Phone:
                // Google puts several numbers of one kind in a cell, between " ::: ".
                for (const QString &phone : value.split(QStringLiteral(":::"), Qt::SkipEmptyParts))
                    phones.append(phone.trimmed());
                break;
            case Field::Address:
                address.append(value);
                break;
            case Field::Email:
                email = value;
                break;
            case Field::Note:
                note = note.isEmpty() ? value : note + QLatin1Char('\n') + value;
                break;
            }
        }
        const QString fullName = (wholeName ? name : parts).join(QLatin1Char(' '));
        if (target == ImportTarget::PhoneBook) {
            row.contact.fields[PhoneBookEntry::Name] = fullName;
            row.contact.fields[PhoneBookEntry::Phone1] = phones.value(0);
            row.contact.fields[PhoneBookEntry::Phone2] = phones.value(1);
            // A line break in an address cell becomes a comma: the box is one line.
            QString joined = address.join(QStringLiteral(", "));
            joined.replace(QStringLiteral("\r\n"), QStringLiteral(", "))
                .replace(QLatin1Char('\n'), QStringLiteral(", "));
            row.contact.fields[PhoneBookEntry::Address] = joined;
            row.contact.fields[PhoneBookEntry::Email] = email;
            row.contact.fields[PhoneBookEntry::Remark] = note;
            if (phones.size() > 2)
                row.reason = QStringLiteral("מספרים שלא נשמרו: ") + phones.mid(2).join(QStringLiteral(", "));
        } else {
            row.entry.number = number;
            row.entry.name = fullName;
            row.entry.group = group.isEmpty() ? RegisterRules::defaultGroup(registerKind(target)) : group;
        }
        rows.append(std::move(row));
    }
    return rows;
}

ImportPlan planRegister(QList<ImportRow> rows, const QStringList &columns, RegisterKind kind,
                        const QList<RegisterEntry> &stored, OnDuplicate onDuplicate)
{
    ImportPlan plan;
    plan.target = kind == RegisterKind::Lines ? ImportTarget::Lines : ImportTarget::Extensions;
    plan.columns = columns;
    QHash<QString, EntryId> storedIds;
    for (const RegisterEntry &entry : stored)
        storedIds.insert(entry.number, entry.id);
    QHash<QString, int> seen; // number -> record that took it
    for (ImportRow &row : rows) {
        if (row.action == ImportRow::Reject)
            continue;
        const RegisterEntry &entry = row.entry;
        if (const RegisterRules::Problem problem = RegisterRules::checkNew(entry);
            problem != RegisterRules::Problem::None) {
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
        } else if (const auto first = seen.constFind(entry.number); first != seen.cend()) {
            row.action = ImportRow::Reject;
            row.reason = QStringLiteral("המספר כבר מופיע בקובץ, ברשומה %1").arg(first.value());
        } else if (const auto same = storedIds.constFind(entry.number); same != storedIds.cend()) {
            seen.insert(entry.number, row.record);
            switch (onDuplicate) {
            case OnDuplicate::Skip:
                row.action = ImportRow::Skip;
                row.reason = StoredAlready;
                break;
            case OnDuplicate::Replace:
                row.action = ImportRow::Replace;
                row.entry.id = same.value();
                break;
            case OnDuplicate::Stop:
                row.action = ImportRow::Skip;
                row.reason = StoredAlready;
                if (!plan.stopped) {
                    plan.stopped = true;
                    plan.stopReason =
                        QStringLiteral("המספר %1 (רשומה %2) קיים ברשימה; הייבוא נעצר ודבר לא נשמר")
                            .arg(entry.number)
                            .arg(row.record);
                }
                break;
            }
        } else {
            seen.insert(entry.number, row.record);
            row.action = ImportRow::Add;
        }
    }
    plan.rows = std::move(rows);
    return plan;
}

ImportPlan planPhoneBook(QList<ImportRow> rows, const QStringList &columns,
                         const QList<PhoneBookEntry> &stored)
{
    ImportPlan plan;
    plan.target = ImportTarget::PhoneBook;
    plan.columns = columns;
    QSet<QStringList> known;
    const auto key = [](const PhoneBookEntry &entry) {
        return QStringList(entry.fields.begin(), entry.fields.end());
    };
    for (const PhoneBookEntry &entry : stored)
        known.insert(key(entry));
    static const QStringList titles = phoneBookHeadings();
    for (ImportRow &row : rows) {
        if (row.action == ImportRow::Reject)
            continue;
        if (!PhoneBookRules::canSave(row.contact)) {
            row.action = ImportRow::Reject;
            row.reason = QStringLiteral("חסר שם");
            continue;
        }
        QString problem;
        for (int i = 0; i < PhoneBookEntry::FieldCount && problem.isEmpty(); ++i) {
            const int limit =
                i == PhoneBookEntry::Remark ? PhoneBookRules::RemarkLimit : PhoneBookRules::LineLimit;
            if (row.contact.fields[i].size() > limit)
                problem =
                    tooLong(QStringLiteral("השדה ") + titles.at(i), limit, row.contact.fields[i].size());
        }
        if (!problem.isEmpty()) {
            row.action = ImportRow::Reject;
            row.reason = problem;
        } else if (known.contains(key(row.contact))) {
            row.action = ImportRow::Skip;
            row.reason = QStringLiteral("הרשומה כבר קיימת בספר הטלפונים");
        } else {
            known.insert(key(row.contact));
            row.action = ImportRow::Add;
        }
    }
    plan.rows = std::move(rows);
    return plan;
}

int ImportPlan::count(ImportRow::Action action) const
{
    return int(
        std::count_if(rows.begin(), rows.end(), [action](const ImportRow &r) { return r.action == action; }));
}

QList<RegisterEntry> ImportPlan::registerWrites() const
{
    QList<RegisterEntry> writes;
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
        while (cells.size() < columns.size())
            cells.append(QString());
        text += Csv::record(cells << row.reason);
    }
    return *encode(text, Encoding::Utf8);
}

std::optional<ImportFile> readImportFile(const QByteArray &bytes, ImportTarget target,
                                         const TableOptions &options, QString *error)
{
    ImportFile file;
    if (target == ImportTarget::PhoneBook && VCard::looksLikeVCard(bytes)) {
        file.vcard = true;
        file.columns = phoneBookHeadings();
        file.rows = VCard::read(bytes);
        return file;
    }
    std::optional<Table> table = readTable(bytes, target, options, error);
    if (!table)
        return std::nullopt;
    file.table = std::move(*table);
    file.columns = tableColumns(file.table);
    file.rows = rowsFromTable(file.table, target);
    return file;
}

QStringList phoneBookHeadings()
{
    return {QStringLiteral("שם"),
            QStringLiteral("טלפון 1"),
            QStringLiteral("טלפון 2"),
            QStringLiteral("כתובת"),
            QStringLiteral("דוא") + QChar(u'"') + QStringLiteral("ל"),
            QStringLiteral("הערה")};
}

QStringList registerHeadings(RegisterKind kind)
{
    return {kind == RegisterKind::Lines ? QStringLiteral("קו מס") : QStringLiteral("שלוחה מס"),
            QStringLiteral("שם"), QStringLiteral("מחלקה")};
}

} // namespace Exchange
