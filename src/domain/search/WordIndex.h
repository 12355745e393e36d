#pragma once

#include "domain/search/Query.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

namespace Search {

// An inverted index of documents made of fields: each word form points to the
// documents that hold it. Documents are added and removed one at a time; a
// removed document is skipped until the lists are compacted.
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
    int size() const { return int(m_live.size()); }
    void clear();

    // The documents in which every word of one variant of the query matches,
    // each with its score: for every word, the best of its matches (whole word,
    // start of a word, inside a word; in a primary field above another).
    QList<Hit> find(const Query &query);

private:
    using Posting = std::uint32_t; // document << 1 | primary

    int wordId(const QString &form);
    void sortNewWords();
    // Every indexed form that the query word matches, with its level.
    void matchingForms(const QueryWord &word, std::vector<std::pair<int, int>> *forms);
    void findVariant(const QList<QueryWord> &words, bool primaryOnly, std::vector<int> *best);
    void compact();

    QHash<QString, int> m_ids;
    std::vector<QString> m_forms;
    std::vector<std::vector<Posting>> m_postings;
    std::vector<int> m_sorted;    // form ids in the order of their text
    std::vector<int> m_unsorted;  // added since the last sort
    std::vector<int> m_textForms; // forms that can match inside a word
    std::vector<bool> m_live;
    int m_removed = 0;

    // Per-query scratch, as long as the documents, kept between queries.
    std::vector<std::uint8_t> m_wordScore;
    std::vector<int> m_total;
    std::vector<int> m_matchedWords;
};

} // namespace Search
