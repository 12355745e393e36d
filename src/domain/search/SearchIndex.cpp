#include "domain/search/SearchIndex.h"

#include "domain/guide/FamilyTrees.h"
#include "domain/guide/Literal.h"
#include "domain/guide/Navigator.h"

#include <QSet>

#include <algorithm>

namespace Search {

namespace {

const QString Separator = QStringLiteral(" · ");

MarkedText marked(const Query &query, const QString &text, bool numberField = false)
{
    return {text, matchedSpans(query, text, numberField)};
}

// Pieces joined by the separator, each keeping its marks.
MarkedText joined(const QList<MarkedText> &pieces)
{
    MarkedText whole;
    for (const MarkedText &piece : pieces) {
        if (piece.text.isEmpty())
            continue;
        if (!whole.text.isEmpty())
            whole.text += Separator;
        for (const Span &span : piece.marks)
            whole.marks.append({span.start + whole.text.size(), span.length});
        whole.text += piece.text;
    }
    return whole;
}

// A page line as one row: a line that breaks goes on after a space.
QString oneRow(QString line)
{
    return line.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).trimmed();
}

} // namespace

int Results::total() const
{
    int sum = 0;
    for (const ResultGroup &group : groups)
        sum += group.total;
    return sum;
}

void SearchIndex::setCodes(const FeatureCodeList &codes)
{
    if (m_codes && *m_codes == codes)
        return;
    m_codes = codes;
    indexGuide();
}

void SearchIndex::indexGuide()
{
    m_guide.clear();
    m_topics.clear();
    for (const Family &family : families()) {
        QSet<QString> seen;
        for (const QString &text : Navigator::familyTree(family).textsInOrder()) {
            if (seen.contains(text))
                continue;
            seen.insert(text);
            // Without the family's title: every page of a family carries it.
            const Navigator::TopicView view = Navigator::showTopic(text, family.value, QString(), *m_codes);
            if (view.action() == TopicAction::Nothing)
                continue;
            GuideTopic topic{&family, text, view.heading.trimmed(), {}, {}, {}, {}};
            for (const RenderedLine &line : view.rendered.lines) {
                if (!line.text.trimmed().isEmpty())
                    topic.lines << oneRow(line.text);
            }
            topic.titleWords = fieldWords(topic.text, false);
            topic.headingWords = fieldWords(topic.heading, false);
            for (const QString &line : std::as_const(topic.lines))
                topic.lineWords.append(fieldWords(line, false));
            QList<WordIndex::Field> fields{{text + u' ' + topic.heading, true, false}};
            for (const QString &line : std::as_const(topic.lines))
                fields.append({line, false, false});
            m_guide.add(fields);
            m_topics.push_back(topic);
        }
    }
    m_guide.sortNewForms();
}

QHash<EntryId, int> &SearchIndex::documentsOf(Group group)
{
    return m_byId[int(group)];
}

void SearchIndex::setEntries(const QList<RegisterEntry> &extensions, const QList<RegisterEntry> &lines,
                             const QList<PhoneBookEntry> &book)
{
    m_entries.clear();
    m_documents.clear();
    for (QHash<EntryId, int> &ids : m_byId)
        ids.clear();
    m_hasEntries = true;
    m_documents.reserve(std::size_t(extensions.size() + lines.size() + book.size()));
    for (const auto &[group, count] :
         {std::pair(Group::Extensions, extensions.size()), std::pair(Group::Lines, lines.size()),
          std::pair(Group::PhoneBook, book.size())})
        documentsOf(group).reserve(count);
    for (const RegisterEntry &entry : extensions)
        putRegister(RegisterKind::Extensions, entry);
    for (const RegisterEntry &entry : lines)
        putRegister(RegisterKind::Lines, entry);
    for (const PhoneBookEntry &entry : book)
        putPhoneBook(entry);
    m_entries.sortNewForms();
}

QList<WordIndex::Field> SearchIndex::registerFields(const RegisterEntry &entry)
{
    return {{entry.number, true, true}, {entry.name, true, false}, {entry.group, false, false}};
}

QList<WordIndex::Field> SearchIndex::phoneBookFields(const PhoneBookEntry &entry)
{
    QList<WordIndex::Field> fields;
    fields.reserve(PhoneBookEntry::FieldCount);
    for (int f = 0; f < PhoneBookEntry::FieldCount; ++f) {
        const bool phone = f == PhoneBookEntry::Phone1 || f == PhoneBookEntry::Phone2;
        fields.append({entry.fields[f], f == PhoneBookEntry::Name || phone, phone});
    }
    return fields;
}

void SearchIndex::putEntry(const EntryDocument &document, const QList<WordIndex::Field> &fields)
{
    removeEntry(document.group, document.id);
    const int number = m_entries.add(fields);
    m_documents.push_back(document);
    documentsOf(document.group).insert(document.id, number);
}

void SearchIndex::removeEntry(Group group, EntryId id)
{
    QHash<EntryId, int> &documents = documentsOf(group);
    const auto found = documents.constFind(id);
    if (found == documents.cend())
        return;
    m_entries.remove(*found);
    m_documents[std::size_t(*found)] = {group, NoEntry, {}, {}};
    documents.erase(found);
}

void SearchIndex::putRegister(RegisterKind kind, const RegisterEntry &entry)
{
    const Group group = kind == RegisterKind::Lines ? Group::Lines : Group::Extensions;
    putEntry({group, entry.id, entry, {}}, registerFields(entry));
}

void SearchIndex::removeRegister(RegisterKind kind, EntryId id)
{
    removeEntry(kind == RegisterKind::Lines ? Group::Lines : Group::Extensions, id);
}

void SearchIndex::putPhoneBook(const PhoneBookEntry &entry)
{
    putEntry({Group::PhoneBook, entry.id, {}, entry}, phoneBookFields(entry));
}

void SearchIndex::removePhoneBook(EntryId id)
{
    removeEntry(Group::PhoneBook, id);
}

Results SearchIndex::search(QStringView text, const Family &shown, int perGroup)
{
    Results results;
    results.query = parseQuery(text);
    for (int g = 0; g < GroupCount; ++g)
        results.groups[g].group = Group(g);
    if (results.query.isEmpty())
        return results;

    std::array<QList<WordIndex::Hit>, GroupCount> hits;
    if (m_codes) {
        for (const WordIndex::Hit &hit : m_guide.find(results.query)) {
            const bool onShow = m_topics[hit.document].family == &shown;
            hits[int(onShow ? Group::FamilyOnShow : Group::OtherFamilies)].append(hit);
        }
    }
    for (const WordIndex::Hit &hit : m_entries.find(results.query))
        hits[int(m_documents[hit.document].group)].append(hit);

    // Best first; equals in the order they were indexed (the tree's order for topics).
    const auto better = [](const WordIndex::Hit &a, const WordIndex::Hit &b) {
        return a.score != b.score ? a.score > b.score : a.document < b.document;
    };
    for (int g = 0; g < GroupCount; ++g) {
        QList<WordIndex::Hit> &list = hits[g];
        ResultGroup &group = results.groups[g];
        group.total = int(list.size());
        const qsizetype shownCount = std::min<qsizetype>(perGroup, list.size());
        std::partial_sort(list.begin(), list.begin() + shownCount, list.end(), better);
        for (qsizetype i = 0; i < shownCount; ++i) {
            Result result = g <= int(Group::OtherFamilies)
                                ? guideResult(results.query, m_topics[list[i].document])
                                : entryResult(results.query, m_documents[list[i].document]);
            result.group = Group(g);
            result.score = list[i].score;
            group.results.append(result);
        }
    }
    return results;
}

Result SearchIndex::guideResult(const Query &query, const GuideTopic &topic) const
{
    Result result;
    result.family = topic.family;
    result.topic = topic.text;
    result.title = {topic.text, matchedSpans(query, topic.titleWords)};
    // The line with the most matched words; the heading when no line matched.
    if (!query.titlesOnly) {
        for (qsizetype i = 0; i < topic.lines.size(); ++i) {
            QList<Span> marks = matchedSpans(query, topic.lineWords[i]);
            if (marks.size() > result.detail.marks.size()) {
                result.detail = {topic.lines[i], marks};
                result.line = int(i);
            }
        }
    }
    // The heading where it holds more of the words than any line.
    const MarkedText heading{topic.heading, matchedSpans(query, topic.headingWords)};
    if (result.line < 0 || heading.marks.size() > result.detail.marks.size()) {
        result.detail = heading;
        result.line = -1;
    }
    return result;
}

Result SearchIndex::entryResult(const Query &query, const EntryDocument &document) const
{
    Result result;
    result.id = document.id;
    if (document.group == Group::PhoneBook) {
        const PhoneBookEntry &entry = document.bookEntry;
        result.title = marked(query, entry.name());
        QList<MarkedText> details{marked(query, entry.fields[PhoneBookEntry::Phone1], true),
                                  marked(query, entry.fields[PhoneBookEntry::Phone2], true)};
        // The other fields only where they matched.
        for (const int f : {PhoneBookEntry::Address, PhoneBookEntry::Email, PhoneBookEntry::Remark}) {
            MarkedText field = marked(query, oneRow(entry.fields[f]));
            if (!field.marks.isEmpty() && !query.titlesOnly)
                details.append(field);
        }
        result.detail = joined(details);
        return result;
    }
    const RegisterEntry &entry = document.registerEntry;
    result.title = marked(query, entry.name);
    result.detail = joined({marked(query, entry.number, true), marked(query, entry.group)});
    return result;
}

QString groupTitle(Group group, const Family &shown)
{
    switch (group) {
    case Group::FamilyOnShow:
        return QStringLiteral("הוראות הפעלה - ") + fromView(shown.heading).trimmed();
    case Group::OtherFamilies:
        return QStringLiteral("הוראות הפעלה - טלפונים אחרים");
    case Group::Extensions:
        return QStringLiteral("רשימת שלוחות");
    case Group::Lines:
        return QStringLiteral("רשימת קווים");
    case Group::PhoneBook:
        return QStringLiteral("ספר טלפונים");
    }
    return {};
}

QString groupKey(Group group)
{
    static const std::array<QString, GroupCount> keys{
        QStringLiteral("guide"), QStringLiteral("otherFamilies"), QStringLiteral("extensions"),
        QStringLiteral("lines"), QStringLiteral("phoneBook")};
    return keys[int(group)];
}

const Family *familyByName(QStringView name)
{
    for (const Family &family : families()) {
        if (familyName(family).compare(name, Qt::CaseInsensitive) == 0)
            return &family;
    }
    return nullptr;
}

QString familyName(const Family &family)
{
    // The button's name after its "cmd": NT, DT, T7600, Simple.
    return fromView(family.button).mid(3).toUpper();
}

} // namespace Search
