#pragma once

#include "domain/search/Query.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Search {

// An inverted index of documents made of fields. A word's forms with letters
// point to the documents that hold them, and pairs of letters point to the
// forms, for matches inside a word; numbers and codes sit in one list in the
// order of their digits, for matches by their start. Documents are added and
// removed one at a time; a removed document is skipped until the lists are
// compacted.
class WordIndex {
public:
    struct Field {
        QStringView text;
        bool primary = false;     // a title, a name or a number
        bool numberField = false; // a phone number or an extension: one word
    };
    struct Hit {
        int document;
        int score;
    };

    // The new document's number: documents are numbered 0, 1, 2… in the order added.
    int add(const QList<Field> &fields) { return add(fields.constData(), fields.size()); }
    int add(const Field *fields, qsizetype count);
    void remove(int document);
    bool contains(int document) const
    {
        return document >= 0 && document < int(m_live.size()) && m_live[document];
    }
    void clear();

    // The documents in which every word of one variant of the query matches,
    // each with its score: for every word, the best of its matches (whole word,
    // start of a word, inside a word; in a primary field above another).
    // The result stays valid until the next call.
    const std::vector<Hit> &find(const Query &query);
    // Puts what was added since the last call in order; find() does it when
    // needed, a bulk load does it at once.
    void sortNewForms();

private:
    using Posting = std::uint32_t; // document << 1 | primary
    using Text = std::u16string_view;
    // A form in a list kept in the order of the forms' text, with a number: a
    // posting for numbers and codes, a form's id for the others.
    struct OrderedForm {
        // The first characters, nine of a word and sixteen of a number, in
        // the order of their text, so that most comparisons stop here.
        std::uint64_t head;
        Text form;
        std::uint32_t value;
        bool whole; // the head holds the whole form
        bool operator<(const OrderedForm &other) const
        {
            if (head != other.head)
                return head < other.head;
            if (!(whole && other.whole)) {
                if (const int order = form.compare(other.form); order != 0)
                    return order < 0;
            }
            return value < other.value;
        }
    };
    static OrderedForm orderedForm(Text form, std::uint32_t value, bool number);
    // Puts the new forms in order and merges them into the ordered ones.
    static void mergeNew(std::vector<OrderedForm> *ordered, std::vector<OrderedForm> *added);
    // Postings that one query word reaches, with how well it matched.
    struct Reach {
        const Posting *first;
        std::size_t count;
        int level;
    };
    // The characters of the kept forms, in blocks that never move, so that
    // views of them stay valid and a form costs no allocation of its own.
    class Arena {
    public:
        Text keep(QStringView text);

    private:
        std::vector<std::unique_ptr<char16_t[]>> m_blocks;
        std::size_t m_used = 0;
        std::size_t m_size = 0;
    };

    int textFormId(QStringView form);
    void growSlots();
    // primaryOnly: only the forms that a primary field holds.
    void reach(const QueryWord &word, bool primaryOnly, std::vector<Reach> *reached);
    // Scores word w of a query in the documents that matched the words before
    // it; those it reaches are left in m_touched, their scores in m_wordScore.
    void scoreWord(const QueryWord &word, int w, bool primaryOnly);
    void findVariant(const QList<QueryWord> &words, bool primaryOnly, std::vector<int> *matched);
    void compact();

    Arena m_texts;
    // Forms with letters, found by their text through an open-addressing table
    // of form id + 1 (0 for a free slot).
    std::vector<Text> m_forms;
    std::vector<std::uint32_t> m_hashes; // of each form
    std::vector<std::uint32_t> m_slots;
    std::vector<std::vector<Posting>> m_postings;
    std::vector<bool> m_primaryForms;                            // a primary field holds the form
    std::unordered_map<std::uint32_t, std::vector<int>> m_pairs; // two letters → the forms holding them
    std::vector<OrderedForm> m_sorted;                           // forms in the order of their text
    std::vector<OrderedForm> m_newForms;
    // Numbers and codes.
    std::vector<OrderedForm> m_numbers; // in order
    std::vector<OrderedForm> m_newNumbers;

    std::vector<bool> m_live;
    int m_removed = 0;

    // Scratch of add(), kept so that adding allocates only for new forms.
    std::vector<std::uint32_t> m_addedForms; // form id << 1 | primary
    std::vector<OrderedForm> m_addedNumbers; // value: primary

    // Per-query scratch, as long as the documents, kept between queries.
    std::vector<std::uint8_t> m_wordScore;
    std::vector<int> m_total;
    std::vector<int> m_matchedWords;
    std::vector<int> m_best;
    std::vector<Reach> m_reached;
    std::vector<int> m_touched;
    std::vector<int> m_candidates;
    std::vector<int> m_matched;
    std::vector<Hit> m_hits;
};

} // namespace Search
