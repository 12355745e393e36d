#pragma once

#include "domain/search/FunctionRef.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <string_view>
#include <vector>

// Text as the search compares it: Hebrew as people type it (no niqqud or
// cantillation, final letters as their ordinary forms, geresh, quotes, dots
// and hyphens inside a word left out), Latin without case, numbers without
// their separators and trunk or country prefix.
namespace Search {

// One word of a text: where it stands and its folded form.
struct Token {
    qsizetype start = 0;
    qsizetype length = 0;
    QString key;
    bool joined = false; // a joiner (dot, quote, geresh, hyphen) stood inside it
};

// The words of a text, in order.
QList<Token> tokenize(QStringView text);
// The same words one at a time; key is valid only during the call. Nothing is
// allocated for a word: this reads every entry of a long register.
void forEachToken(QStringView text,
                  FunctionRef<void(qsizetype start, qsizetype length, QStringView key, bool joined)> each);

// The text's UTF-16 as the standard library's view of it, for comparisons
// that the compiler can inline.
inline std::u16string_view plainText(QStringView text)
{
    return {reinterpret_cast<const char16_t *>(text.data()), std::size_t(text.size())};
}

// True for a text of digits and the marks people write numbers and codes with
// (spaces, hyphens, dots, brackets, slashes, a plus, star and hash), with at
// least one digit.
bool isNumberText(QStringView text);

// The forms a number or code is found by: as written ("*751", "031234567"),
// its digits alone ("751"), and the national number marked with a leading
// '+' ("+31234567") when it was written with a trunk 0 or the country's
// +972. Duplicates are left out.
QStringList numberForms(QStringView text);
// The same forms one at a time; each is valid only during the call.
void forEachNumberForm(QStringView text, FunctionRef<void(QStringView)> each);

// True for a folded word with no letters: a number or a code.
bool isNumberKey(QStringView key);

// The word with one to three of the one-letter prefixes (ו ה ב כ ל מ ש) taken
// off, longest remainder first; the remainder keeps at least two letters.
QStringList withoutPrefixes(const QString &key);

// The words an abbreviation the guide uses stands for ("ח.מקוצר" and "ח"מ":
// "חיוג מקוצר"), folded; empty for any other word.
QStringList abbreviationWords(QStringView key);

// Each abbreviation folded as the guide writes it and as its initials with
// gershayim, and the folded words it stands for.
struct FoldedAbbreviation {
    QString written;
    QString initials;
    QStringList words;
};
const std::vector<FoldedAbbreviation> &abbreviationTable();

// A word character as its folded form: final letters as ordinary ones, case folded.
QChar foldedChar(QChar ch);

} // namespace Search
