/*
 * Keeps one searchable index over guide topics and over register and phone book entries, and turns
 * a typed text into ranked, marked results. Guide topics go into m_guide, with m_topics in the
 * same document order, and are rebuilt whenever setCodes gets different codes. Entries are split
 * across two shards, each with its own WordIndex, and m_byId maps each entry's identity to its
 * shard and document number. A put or remove updates only the affected document. Every change
 * clears the one-character results kept by searchAhead. A search collects hits from the guide and
 * both shards into per-group lists, partially sorts each list, and builds marked text only for the
 * results shown.
 */
#include "domain/search/SearchIndex.h"

#include "domain/guide/FamilyTrees.h"
#include "domain/guide/Literal.h"
#include "domain/guide/Navigator.h"

#include <QSet>

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

namespace Search {

namespace {

const QString Separator = QStringLiteral(" · ");

// numberField makes the whole text count as one number word, so a phone number is marked as a
// single span.
MarkedText marked(const Query &query, const QString &text, bool numberField = false)
{
    return {text, matchedSpans(query, text, numberField)};
}

// Pieces joined by the separator, each keeping its marks.
MarkedText joined(const QList<MarkedText> &pieces)
{
    // Empty pieces are skipped, so no separator is doubled or left dangling.
    MarkedText whole;
    for (const MarkedText &piece : pieces) {
        if (piece.text.isEmpty())
            continue;
        if (!whole.text.isEmpty())
            whole.text += Separator;
        // Marks are shifted by the length already written, separator included. For example, "123"
        // marked (0,3) followed by "Sales" marked (0,5) gives "123 · Sales", with the second mark
        // at (6,5).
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
    // Counts every hit of every group, including those beyond perGroup that were never turned into
    // results.
    int sum = 0;
    for (const ResultGroup &group : groups)
        sum += group.total;
    return sum;
}

void SearchIndex::setCodes(const FeatureCodeList &codes)
{
    // The first call always indexes, because m_codes starts empty; later calls with equal codes
    // keep the current guide.
    if (m_codes && *m_codes == codes)
        return;
    m_codes = codes;
    indexGuide();
}

QList<WordIndex::Field> GuideDocument::fields(QString *title) const
{
    *title = topic + u' ' + heading;
    // The title field comes first and is the only primary field; every page line follows as a
    // non-primary, non-number field.
    QList<WordIndex::Field> all{{*title, true, false}};
    for (const QString &line : lines)
        all.append({line, false, false});
    return all;
}

std::vector<GuideDocument> guideDocuments(const FeatureCodeList &codes)
{
    std::vector<GuideDocument> documents;
    for (const Family &family : families()) {
        // seen is per family, so a text repeated in one family's tree gives one document, while
        // the same text in two families gives two.
        QSet<QString> seen;
        for (const QString &text : Navigator::familyTree(family).textsInOrder()) {
            if (seen.contains(text))
                continue;
            seen.insert(text);
            // Without the family's title: every page of a family carries it.
            const Navigator::TopicView view = Navigator::showTopic(text, family.value, QString(), codes);
            // Topics that show nothing for these codes get no document at all.
            if (view.action() == TopicAction::Nothing)
                continue;
            GuideDocument document{&family, text, view.heading.trimmed(), {}};
            for (const RenderedLine &line : view.rendered.lines) {
                // Blank lines are dropped, so Result::line counts only the kept lines.
                if (!line.text.trimmed().isEmpty())
                    document.lines << oneRow(line.text);
            }
            documents.push_back(document);
        }
    }
    return documents;
}

std::array<WordIndex::Field, 3> registerFields(const RegisterEntry &entry)
{
    // The number is a primary number field, the name is primary, and the department is neither.
    return {{{entry.number, true, true}, {entry.name, true, false}, {entry.group, false, false}}};
}

void SearchIndex::indexGuide()
{
    // One topic is pushed for each add, in the same order, so a guide document number is also the
    // topic's position in m_topics.
    m_ahead.clear();
    m_guide.clear();
    m_topics.clear();
    for (GuideDocument &document : guideDocuments(*m_codes)) {
        QString title;
        m_guide.add(document.fields(&title));
        GuideTopic topic{document.family, std::move(document.topic), std::move(document.heading), {}, {}};
        // The lines are joined into one string, with cumulative ends: "ab" and "cde" give "abcde"
        // and ends [2,5], so line(1) is mid(2,3).
        qsizetype length = 0;
        for (const QString &line : std::as_const(document.lines))
            length += line.size();
        topic.lines.reserve(length);
        topic.lineEnds.reserve(document.lines.size());
        for (const QString &line : std::as_const(document.lines)) {
            topic.lines += line;
            topic.lineEnds.append(int(topic.lines.size()));
        }
        m_topics.push_back(std::move(topic));
    }
    m_topics.shrink_to_fit();
    m_guide.sortNewForms();
}

void SearchIndex::setEntries(const QList<RegisterEntry> &extensions, const QList<RegisterEntry> &lines,
                             const QList<PhoneBookEntry> &book)
{
    m_ahead.clear();
    m_extensions = extensions;
    m_lines = lines;
    m_book = book;
    for (Shard &shard : m_shards)
        shard = {};
    for (QHash<EntryId, DocumentPlace> &ids : m_byId)
        ids.clear();
    // The lists are replaced whole, so every shard and identity map is emptied first and refilled
    // below.
    m_hasEntries = true;

    // The entries in one row (extensions, lines, phone book), cut where each
    // half has about the same work: a phone book entry has about three times
    // the words of a register entry.
    const std::array<std::pair<Group, qsizetype>, 3> groups{{{Group::Extensions, extensions.size()},
                                                             {Group::Lines, lines.size()},
                                                             {Group::PhoneBook, book.size()}}};
    const qsizetype registerCount = extensions.size() + lines.size();
    const qsizetype total = registerCount + book.size();
    // Work is weighted three to one for the phone book. With 100 extensions, 50 lines and 300 book
    // entries, registerCount is 150 and half is (150+900)/2 = 525. The cut is then 150 + (375+2)/3
    // = 275, so each shard gets about 525 units of work.
    const qsizetype half = (registerCount + 3 * book.size()) / 2;
    // The min keeps the cut inside the entries when the division rounds up.
    const qsizetype cut =
        std::min(total, half <= registerCount ? half : registerCount + (half - registerCount + 2) / 3);
    // The three lists are walked as one range; offset turns a position in that range into a
    // position in the current group, and groups outside [from,to) add nothing.
    const auto fill = [this, &groups](Shard *shard, qsizetype from, qsizetype to) {
        shard->documents.reserve(std::size_t(to - from));
        qsizetype offset = 0;
        for (const auto &[group, count] : groups) {
            for (qsizetype i = std::max<qsizetype>(from - offset, 0); i < std::min(to - offset, count); ++i)
                indexEntry(shard, group, i);
            offset += count;
        }
        shard->index.sortNewForms();
    };
    // The halves share only the lists, which neither changes. What fails on
    // the second thread fails here, once both halves have stopped.
    std::exception_ptr failed;
    const auto fillSecond = [&] {
        try {
            fill(&m_shards[1], cut, total);
        } catch (...) {
            failed = std::current_exception();
        }
    };
    {
        // If no thread can be started, the second half is filled on this thread first. Leaving the
        // block joins the jthread, so both halves are finished before failed is read.
        std::jthread second;
        try {
            second = std::jthread(fillSecond);
        } catch (const std::system_error &) {
            fillSecond();
        }
        fill(&m_shards[0], 0, cut);
    }
    if (failed)
        std::rethrow_exception(failed);

    for (const auto &[group, count] : groups)
        m_byId[int(group)].reserve(count);
    // Shard 0 is visited before shard 1, in indexing order, so a duplicated identity keeps its
    // last position and the earlier document is removed from its index.
    for (int s = 0; s < ShardCount; ++s) {
        Shard &shard = m_shards[s];
        for (std::size_t d = 0; d < shard.documents.size(); ++d) {
            const EntryDocument &document = shard.documents[d];
            // Two entries with one identity: the later one stays.
            removeEntry(document.group, idOf(document.group, document.entry));
            m_byId[int(document.group)].insert(idOf(document.group, document.entry), {s, int(d)});
        }
    }
}

void SearchIndex::takeEntries(SearchIndex &&from)
{
    // Kept results from both indexes are dropped, since their entries change. The codes, guide and
    // topics of this index stay untouched.
    m_ahead.clear();
    from.m_ahead.clear();
    m_hasEntries = from.m_hasEntries;
    m_extensions = std::move(from.m_extensions);
    m_lines = std::move(from.m_lines);
    m_book = std::move(from.m_book);
    m_shards = std::move(from.m_shards);
    m_byId = std::move(from.m_byId);
    m_hits = std::move(from.m_hits);
    // from no longer reports entries, because its lists have been moved out.
    from.m_hasEntries = false;
}

void SearchIndex::indexEntry(Shard *shard, Group group, qsizetype entry) const
{
    if (group == Group::PhoneBook) {
        const PhoneBookEntry &stored = m_book.at(entry);
        std::array<WordIndex::Field, PhoneBookEntry::FieldCount> fields;
        for (int f = 0; f < PhoneBookEntry::FieldCount; ++f) {
            // Both phone fields are primary number fields, and the name is primary.
            const bool phone = f == PhoneBookEntry::Phone1 || f == PhoneBookEntry::Phone2;
            fields[f] = {stored.fields[f], f == PhoneBookEntry::Name || phone, phone};
        }
        shard->index.add(fields.data(), qsizetype(fields.size()));
    } else {
        const std::array<WordIndex::Field, 3> fields = registerFields(registerList(group).at(entry));
        shard->index.add(fields.data(), qsizetype(fields.size()));
    }
    // Documents are pushed in the order they were added, so a document's position matches its
    // document number in the shard's index.
    shard->documents.push_back({group, entry});
}

EntryId SearchIndex::idOf(Group group, qsizetype entry) const
{
    return group == Group::PhoneBook ? m_book.at(entry).id : registerList(group).at(entry).id;
}

void SearchIndex::putEntry(Group group, qsizetype entry)
{
    // The old document of the same identity is removed before the new one is indexed. The new one
    // is always the last document of its shard.
    m_ahead.clear();
    const EntryId id = idOf(group, entry);
    removeEntry(group, id);
    // Into the half with fewer entries.
    const int s = m_shards[0].documents.size() <= m_shards[1].documents.size() ? 0 : 1;
    indexEntry(&m_shards[s], group, entry);
    m_byId[int(group)].insert(id, {s, int(m_shards[s].documents.size() - 1)});
}

void SearchIndex::removeEntry(Group group, EntryId id)
{
    m_ahead.clear();
    QHash<EntryId, DocumentPlace> &documents = m_byId[int(group)];
    const auto found = documents.constFind(id);
    // An unknown identity leaves everything as it was.
    if (found == documents.cend())
        return;
    Shard &shard = m_shards[found->shard];
    shard.index.remove(found->document);
    // The slot is kept and only marked, so the document numbers of later documents do not move.
    shard.documents[std::size_t(found->document)].entry = -1;
    documents.erase(found);
}

void SearchIndex::putRegister(RegisterKind kind, const RegisterEntry &entry)
{
    const Group group = kind == RegisterKind::Lines ? Group::Lines : Group::Extensions;
    QList<RegisterEntry> &list = group == Group::Lines ? m_lines : m_extensions;
    // The old entry stays in the list; only its indexed document is removed.
    list.append(entry);
    putEntry(group, list.size() - 1);
}

void SearchIndex::removeRegister(RegisterKind kind, EntryId id)
{
    removeEntry(kind == RegisterKind::Lines ? Group::Lines : Group::Extensions, id);
}

void SearchIndex::putPhoneBook(const PhoneBookEntry &entry)
{
    m_book.append(entry);
    putEntry(Group::PhoneBook, m_book.size() - 1);
}

void SearchIndex::removePhoneBook(EntryId id)
{
    removeEntry(Group::PhoneBook, id);
}

Results SearchIndex::search(QStringView text, const Family &shown, int perGroup)
{
    // Only a one-character text can have kept results. Any other text, or a miss, searches now.
    if (text.size() == 1) {
        if (const Ahead *kept = keptAhead(text.front(), shown, perGroup))
            return kept->results;
    }
    return searchNow(text, shown, perGroup);
}

const SearchIndex::Ahead *SearchIndex::keptAhead(QChar text, const Family &shown, int perGroup) const
{
    const auto found = std::find_if(m_ahead.cbegin(), m_ahead.cend(), [&](const Ahead &kept) {
        // Family is compared by address, so kept results belong to that exact family object.
        return kept.text == text && kept.shown == &shown && kept.perGroup == perGroup;
    });
    return found == m_ahead.cend() ? nullptr : &*found;
}

void SearchIndex::searchAhead(QChar text, const Family &shown, int perGroup)
{
    if (keptAhead(text, shown, perGroup))
        return;
    // Searching directly avoids search(), which would look up the kept results a second time.
    m_ahead.push_back({text, &shown, perGroup, searchNow(QStringView(&text, 1), shown, perGroup)});
}

Results SearchIndex::searchNow(QStringView text, const Family &shown, int perGroup)
{
    Results results;
    results.query = parseQuery(text);
    for (int g = 0; g < GroupCount; ++g)
        results.groups[g].group = Group(g);
    if (results.query.isEmpty())
        return results;

    // Kept between searches, so that a search allocates only for its results.
    std::array<std::vector<WordIndex::Hit>, GroupCount> &hits = m_hits;
    for (std::vector<WordIndex::Hit> &list : hits)
        list.clear();
    // Until setCodes has run, the guide adds no hits.
    if (m_codes) {
        for (const WordIndex::Hit &hit : m_guide.find(results.query)) {
            const bool onShow = m_topics[hit.document].family == &shown;
            hits[int(onShow ? Group::FamilyOnShow : Group::OtherFamilies)].push_back(hit);
        }
    }
    // An entry's hit by its place in its group's list, which keeps the order
    // they were indexed in across the halves.
    for (Shard &shard : m_shards) {
        for (const WordIndex::Hit &hit : shard.index.find(results.query)) {
            const EntryDocument &document = shard.documents[std::size_t(hit.document)];
            // The shard's document number is replaced by the entry's place in its group's list, so
            // ties break by list position whichever shard the entry is in.
            hits[int(document.group)].push_back({int(document.entry), hit.score});
        }
    }

    // Best first; equals in the order they were indexed (the tree's order for topics).
    const auto better = [](const WordIndex::Hit &a, const WordIndex::Hit &b) {
        // Higher score first; on equal scores, the lower document or list position comes first.
        return a.score != b.score ? a.score > b.score : a.document < b.document;
    };
    for (int g = 0; g < GroupCount; ++g) {
        std::vector<WordIndex::Hit> &list = hits[g];
        ResultGroup &group = results.groups[g];
        group.total = int(list.size());
        // Only the shown part is sorted. For example, 120 hits with perGroup 50 give a total of
        // 120 and 50 results.
        const qsizetype shownCount = std::min<qsizetype>(perGroup, qsizetype(list.size()));
        std::partial_sort(list.begin(), list.begin() + shownCount, list.end(), better);
        for (qsizetype i = 0; i < shownCount; ++i) {
            // The two guide groups come first in Group, so g up to OtherFamilies indexes m_topics
            // and higher values index entries.
            Result result = g <= int(Group::OtherFamilies)
                                ? guideResult(results.query, m_topics[list[i].document])
                                : entryResult(results.query, {Group(g), list[i].document});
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
    result.title = marked(query, topic.text);
    // The line with the most matched words; the heading when no line matched.
    if (!query.titlesOnly) {
        for (qsizetype i = 0; i < topic.lineCount(); ++i) {
            QList<Span> marks = matchedSpans(query, topic.line(i));
            // The comparison is strict and detail starts with no marks, so the first line with the
            // most marks wins and a line with none is never chosen.
            if (marks.size() > result.detail.marks.size()) {
                result.detail = {topic.line(i).toString(), marks};
                result.line = int(i);
            }
        }
    }
    // The heading where it holds more of the words than any line.
    const MarkedText heading = marked(query, topic.heading);
    // The heading is used when no line was chosen, including whenever titlesOnly is set, or when
    // it holds strictly more matched words.
    if (result.line < 0 || heading.marks.size() > result.detail.marks.size()) {
        result.detail = heading;
        result.line = -1;
    }
    return result;
}

Result SearchIndex::entryResult(const Query &query, const EntryDocument &document) const
{
    Result result;
    result.id = idOf(document.group, document.entry);
    if (document.group == Group::PhoneBook) {
        const PhoneBookEntry &entry = m_book.at(document.entry);
        result.title = marked(query, entry.name());
        // Both phones are always part of the detail, even without a match; joined drops them when
        // they are empty.
        QList<MarkedText> details{marked(query, entry.fields[PhoneBookEntry::Phone1], true),
                                  marked(query, entry.fields[PhoneBookEntry::Phone2], true)};
        // The other fields only where they matched.
        for (const int f : {PhoneBookEntry::Address, PhoneBookEntry::Email, PhoneBookEntry::Remark}) {
            MarkedText field = marked(query, oneRow(entry.fields[f]));
            // With titlesOnly, the marks are still computed but the field is not shown.
            if (!field.marks.isEmpty() && !query.titlesOnly)
                details.append(field);
        }
        result.detail = joined(details);
        return result;
    }
    const RegisterEntry &entry = registerList(document.group).at(document.entry);
    result.title = marked(query, entry.name);
    // A register entry's detail is its number followed by its department.
    result.detail = joined({marked(query, entry.number, true), marked(query, entry.group)});
    return result;
}

QString groupTitle(Group group, const Family &shown)
{
    switch (group) {
    case Group::FamilyOnShow:
        // The group on show is titled after the shown family's trimmed heading.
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
    // Any value not listed above gets an empty title.
    return {};
}

QString groupKey(Group group)
{
    // The keys are listed in the order of Group and are indexed by its value.
    static const std::array<QString, GroupCount> keys{
        QStringLiteral("guide"), QStringLiteral("otherFamilies"), QStringLiteral("extensions"),
        QStringLiteral("lines"), QStringLiteral("phoneBook")};
    return keys[int(group)];
}

const Family *familyByName(QStringView name)
{
    for (const Family &family : families()) {
        // The first family whose short name matches, ignoring case, is returned.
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
