#include "domain/search/WordIndex.h"

#include "domain/search/Text.h"

#include <algorithm>

namespace Search {

namespace {

// A sort of many new forms at once beats inserting them one by one.
constexpr std::size_t InsertLimit = 64;

std::uint32_t pairAt(std::u16string_view text, std::size_t i)
{
    return std::uint32_t(text[i]) << 16 | text[i + 1];
}

bool isNumberForm(QStringView form)
{
    return form.startsWith(u'+') || isNumberKey(form);
}

bool isNumberForm(std::u16string_view form)
{
    return isNumberForm(QStringView(form.data(), qsizetype(form.size())));
}

} // namespace

std::size_t WordIndex::TextHash::operator()(Text text) const noexcept
{
    // FNV-1a: the forms are short, and this is cheaper than a seeded hash.
    std::size_t hash = 14695981039346656037ULL;
    for (const char16_t ch : text) {
        hash ^= ch;
        hash *= 1099511628211ULL;
    }
    return hash;
}

WordIndex::OrderedForm WordIndex::orderedForm(Text form, std::uint32_t value)
{
    // Characters are never zero, so a shorter form sorts before its longer ones.
    std::uint64_t head = 0;
    if (isNumberForm(form)) {
        // Numbers and codes have only 13 characters: sixteen of them fit, a
        // whole number as people write one, each in four bits in their order.
        constexpr std::u16string_view order = u"#*+0123456789";
        for (std::size_t i = 0; i < 16; ++i)
            head = head << 4 | (i < form.size() ? order.find(form[i]) + 1 : 0);
    } else {
        for (std::size_t i = 0; i < 4; ++i)
            head = head << 16 | (i < form.size() ? form[i] : 0);
    }
    return {head, form, value};
}

void WordIndex::clear()
{
    *this = WordIndex();
}

WordIndex::Text WordIndex::keep(const QString &form)
{
    m_texts.push_back(form);
    return view(m_texts.back());
}

int WordIndex::textFormId(QStringView form)
{
    const auto found =
        m_ids.find(Text(reinterpret_cast<const char16_t *>(form.data()), std::size_t(form.size())));
    if (found != m_ids.end())
        return found->second;
    const int id = int(m_forms.size());
    const Text text = keep(form.toString());
    m_forms.push_back(text);
    m_ids.emplace(text, id);
    m_postings.emplace_back();
    m_unsorted.push_back(id);
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        std::vector<int> &forms = m_pairs[pairAt(text, i)];
        if (forms.empty() || forms.back() != id)
            forms.push_back(id);
    }
    return id;
}

int WordIndex::add(const QList<Field> &fields)
{
    const int document = int(m_live.size());
    m_live.push_back(true);
    m_addedForms.clear();
    m_addedNumbers.clear();
    for (const Field &field : fields) {
        forEachForm(field.text, field.numberField, [&](QStringView form) {
            if (form.isEmpty())
                return;
            if (isNumberForm(form))
                m_addedNumbers.emplace_back(form.toString(), field.primary);
            else
                m_addedForms.push_back(std::uint32_t(textFormId(form)) << 1 | std::uint32_t(field.primary));
        });
    }
    // Each form once, marked primary when a primary field holds it: in order,
    // a form's primary mark comes after its other one.
    std::sort(m_addedForms.begin(), m_addedForms.end());
    for (std::size_t i = 0; i < m_addedForms.size(); ++i) {
        const std::uint32_t form = m_addedForms[i] >> 1;
        if (i + 1 < m_addedForms.size() && m_addedForms[i + 1] >> 1 == form)
            continue;
        m_postings[form].push_back(Posting(document) << 1 | (m_addedForms[i] & 1));
    }
    std::sort(m_addedNumbers.begin(), m_addedNumbers.end(), [](const auto &a, const auto &b) {
        const Text left = view(a.first);
        const Text right = view(b.first);
        return left != right ? left < right : a.second > b.second;
    });
    for (std::size_t i = 0; i < m_addedNumbers.size(); ++i) {
        if (i > 0 && m_addedNumbers[i].first == m_addedNumbers[i - 1].first)
            continue;
        const Posting posting = Posting(document) << 1 | Posting(m_addedNumbers[i].second);
        m_newNumbers.push_back(orderedForm(keep(m_addedNumbers[i].first), posting));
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
    const auto dead = [this](Posting p) { return !m_live[p >> 1]; };
    for (std::vector<Posting> &list : m_postings)
        std::erase_if(list, dead);
    std::erase_if(m_numbers, [&](const OrderedForm &n) { return dead(n.value); });
    std::erase_if(m_newNumbers, [&](const OrderedForm &n) { return dead(n.value); });
    m_removed = 0;
}

void WordIndex::sortNewForms()
{
    if (m_unsorted.size() > InsertLimit) {
        for (const int id : m_unsorted)
            m_sorted.push_back(orderedForm(m_forms[id], std::uint32_t(id)));
        std::sort(m_sorted.begin(), m_sorted.end());
    } else {
        for (const int id : m_unsorted) {
            const OrderedForm entry = orderedForm(m_forms[id], std::uint32_t(id));
            m_sorted.insert(std::upper_bound(m_sorted.begin(), m_sorted.end(), entry), entry);
        }
    }
    m_unsorted.clear();
    if (m_newNumbers.size() > InsertLimit) {
        m_numbers.insert(m_numbers.end(), m_newNumbers.begin(), m_newNumbers.end());
        std::sort(m_numbers.begin(), m_numbers.end());
    } else {
        for (const OrderedForm &number : m_newNumbers)
            m_numbers.insert(std::upper_bound(m_numbers.begin(), m_numbers.end(), number), number);
    }
    m_newNumbers.clear();
}

void WordIndex::reach(const QueryWord &word, std::vector<Reach> *reached)
{
    reached->clear();
    for (const QString &typed : word.forms) {
        const Text start = view(typed);
        if (isNumberForm(typed)) {
            // Numbers and codes: those that start with it.
            auto it = std::lower_bound(m_numbers.begin(), m_numbers.end(), orderedForm(start, 0));
            for (; it != m_numbers.end() && it->form.starts_with(start); ++it) {
                const QStringView form(it->form.data(), qsizetype(it->form.size()));
                if (const int level = matchLevel(word, form); level != NoMatch)
                    reached->push_back({&it->value, 1, level});
            }
            continue;
        }
        auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), orderedForm(start, 0));
        for (; it != m_sorted.end() && it->form.starts_with(start); ++it) {
            const std::vector<Posting> &list = m_postings[it->value];
            const QStringView form(it->form.data(), qsizetype(it->form.size()));
            if (const int level = matchLevel(word, form); level != NoMatch)
                reached->push_back({list.data(), list.size(), level});
        }
    }
    // Inside a word: the word as typed, of two letters or more, looked for in
    // the forms that hold its rarest pair of letters.
    const QString &typed = word.forms.front();
    if (word.number || typed.size() < 2 || isNumberForm(typed))
        return;
    const Text text = view(typed);
    const std::vector<int> *fewest = nullptr;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const auto found = m_pairs.find(pairAt(text, i));
        if (found == m_pairs.end())
            return;
        if (!fewest || found->second.size() < fewest->size())
            fewest = &found->second;
    }
    for (const int id : *fewest) {
        const Text form = m_forms[id];
        if (form.size() > text.size() && !form.starts_with(text) && form.find(text) != Text::npos)
            reached->push_back({m_postings[id].data(), m_postings[id].size(), int(InsideWord)});
    }
}

QList<WordIndex::Hit> WordIndex::find(const Query &query)
{
    sortNewForms();
    const std::size_t count = m_live.size();
    m_wordScore.resize(count, 0);
    m_total.resize(count, 0);
    m_matchedWords.resize(count, 0);
    m_best.resize(count, 0);
    std::vector<int> found;
    std::vector<int> hits;
    for (const QList<QueryWord> &variant : query.variants) {
        findVariant(variant, query.titlesOnly, &hits);
        for (const int document : hits) {
            if (m_best[document] == 0)
                found.push_back(document);
            m_best[document] = std::max(m_best[document], m_total[document]);
            m_total[document] = 0;
            m_matchedWords[document] = 0;
        }
    }
    QList<Hit> result;
    result.reserve(qsizetype(found.size()));
    for (const int document : found) {
        result.append({document, m_best[document]});
        m_best[document] = 0;
    }
    return result;
}

void WordIndex::findVariant(const QList<QueryWord> &words, bool primaryOnly, std::vector<int> *matched)
{
    std::vector<Reach> reached;
    std::vector<int> touched;
    std::vector<int> candidates;
    for (qsizetype w = 0; w < words.size(); ++w) {
        reach(words[w], &reached);
        touched.clear();
        for (const Reach &r : reached) {
            for (const Posting *p = r.first; p != r.first + r.count; ++p) {
                const bool primary = *p & 1;
                if (primaryOnly && !primary)
                    continue;
                const int document = int(*p >> 1);
                // A word must have matched every earlier word of the query.
                if (m_matchedWords[document] != w)
                    continue;
                const auto score = std::uint8_t(r.level * 2 + (primary ? 1 : 0));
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
