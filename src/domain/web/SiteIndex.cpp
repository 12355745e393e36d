/*
 * Builds the site's search index as one compact JSON document: the family names, each topic as
 * [family position, topic, href, heading], each extension as [number, name, group], plus the
 * abbreviation table and a fold table. Postings gathers, per document, the forms
 * Search::forEachForm yields from its fields, keeping text forms and number forms in separate
 * maps. A document's number is its position in its JSON array, so each add must come before that
 * document is appended.
 */
#include "domain/web/SiteIndex.h"

#include "domain/guide/FamilyTrees.h"
#include "domain/search/Text.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace Web {

namespace {

// Forms to postings (document << 1 | held by a primary field), text forms and
// numbers apart, as the program's index keeps them.
class Postings {
public:
    void add(int document, const QList<Search::WordIndex::Field> &fields)
    {
        // One entry per (form, number) pair, so a form that appears in several fields gives a
        // single posting, marked primary if any of those fields is primary.
        std::map<std::pair<QString, bool>, bool> held; // (form, number) → primary
        for (const Search::WordIndex::Field &field : fields) {
            Search::forEachForm(field.text, field.numberField, [&](QStringView form, bool number) {
                bool &primary = held[{form.toString(), number}];
                primary = primary || field.primary;
            });
        }
        // Example: document 3 held by a primary field posts 7, otherwise 6. Lists stay in
        // ascending document order only because callers add documents in increasing order.
        for (const auto &[key, primary] : held)
            (key.second ? m_numbers : m_text)[key.first].append(document * 2 + (primary ? 1 : 0));
    }

    QJsonObject json() const
    {
        return {{QStringLiteral("text"), list(m_text)}, {QStringLiteral("numbers"), list(m_numbers)}};
    }

private:
    static QJsonObject list(const std::map<QString, QList<int>> &forms)
    {
        QJsonObject object;
        for (const auto &[form, postings] : forms) {
            QJsonArray array;
            for (const int posting : postings)
                array.append(posting);
            object.insert(form, array);
        }
        return object;
    }

    std::map<QString, QList<int>> m_text;
    std::map<QString, QList<int>> m_numbers;
};

// Every character the search folds to another: final letters, case.
QString foldTable()
{
    QString pairs;
    // Scans the Basic Multilingual Plane and skips surrogate halves. The result is a flat string
    // where each character at an even position is followed by what it folds to.
    for (char32_t c = 1; c < 0x10000; ++c) {
        const QChar ch{char16_t(c)};
        if (ch.isSurrogate())
            continue;
        const QChar folded = Search::foldedChar(ch);
        if (folded != ch)
            pairs += ch, pairs += folded;
    }
    return pairs;
}

QJsonArray abbreviationsJson()
{
    QJsonArray array;
    for (const Search::FoldedAbbreviation &entry : Search::abbreviationTable())
        array.append(QJsonArray{entry.written, entry.initials, QJsonArray::fromStringList(entry.words)});
    return array;
}

} // namespace

QByteArray searchIndexJson(const std::vector<IndexedTopic> &topics, const QList<RegisterEntry> &extensions,
                           const QString &extensionsHref)
{
    QJsonArray familyList;
    QHash<const Family *, int> familyIndex;
    for (const Family &family : families()) {
        // A topic's family is stored as its position in the families array; a family missing from
        // the hash falls back to 0.
        familyIndex.insert(&family, int(familyList.size()));
        familyList.append(Search::familyName(family));
    }

    Postings guide;
    QJsonArray documents;
    for (const IndexedTopic &topic : topics) {
        QString title;
        // The current size is the number this topic gets, matching the position where it is
        // appended next.
        guide.add(int(documents.size()), topic.document.fields(&title));
        documents.append(QJsonArray{familyIndex.value(topic.document.family), topic.document.topic,
                                    topic.href, topic.document.heading});
    }

    Postings register_;
    QJsonArray entries;
    for (const RegisterEntry &entry : extensions) {
        const auto fields = Search::registerFields(entry);
        register_.add(int(entries.size()), QList<Search::WordIndex::Field>(fields.begin(), fields.end()));
        entries.append(QJsonArray{entry.number, entry.name, entry.group});
    }

    const QJsonObject root{
        {QStringLiteral("families"), familyList},
        {QStringLiteral("topics"), documents},
        {QStringLiteral("guide"), guide.json()},
        {QStringLiteral("extensions"), entries},
        {QStringLiteral("extensionsHref"), extensionsHref},
        {QStringLiteral("extensionIndex"), register_.json()},
        {QStringLiteral("abbreviations"), abbreviationsJson()},
        {QStringLiteral("fold"), foldTable()},
    };
    // Compact output keeps the file small.
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace Web
