#include "domain/search/Text.h"

#include <QVarLengthArray>

#include <array>
#include <vector>

namespace Search {

namespace {

// Characters that join the parts of one word and are then left out:
// apostrophes and quotes of every kind, geresh and gershayim, dots, hyphens
// and the maqaf.
bool isJoiner(QChar ch)
{
    switch (ch.unicode()) {
    case u'\'':
    case u'"':
    case u'`':
    case u'.':
    case u'-':
    case 0x05BE: // maqaf
    case 0x05F3: // geresh
    case 0x05F4: // gershayim
    case 0x2010:
    case 0x2011:
    case 0x2013:
    case 0x2018:
    case 0x2019:
    case 0x201C:
    case 0x201D:
        return true;
    default:
        return false;
    }
}

bool isHebrewLetter(QChar ch)
{
    return ch.unicode() >= 0x05D0 && ch.unicode() <= 0x05EA;
}

// Letters, digits, and the star and hash of the feature codes.
constexpr std::array<bool, 0x80> AsciiWordChars = [] {
    std::array<bool, 0x80> word{};
    for (char16_t c = 0; c < 0x80; ++c)
        word[c] = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')
                  || c == u'*' || c == u'#';
    return word;
}();

inline bool isWordChar(QChar ch)
{
    if (ch.unicode() < 0x80)
        return AsciiWordChars[ch.unicode()];
    return isHebrewLetter(ch) || ch.isLetterOrNumber();
}

// Niqqud, cantillation and other combining marks.
bool isMark(QChar ch)
{
    // Most text here is Latin, digits or Hebrew letters: those are answered
    // without the character tables.
    return ch.unicode() >= 0x0300 && !isHebrewLetter(ch) && ch.isMark();
}

QChar ordinaryForm(QChar ch)
{
    if (ch.unicode() < 0x80)
        return ch.unicode() >= u'A' && ch.unicode() <= u'Z' ? QChar(ch.unicode() | 0x20) : ch;
    switch (ch.unicode()) {
    case 0x05DA: // final kaf
    case 0x05DD: // final mem
    case 0x05DF: // final nun
    case 0x05E3: // final pe
    case 0x05E5: // final tsadi
        return QChar(ch.unicode() + 1);
    default:
        if (isHebrewLetter(ch))
            return ch;
        return ch.toCaseFolded();
    }
}

// The guide's own abbreviations and the words they stand for.
struct Abbreviation {
    QStringView written;
    QStringView words;
};
constexpr std::array<Abbreviation, 2> Abbreviations{{
    {u"ח.מקוצר", u"חיוג מקוצר"},
    {u"ח.חוזר", u"חיוג חוזר"},
}};

QString foldPlain(QStringView text)
{
    QString key;
    for (const QChar ch : text) {
        if (!isMark(ch) && !isJoiner(ch))
            key += ordinaryForm(ch);
    }
    return key;
}

constexpr QStringView PrefixLetters = u"והבכלמש";
constexpr QStringView CountryCode = u"972";

} // namespace

QList<Token> tokenize(QStringView text)
{
    QList<Token> tokens;
    forEachToken(text, [&tokens](qsizetype start, qsizetype length, QStringView key, bool joined) {
        tokens.append({start, length, key.toString(), joined});
    });
    return tokens;
}

void forEachToken(QStringView text,
                  FunctionRef<void(qsizetype start, qsizetype length, QStringView key, bool joined)> each)
{
    // A word's key is never longer than the text: written in place, with no
    // check per character.
    QVarLengthArray<QChar, 64> keyBuffer(text.size());
    QChar *const key = keyBuffer.data();
    const QChar *const chars = text.data();
    const qsizetype n = text.size();
    // A character of a word: its folded form in *folded, or a null character
    // for a mark, which is left out.
    const auto inWord = [](QChar ch, QChar *folded) {
        if (isMark(ch)) {
            *folded = QChar();
            return true;
        }
        if (!isWordChar(ch))
            return false;
        *folded = ordinaryForm(ch);
        return true;
    };
    qsizetype i = 0;
    while (i < n) {
        while (i < n && !isWordChar(chars[i]))
            ++i;
        if (i >= n)
            break;
        const qsizetype start = i;
        bool joined = false;
        qsizetype end = i;
        qsizetype length = 0;
        while (end < n) {
            QChar folded;
            if (inWord(chars[end], &folded)) {
                if (!folded.isNull())
                    key[length++] = folded;
                ++end;
                continue;
            }
            // A joiner counts only between two parts of a word.
            qsizetype next = end;
            while (next < n && isJoiner(chars[next]))
                ++next;
            if (next > end && next < n && isWordChar(chars[next])) {
                joined = true;
                end = next;
                continue;
            }
            break;
        }
        each(start, end - start, QStringView(key, length), joined);
        i = end;
    }
}

bool isNumberText(QStringView text)
{
    bool digit = false;
    for (const QChar ch : text) {
        if (ch.isDigit())
            digit = true;
        else if (!QStringView(u" \t-.()[]/+*#").contains(ch))
            return false;
    }
    return digit;
}

bool isNumberKey(QStringView key)
{
    bool digit = false;
    for (const QChar ch : key) {
        const char16_t c = ch.unicode();
        if (c >= u'0' && c <= u'9') {
            digit = true;
            continue;
        }
        if (c == u'*' || c == u'#')
            continue;
        // Letters, most of all Hebrew ones, are answered without the character tables.
        if (c < 0x80 || isHebrewLetter(ch) || !ch.isDigit())
            return false;
        digit = true;
    }
    return digit;
}

QStringList numberForms(QStringView text)
{
    QStringList forms;
    forEachNumberForm(text, [&forms](QStringView form) { forms << form.toString(); });
    return forms;
}

void forEachNumberForm(QStringView text, FunctionRef<void(QStringView)> each)
{
    // Built in place, nothing allocated: this runs for every number of a long register.
    QVarLengthArray<QChar, 32> written;
    QVarLengthArray<QChar, 32> digits;
    for (const QChar ch : text) {
        if (ch.isDigit()) {
            written.append(ch);
            digits.append(ch);
        } else if (ch == u'*' || ch == u'#') {
            written.append(ch);
        }
    }
    if (digits.isEmpty())
        return;
    const QStringView writtenForm(written.constData(), written.size());
    const QStringView digitsForm(digits.constData(), digits.size());
    each(writtenForm);
    if (digits.size() != written.size()) {
        each(digitsForm);
        return;
    }
    // The country's code written with a plus or a double zero, or a trunk zero.
    QStringView national;
    if (text.trimmed().startsWith(u'+') && digitsForm.startsWith(CountryCode))
        national = digitsForm.mid(CountryCode.size());
    else if (digitsForm.startsWith(u"00972"))
        national = digitsForm.mid(5);
    else if (digitsForm.startsWith(u'0'))
        national = digitsForm.mid(1);
    if (national.startsWith(u'0'))
        national = national.mid(1);
    if (national.isEmpty())
        return;
    QVarLengthArray<QChar, 32> plus;
    plus.append(u'+');
    plus.append(national.data(), national.size());
    each(QStringView(plus.constData(), plus.size()));
}

QStringList withoutPrefixes(const QString &key)
{
    QStringList forms;
    for (qsizetype taken = 1; taken <= 3 && key.size() - taken >= 2; ++taken) {
        if (!PrefixLetters.contains(key[taken - 1]))
            break;
        forms << key.mid(taken);
    }
    return forms;
}

const std::vector<FoldedAbbreviation> &abbreviationTable()
{
    static const std::vector<FoldedAbbreviation> table = [] {
        std::vector<FoldedAbbreviation> folded;
        for (const Abbreviation &abbreviation : Abbreviations) {
            FoldedAbbreviation entry{foldPlain(abbreviation.written), {}, {}};
            for (const Token &word : tokenize(abbreviation.words)) {
                entry.words << word.key;
                entry.initials += word.key.front();
            }
            folded.push_back(entry);
        }
        return folded;
    }();
    return table;
}

QStringList abbreviationWords(QStringView key)
{
    for (const FoldedAbbreviation &entry : abbreviationTable()) {
        if (key == entry.written || key == entry.initials)
            return entry.words;
    }
    return {};
}

QChar foldedChar(QChar ch)
{
    return ordinaryForm(ch);
}

} // namespace Search
