#pragma once

#include "domain/search/Query.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <deque>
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
        QString text;
        bool primary = false;     // a title, a name or a number
        bool numberField = false; // a phone number or an extension: one word
    };
    struct Hit {
        int document;
        int score;
    };

    // The new document's number: documents are numbered 0, 1, 2… in the order added.
    int add(const QList<Field> &fields);
    void remove(int document);
    bool contains(int document) const
    {
        return document >= 0 && document < int(m_live.size()) && m_live[document];
    }
    void clear();

    // The documents in which every word of one variant of the query matches,
    // each with its score: for every word, the best of its matches (whole word,
    // start of a word, inside a word; in a primary field above another).
    QList<Hit> find(const Query &query);
    // Puts what was added since the last call in order; find() does it when
    // needed, a bulk load does it at once.
    void sortNewForms();

private:
    using Posting = std::uint32_t; // document << 1 | primary
    using Text = std::u16string_view;
    struct TextHash {
        std::size_t operator()(Text text) const noexcept;
    };
    // A form in a list kept in the order of the forms' text, with a number: a
    // posting for numbers and codes, a form's id for the others.
    struct OrderedForm {
        std::uint64_t head; // the first four characters, so that most comparisons stop here
        Text form;
        std::uint32_t value;
        bool operator<(const OrderedForm &other) const
        {
            if (head != other.head)
                return head < other.head;
            return form != other.form ? form < other.form : value < other.value;
        }
    };
    static OrderedForm orderedForm(Text form, std::uint32_t value);
    // Postings that one query word reaches, with how well it matched.
    struct Reach {
        const Posting *first;
        std::size_t count;
        int level;
    };

    static Text view(const QString &text)
    {
        return {reinterpret_cast<const char16_t *>(text.constData()), std::size_t(text.size())};
    }
    // Keeps a form's text where views of it stay valid.
    Text keep(const QString &form);
    int textFormId(QStringView form);
    void reach(const QueryWord &word, std::vector<Reach> *reached);
    void findVariant(const QList<QueryWord> &words, bool primaryOnly, std::vector<int> *matched);
    void compact();

    std::deque<QString> m_texts;
    // Forms with letters.
    std::unordered_map<Text, int, TextHash> m_ids;
    std::vector<Text> m_forms;
    std::vector<std::vector<Posting>> m_postings;
    std::unordered_map<std::uint32_t, std::vector<int>> m_pairs; // two letters → the forms holding them
    std::vector<OrderedForm> m_sorted;                           // forms in the order of their text
    std::vector<int> m_unsorted;
    // Numbers and codes.
    std::vector<OrderedForm> m_numbers; // in order
    std::vector<OrderedForm> m_newNumbers;

    std::vector<bool> m_live;
    int m_removed = 0;

    // Scratch of add(), kept so that adding allocates only for new forms.
    std::vector<std::uint32_t> m_addedForms; // form id << 1 | primary
    std::vector<std::pair<QString, bool>> m_addedNumbers;

    // Per-query scratch, as long as the documents, kept between queries.
    std::vector<std::uint8_t> m_wordScore;
    std::vector<int> m_total;
    std::vector<int> m_matchedWords;
    std::vector<int> m_best;
};

} // namespace Search
