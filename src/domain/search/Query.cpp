#include "domain/search/Query.h"

#include "domain/search/Text.h"

#include <algorithm>
#include <string_view>

namespace Search {

namespace {

constexpr qsizetype MaxWords = 12;
constexpr int MaxAbbreviations = 3;

QueryWord numberWord(QStringView text)
{
    QueryWord word;
    word.number = true;
    word.forms = numberForms(text);
    word.exactForms = int(word.forms.size());
    // Typed without its trunk zero, it still finds the numbers written with one.
    const QString digits = word.forms.back();
    if (!digits.startsWith(u'+') && !digits.contains(u'*') && !digits.contains(u'#'))
        word.forms << QStringLiteral("+") + digits;
    return word;
}

} // namespace

Query parseQuery(QStringView text)
{
    Query query;
    text = text.trimmed();
    if (isNumberText(text)) {
        query.variants.append(QList<QueryWord>{numberWord(text)});
        query.titlesOnly = query.variants.front().front().forms.front().size() == 1;
        return query;
    }
    // Each word, and for an abbreviation also the words it stands for; the
    // variants are every choice of one of these per word.
    query.variants.append(QList<QueryWord>());
    qsizetype letters = 0;
    QList<Token> tokens = tokenize(text);
    // A pasted page is not a query: its first words are.
    if (tokens.size() > MaxWords)
        tokens.resize(MaxWords);
    int abbreviations = 0;
    for (const Token &token : std::as_const(tokens)) {
        letters += token.key.size();
        QList<QList<QueryWord>> choices;
        if (isNumberKey(token.key)) {
            choices.append(QList<QueryWord>{numberWord(text.mid(token.start, token.length))});
        } else {
            QueryWord word;
            word.forms << token.key << withoutPrefixes(token.key);
            choices.append(QList<QueryWord>{word});
            // Each abbreviation doubles the variants: only the first few are read out.
            const QStringList expansion = token.joined && abbreviations < MaxAbbreviations
                                              ? abbreviationWords(token.key)
                                              : QStringList();
            if (!expansion.isEmpty()) {
                ++abbreviations;
                QList<QueryWord> parts;
                for (const QString &part : expansion)
                    parts.append({{part}, 1, false});
                choices.append(parts);
            }
        }
        QList<QList<QueryWord>> variants;
        for (const QList<QueryWord> &variant : std::as_const(query.variants)) {
            for (const QList<QueryWord> &choice : choices)
                variants.append(variant + choice);
        }
        query.variants = variants;
    }
    if (letters == 0)
        return {};
    query.titlesOnly = letters == 1;
    return query;
}

int matchLevel(const QueryWord &word, QStringView formView)
{
    // Compared as plain UTF-16, inline: this runs for every form a query word reaches.
    const std::u16string_view form = plainText(formView);
    int best = NoMatch;
    for (qsizetype i = 0; i < word.forms.size(); ++i) {
        const std::u16string_view typed = plainText(word.forms[i]);
        const bool exact = i < word.exactForms;
        if (form == typed)
            return exact ? WholeWord : std::max<int>(best, PrefixTakenOffWhole);
        // With a prefix taken off, what is left must be a word of its own, or
        // the start of one when three letters or more are left.
        if (form.starts_with(typed) && (exact || typed.size() >= 3))
            best = std::max<int>(best, exact ? WordStart : PrefixTakenOffStart);
        else if (exact && !word.number && typed.size() >= 2 && form.find(typed) != std::u16string_view::npos)
            best = std::max<int>(best, InsideWord);
    }
    return best;
}

namespace {

bool matchesQuery(const Query &query, QStringView form)
{
    for (const QList<QueryWord> &variant : query.variants) {
        for (const QueryWord &typed : variant) {
            if (matchLevel(typed, form) != NoMatch)
                return true;
        }
    }
    return false;
}

// Calls each(start, length, form, number) for every form of every word, a
// word's forms one after another; a form may come twice for one word, and is
// valid only during the call.
template <typename Each> void visitForms(QStringView text, bool numberField, Each each)
{
    if (numberField && isNumberText(text)) {
        const QStringView trimmed = text.trimmed();
        forEachNumberForm(
            text, [&](QStringView form) { each(trimmed.data() - text.data(), trimmed.size(), form, true); });
        return;
    }
    forEachToken(text, [&](qsizetype start, qsizetype length, QStringView key, bool joined) {
        const bool number = isNumberKey(key);
        each(start, length, key, number);
        if (number) {
            forEachNumberForm(text.mid(start, length),
                              [&](QStringView form) { each(start, length, form, true); });
        } else if (joined) {
            for (const QString &form : abbreviationWords(key))
                each(start, length, QStringView(form), false);
        }
    });
}

} // namespace

QList<FieldWord> fieldWords(QStringView text, bool numberField)
{
    QList<FieldWord> words;
    visitForms(text, numberField, [&words](qsizetype start, qsizetype length, QStringView form, bool) {
        if (words.isEmpty() || words.back().start != start)
            words.append({start, length, {}});
        if (!words.back().forms.contains(form))
            words.back().forms << form.toString();
    });
    return words;
}

void forEachForm(QStringView text, bool numberField, FunctionRef<void(QStringView form, bool number)> each)
{
    visitForms(text, numberField,
               [&each](qsizetype, qsizetype, QStringView form, bool number) { each(form, number); });
}

QList<Span> matchedSpans(const Query &query, QStringView text, bool numberField)
{
    // As for the words taken out before, without keeping them: a word's forms
    // come one after another, and the word is marked once.
    QList<Span> spans;
    qsizetype word = -1;
    bool marked = false;
    visitForms(text, numberField, [&](qsizetype start, qsizetype length, QStringView form, bool) {
        if (start != word) {
            word = start;
            marked = false;
        }
        if (!marked && matchesQuery(query, form)) {
            spans.append({start, length});
            marked = true;
        }
    });
    return spans;
}

QList<Span> matchedSpans(const Query &query, const QList<FieldWord> &words)
{
    QList<Span> spans;
    for (const FieldWord &word : words) {
        if (std::any_of(word.forms.cbegin(), word.forms.cend(),
                        [&](const QString &form) { return matchesQuery(query, form); }))
            spans.append({word.start, word.length});
    }
    return spans;
}

} // namespace Search
