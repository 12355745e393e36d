#include "domain/search/WordIndex.h"

#include "domain/search/Text.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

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

std::uint32_t hashOf(std::u16string_view text)
{
    // FNV-1a: the forms are short, and this is cheaper than a seeded hash.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char16_t ch : text) {
        hash ^= ch;
        hash *= 1099511628211ULL;
    }
    return std::uint32_t(hash ^ hash >> 32);
}

// A number's characters in four bits each, in their order: # * + 0-9, and
// one shared by the digits of other scripts, which all come after '9'.
constexpr std::uint64_t OtherDigit = 14;
std::uint64_t numberCode(char16_t ch)
{
    if (ch >= u'0' && ch <= u'9')
        return ch - u'0' + 4;
    switch (ch) {
    case u'#':
        return 1;
    case u'*':
        return 2;
    case u'+':
        return 3;
    default:
        return OtherDigit;
    }
}

// A word's characters in seven bits each, in their order: digits, Latin and
// Hebrew letters each have their own; every other character shares one with
// its neighbours in the order (1, 12, 39, 67).
std::uint64_t letterCode(char16_t ch)
{
    if (ch < u'0')
        return 1;
    if (ch <= u'9')
        return ch - u'0' + 2;
    if (ch < u'a')
        return 12;
    if (ch <= u'z')
        return ch - u'a' + 13;
    if (ch < 0x05D0)
        return 39;
    if (ch <= 0x05EA)
        return ch - 0x05D0 + 40;
    return 67;
}

bool isSharedLetterCode(std::uint64_t code)
{
    return code == 1 || code == 12 || code == 39 || code == 67;
}

// Sorts by head, keeping the order of equal heads: a byte at a time from the
// lowest, skipping the bytes that all heads share.
template <typename T> void sortByHead(std::vector<T> *items)
{
    constexpr int Bytes = 8;
    std::vector<std::array<std::size_t, 256>> counts(Bytes);
    for (const T &item : *items) {
        for (int b = 0; b < Bytes; ++b)
            ++counts[b][(item.head >> (8 * b)) & 0xff];
    }
    std::vector<T> sorted(items->size());
    for (int b = 0; b < Bytes; ++b) {
        std::array<std::size_t, 256> &count = counts[b];
        if (count[(items->front().head >> (8 * b)) & 0xff] == items->size())
            continue;
        std::size_t at = 0;
        for (std::size_t &c : count)
            at += std::exchange(c, at);
        for (const T &item : *items)
            sorted[count[(item.head >> (8 * b)) & 0xff]++] = item;
        items->swap(sorted);
    }
}

} // namespace

WordIndex::Text WordIndex::Arena::keep(QStringView text)
{
    constexpr std::size_t BlockSize = std::size_t(1) << 15;
    const std::size_t size = std::size_t(text.size());
    if (size == 0)
        return {};
    if (m_used + size > m_size) {
        m_size = std::max(BlockSize, size);
        m_blocks.push_back(std::make_unique_for_overwrite<char16_t[]>(m_size));
        m_used = 0;
    }
    char16_t *at = m_blocks.back().get() + m_used;
    std::copy_n(plainText(text).data(), size, at);
    m_used += size;
    return {at, size};
}

WordIndex::OrderedForm WordIndex::orderedForm(Text form, std::uint32_t value, bool number)
{
    // The first characters in a few bits each, in an order that keeps the
    // order of the text; 0 after the last, so that a shorter form sorts first.
    const std::size_t fits = number ? 16 : 9;
    const int bits = number ? 4 : 7;
    std::uint64_t head = 0;
    std::size_t i = 0;
    bool whole = true;
    for (; i < std::min(fits, form.size()); ++i) {
        const std::uint64_t code = number ? numberCode(form[i]) : letterCode(form[i]);
        head = head << bits | code;
        // A character without a code of its own: the text orders the rest.
        if (number ? code == OtherDigit : isSharedLetterCode(code)) {
            whole = false;
            ++i;
            break;
        }
    }
    head <<= bits * int(fits - i);
    return {head, form, value, whole && form.size() <= fits};
}

void WordIndex::clear()
{
    *this = WordIndex();
}

void WordIndex::growSlots()
{
    m_slots.assign(std::max<std::size_t>(1024, m_slots.size() * 2), 0);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t id = 0; id < m_forms.size(); ++id) {
        std::size_t i = m_hashes[id] & mask;
        while (m_slots[i] != 0)
            i = (i + 1) & mask;
        m_slots[i] = std::uint32_t(id + 1);
    }
}

int WordIndex::textFormId(QStringView form)
{
    const Text text = plainText(form);
    const std::uint32_t hash = hashOf(text);
    if (m_slots.empty())
        growSlots();
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = hash & mask;
    for (; m_slots[i] != 0; i = (i + 1) & mask) {
        const std::uint32_t id = m_slots[i] - 1;
        if (m_hashes[id] == hash && m_forms[id] == text)
            return int(id);
    }
    const auto id = std::uint32_t(m_forms.size());
    const Text kept = m_texts.keep(form);
    m_forms.push_back(kept);
    m_hashes.push_back(hash);
    m_postings.emplace_back();
    m_primaryForms.push_back(false);
    m_newForms.push_back(orderedForm(kept, id, false));
    for (std::size_t p = 0; p + 1 < kept.size(); ++p) {
        std::vector<int> &forms = m_pairs[pairAt(kept, p)];
        if (forms.empty() || forms.back() != int(id))
            forms.push_back(int(id));
    }
    // At most half full, so that a search for a form not there ends soon.
    if (m_forms.size() * 2 > m_slots.size())
        growSlots();
    else
        m_slots[i] = id + 1;
    return int(id);
}

int WordIndex::add(const Field *fields, qsizetype count)
{
    const int document = int(m_live.size());
    m_live.push_back(true);
    m_addedForms.clear();
    m_addedNumbers.clear();
    for (const Field &field : std::span(fields, std::size_t(count))) {
        forEachForm(field.text, field.numberField, [&](QStringView form, bool number) {
            if (form.isEmpty())
                return;
            if (number)
                m_addedNumbers.push_back(orderedForm(m_texts.keep(form), std::uint32_t(field.primary), true));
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
        if (m_addedForms[i] & 1)
            m_primaryForms[form] = true;
    }
    // Each number once too, the primary one where both are there.
    std::sort(m_addedNumbers.begin(), m_addedNumbers.end());
    for (std::size_t i = 0; i < m_addedNumbers.size(); ++i) {
        if (i + 1 < m_addedNumbers.size() && m_addedNumbers[i + 1].form == m_addedNumbers[i].form)
            continue;
        OrderedForm number = m_addedNumbers[i];
        number.value |= Posting(document) << 1;
        m_newNumbers.push_back(number);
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

void WordIndex::mergeNew(std::vector<OrderedForm> *ordered, std::vector<OrderedForm> *added)
{
    if (added->size() <= InsertLimit) {
        for (const OrderedForm &form : *added)
            ordered->insert(std::upper_bound(ordered->begin(), ordered->end(), form), form);
        added->clear();
        return;
    }
    sortByHead(added);
    // Equal heads by the rest of their text.
    for (auto run = added->begin(); run != added->end();) {
        const auto end =
            std::find_if(run, added->end(), [&](const OrderedForm &form) { return form.head != run->head; });
        if (end - run > 1)
            std::sort(run, end);
        run = end;
    }
    const std::size_t middle = ordered->size();
    ordered->insert(ordered->end(), added->begin(), added->end());
    std::inplace_merge(ordered->begin(), ordered->begin() + std::ptrdiff_t(middle), ordered->end());
    added->clear();
}

void WordIndex::sortNewForms()
{
    mergeNew(&m_sorted, &m_newForms);
    mergeNew(&m_numbers, &m_newNumbers);
}

void WordIndex::reach(const QueryWord &word, bool primaryOnly, std::vector<Reach> *reached)
{
    reached->clear();
    for (const QString &typed : word.forms) {
        const Text start = plainText(typed);
        if (isNumberForm(typed)) {
            // Numbers and codes: those that start with it.
            auto it = std::lower_bound(m_numbers.begin(), m_numbers.end(), orderedForm(start, 0, true));
            for (; it != m_numbers.end() && it->form.starts_with(start); ++it) {
                if (primaryOnly && !(it->value & 1))
                    continue;
                const QStringView form(it->form.data(), qsizetype(it->form.size()));
                if (const int level = matchLevel(word, form); level != NoMatch)
                    reached->push_back({&it->value, 1, level});
            }
            continue;
        }
        auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), orderedForm(start, 0, false));
        for (; it != m_sorted.end() && it->form.starts_with(start); ++it) {
            if (primaryOnly && !m_primaryForms[it->value])
                continue;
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
    const Text text = plainText(typed);
    const std::vector<int> *fewest = nullptr;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const auto found = m_pairs.find(pairAt(text, i));
        if (found == m_pairs.end())
            return;
        if (!fewest || found->second.size() < fewest->size())
            fewest = &found->second;
    }
    for (const int id : *fewest) {
        if (primaryOnly && !m_primaryForms[id])
            continue;
        const Text form = m_forms[id];
        if (form.size() > text.size() && !form.starts_with(text) && form.find(text) != Text::npos)
            reached->push_back({m_postings[id].data(), m_postings[id].size(), int(InsideWord)});
    }
}

const std::vector<WordIndex::Hit> &WordIndex::find(const Query &query)
{
    sortNewForms();
    const std::size_t count = m_live.size();
    m_wordScore.resize(count, 0);
    m_total.resize(count, 0);
    m_matchedWords.resize(count, 0);
    m_best.resize(count, 0);
    // A document's best over the variants: every match scores above 0.
    m_hits.clear();
    for (const QList<QueryWord> &variant : query.variants) {
        findVariant(variant, query.titlesOnly, &m_matched);
        for (const int document : m_matched) {
            if (m_best[document] == 0)
                m_hits.push_back({document, 0});
            m_best[document] = std::max(m_best[document], m_total[document]);
            m_total[document] = 0;
            m_matchedWords[document] = 0;
        }
    }
    for (Hit &hit : m_hits) {
        hit.score = m_best[hit.document];
        m_best[hit.document] = 0;
    }
    return m_hits;
}

void WordIndex::scoreWord(const QueryWord &word, int w, bool primaryOnly)
{
    reach(word, primaryOnly, &m_reached);
    m_touched.clear();
    for (const Reach &r : m_reached) {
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
                m_touched.push_back(document);
            m_wordScore[document] = std::max(m_wordScore[document], score);
        }
    }
}

void WordIndex::findVariant(const QList<QueryWord> &words, bool primaryOnly, std::vector<int> *matched)
{
    matched->clear();
    if (words.size() == 1) {
        // One word, as most queries while they are typed: its score is the result.
        scoreWord(words.front(), 0, primaryOnly);
        for (const int document : m_touched) {
            if (m_live[document]) {
                m_total[document] = m_wordScore[document];
                matched->push_back(document);
            }
            m_wordScore[document] = 0;
        }
        return;
    }
    m_candidates.clear();
    for (qsizetype w = 0; w < words.size(); ++w) {
        scoreWord(words[w], int(w), primaryOnly);
        for (const int document : m_touched) {
            if (w == 0)
                m_candidates.push_back(document);
            m_total[document] += m_wordScore[document];
            m_matchedWords[document] = int(w + 1);
            m_wordScore[document] = 0;
        }
    }
    for (const int document : m_candidates) {
        if (m_matchedWords[document] == words.size() && m_live[document]) {
            matched->push_back(document);
        } else {
            m_total[document] = 0;
            m_matchedWords[document] = 0;
        }
    }
}

} // namespace Search
