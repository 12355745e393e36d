#include "domain/search/WordIndex.h"

#include "domain/search/Text.h"

#include <algorithm>

namespace Search {

namespace {

// A sort of many new forms at once beats inserting them one by one.
constexpr std::size_t InsertLimit = 64;

} // namespace

void WordIndex::clear()
{
    *this = WordIndex();
}

int WordIndex::wordId(const QString &form)
{
    const auto found = m_ids.constFind(form);
    if (found != m_ids.cend())
        return *found;
    const int id = int(m_forms.size());
    m_ids.insert(form, id);
    m_forms.push_back(form);
    m_postings.emplace_back();
    m_unsorted.push_back(id);
    if (!form.startsWith(u'+') && !isNumberKey(form))
        m_textForms.push_back(id);
    return id;
}

int WordIndex::add(const QList<Field> &fields)
{
    const int document = int(m_live.size());
    m_live.push_back(true);
    std::vector<Posting> postings;
    for (const Field &field : fields) {
        for (const FieldWord &word : fieldWords(field.text, field.numberField)) {
            for (const QString &form : word.forms) {
                if (!form.isEmpty())
                    postings.push_back(Posting(wordId(form)) << 1 | Posting(field.primary));
            }
        }
    }
    // One posting per form, the primary one where a form is in both kinds of field.
    std::sort(postings.begin(), postings.end(), std::greater<>());
    Posting last = ~Posting(0);
    for (const Posting p : postings) {
        if ((p >> 1) == (last >> 1))
            continue;
        last = p;
        m_postings[p >> 1].push_back(Posting(document) << 1 | (p & 1));
    }
    return document;
}

void WordIndex::remove(int document)
{
    if (!contains(document))
        return;
    m_live[document] = false;
    ++m_removed;
    if (m_removed > 1000 && m_removed * 2 > int(m_live.size()))
        compact();
}

void WordIndex::compact()
{
    for (std::vector<Posting> &list : m_postings)
        std::erase_if(list, [this](Posting p) { return !m_live[p >> 1]; });
    m_removed = 0;
}

void WordIndex::sortNewWords()
{
    if (m_unsorted.empty())
        return;
    const auto byText = [this](int a, int b) { return m_forms[a] < m_forms[b]; };
    if (m_unsorted.size() > InsertLimit) {
        m_sorted.insert(m_sorted.end(), m_unsorted.begin(), m_unsorted.end());
        std::sort(m_sorted.begin(), m_sorted.end(), byText);
    } else {
        for (const int id : m_unsorted)
            m_sorted.insert(std::upper_bound(m_sorted.begin(), m_sorted.end(), id, byText), id);
    }
    m_unsorted.clear();
}

void WordIndex::matchingForms(const QueryWord &word, std::vector<std::pair<int, int>> *forms)
{
    forms->clear();
    // Every form that starts with one of the typed forms, found in the sorted order.
    for (const QString &typed : word.forms) {
        auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), typed,
                                   [this](int id, const QString &text) { return m_forms[id] < text; });
        for (; it != m_sorted.end() && m_forms[*it].startsWith(typed); ++it)
            forms->emplace_back(*it, matchLevel(word, m_forms[*it]));
    }
    // Inside a word: the typed word as typed, of two letters or more.
    const QString &typed = word.forms.front();
    if (!word.number && typed.size() >= 2) {
        for (const int id : m_textForms) {
            const QString &form = m_forms[id];
            if (form.size() > typed.size() && !form.startsWith(typed) && form.contains(typed))
                forms->emplace_back(id, int(InsideWord));
        }
    }
}

QList<WordIndex::Hit> WordIndex::find(const Query &query)
{
    sortNewWords();
    const std::size_t count = m_live.size();
    m_wordScore.resize(count, 0);
    m_total.resize(count, 0);
    m_matchedWords.resize(count, 0);
    std::vector<int> best(count, 0);
    std::vector<int> found;
    for (const QList<QueryWord> &variant : query.variants) {
        std::vector<int> hits;
        findVariant(variant, query.titlesOnly, &hits);
        for (const int document : hits) {
            if (best[document] == 0)
                found.push_back(document);
            best[document] = std::max(best[document], m_total[document]);
            m_total[document] = 0;
            m_matchedWords[document] = 0;
        }
    }
    QList<Hit> hits;
    hits.reserve(qsizetype(found.size()));
    for (const int document : found)
        hits.append({document, best[document]});
    return hits;
}

void WordIndex::findVariant(const QList<QueryWord> &words, bool primaryOnly, std::vector<int> *matched)
{
    std::vector<std::pair<int, int>> forms;
    std::vector<int> touched;
    std::vector<int> candidates;
    for (qsizetype w = 0; w < words.size(); ++w) {
        matchingForms(words[w], &forms);
        touched.clear();
        for (const auto &[id, level] : forms) {
            for (const Posting p : m_postings[id]) {
                const bool primary = p & 1;
                if (primaryOnly && !primary)
                    continue;
                const int document = int(p >> 1);
                // A word must have matched every earlier word of the query.
                if (m_matchedWords[document] != w)
                    continue;
                const auto score = std::uint8_t(level * 2 + (primary ? 1 : 0));
                if (m_wordScore[document] == 0)
                    touched.push_back(document);
                m_wordScore[document] = std::max(m_wordScore[document], score);
            }
        }
        for (const int document : touched) {
            if (w == 0)
                candidates.push_back(document);
            m_total[document] += m_wordScore[document];
            m_matchedWords[document] = int(w + 1);
            m_wordScore[document] = 0;
        }
    }
    matched->clear();
    for (const int document : candidates) {
        if (m_matchedWords[document] == words.size() && m_live[document]) {
            matched->push_back(document);
        } else {
            m_total[document] = 0;
            m_matchedWords[document] = 0;
        }
    }
}

} // namespace Search
