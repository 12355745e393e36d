#pragma once

#include "domain/search/FunctionRef.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// What the user typed, made ready for matching, and how one of its words
// matches a word of an entry or a page.
namespace Search {

struct QueryWord {
    QStringList forms; // the first exactForms as typed; the rest with prefixes taken off
    int exactForms = 1;
    bool number = false; // a number or a code: matched whole or by its start only
};

struct Query {
    // Each variant is a list of words that must all match; an abbreviation
    // gives a second variant with the words it stands for.
    QList<QList<QueryWord>> variants;
    // One character: only titles, names and numbers are searched.
    bool titlesOnly = false;

    bool isEmpty() const { return variants.isEmpty(); }
};

Query parseQuery(QStringView text);

// How well a query word matches one form of a word; higher is better.
enum Level : int {
    NoMatch = 0,
    InsideWord = 2,
    PrefixTakenOffStart = 3,
    WordStart = 4,
    PrefixTakenOffWhole = 5,
    WholeWord = 6,
};
int matchLevel(const QueryWord &word, QStringView form);

// A word of a field as the index keeps it: where it stands and the forms it
// is found by. A number field (a phone number, an extension) is one word.
struct FieldWord {
    qsizetype start = 0;
    qsizetype length = 0;
    QStringList forms;
};
QList<FieldWord> fieldWords(QStringView text, bool numberField);
// The forms of every word of a field, one at a time, without keeping the words,
// each told whether it is a number or code. Each form is valid only during the call.
void forEachForm(QStringView text, bool numberField, FunctionRef<void(QStringView form, bool number)> each);

// Where the query's words stand in a field, as (start, length) pairs in order.
struct Span {
    qsizetype start;
    qsizetype length;
    bool operator==(const Span &) const = default;
};
QList<Span> matchedSpans(const Query &query, QStringView text, bool numberField = false);
// The same for a field whose words were taken out before.
QList<Span> matchedSpans(const Query &query, const QList<FieldWord> &words);

} // namespace Search
