#include "domain/search/Query.h"

#include "domain/search/Text.h"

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

int matchLevel(const QueryWord &word, QStringView form)
{
    int best = NoMatch;
    for (qsizetype i = 0; i < word.forms.size(); ++i) {
        const QString &typed = word.forms[i];
        const bool exact = i < word.exactForms;
        if (form == typed)
            return exact ? WholeWord : std::max<int>(best, PrefixTakenOffWhole);
        // With a prefix taken off, what is left must be a word of its own, or
        // the start of one when three letters or more are left.
        if (form.startsWith(typed) && (exact || typed.size() >= 3))
            best = std::max<int>(best, exact ? WordStart : PrefixTakenOffStart);
        else if (exact && !word.number && typed.size() >= 2 && form.contains(typed))
            best = std::max<int>(best, InsideWord);
    }
    return best;
}

namespace {

// Calls each(start, length, form) for every form of every word, a word's
// forms one after another; a form may come twice for one word, and is valid
// only during the call.
template <typename Each> void visitForms(QStringView text, bool numberField, Each each)
{
    if (numberField && isNumberText(text)) {
        const QStringView trimmed = text.trimmed();
        forEachNumberForm(
            text, [&](QStringView form) { each(trimmed.data() - text.data(), trimmed.size(), form); });
        return;
    }
    forEachToken(text, [&](qsizetype start, qsizetype length, QStringView key, bool joined) {
        each(start, length, key);
        if (isNumberKey(key)) {
            forEachNumberForm(text.mid(start, length), [&](QStringView form) { each(start, length, form); });
        } else if (joined) {
            for (const QString &form : abbreviationWords(key.toString()))
                each(start, length, QStringView(form));
        }
    });
}

} // namespace

QList<FieldWord> fieldWords(QStringView text, bool numberField)
{
    QList<FieldWord> words;
    visitForms(text, numberField, [&words](qsizetype start, qsizetype length, QStringView form) {
        if (words.isEmpty() || words.back().start != start)
            words.append({start, length, {}});
        if (!words.back().forms.contains(form))
            words.back().forms << form.toString();
    });
    return words;
}

void forEachForm(QStringView text, bool numberField, const std::function<void(QStringView)> &each)
{
    visitForms(text, numberField, [&each](qsizetype, qsizetype, QStringView form) { each(form); });
}

QList<Span> matchedSpans(const Query &query, QStringView text, bool numberField)
{
    return matchedSpans(query, fieldWords(text, numberField));
}

QList<Span> matchedSpans(const Query &query, const QList<FieldWord> &words)
{
    QList<Span> spans;
    for (const FieldWord &word : words) {
        bool matched = false;
        for (const QList<QueryWord> &variant : query.variants) {
            for (const QueryWord &typed : variant) {
                for (const QString &form : word.forms) {
                    if (matchLevel(typed, form) != NoMatch) {
                        matched = true;
                        break;
                    }
                }
                if (matched)
                    break;
            }
            if (matched)
                break;
        }
        if (matched)
            spans.append({word.start, word.length});
    }
    return spans;
}

} // namespace Search
