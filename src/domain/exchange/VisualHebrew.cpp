#include "domain/exchange/VisualHebrew.h"

#include <QRegularExpression>

#include <algorithm>

namespace Exchange::VisualHebrew {

namespace {

// ך ם ן ף ץ
bool isFinal(QChar ch)
{
    const char16_t c = ch.unicode();
    return c == 0x05da || c == 0x05dd || c == 0x05df || c == 0x05e3 || c == 0x05e5;
}

// כ מ נ פ צ: the forms that never end a word
bool hasFinalForm(QChar ch)
{
    const char16_t c = ch.unicode();
    return c == 0x05db || c == 0x05de || c == 0x05e0 || c == 0x05e4 || c == 0x05e6;
}

// Keeps its order inside a reversed line: digits, Latin letters and the
// punctuation between them (a phone number, an e-mail address).
bool keepsOrder(QChar ch)
{
    return ch.isDigit() || (ch.unicode() < 0x80 && ch.isLetter());
}

bool joinsRun(QChar ch)
{
    return QStringLiteral(".-@_:/+").contains(ch);
}

} // namespace

bool looksVisual(const QStringList &texts)
{
    static const QRegularExpression word(QStringLiteral("[\\x{05d0}-\\x{05ea}]{2,}"));
    int reversed = 0;
    int logical = 0;
    for (const QString &text : texts) {
        for (auto it = word.globalMatch(text); it.hasNext();) {
            const QString w = it.next().captured();
            const QChar first = w.front();
            const QChar last = w.back();
            if (isFinal(first) || hasFinalForm(last))
                ++reversed;
            if (isFinal(last) || hasFinalForm(first))
                ++logical;
        }
    }
    // A few words decide nothing: a name or two may happen either way.
    return reversed >= 3 && reversed > 2 * logical;
}

QString toLogical(const QString &visual)
{
    QString out;
    out.reserve(visual.size());
    // Walk the visual text from its right end, copying runs that keep their
    // order as they stand.
    qsizetype i = visual.size() - 1;
    while (i >= 0) {
        const QChar ch = visual.at(i);
        if (keepsOrder(ch)) {
            qsizetype start = i;
            while (start > 0
                   && (keepsOrder(visual.at(start - 1))
                       || (joinsRun(visual.at(start - 1)) && start > 1 && keepsOrder(visual.at(start - 2)))))
                --start;
            out += QStringView(visual).mid(start, i - start + 1);
            i = start - 1;
            continue;
        }
        switch (ch.unicode()) {
        case u'(':
            out += QLatin1Char(')');
            break;
        case u')':
            out += QLatin1Char('(');
            break;
        case u'[':
            out += QLatin1Char(']');
            break;
        case u']':
            out += QLatin1Char('[');
            break;
        default:
            out += ch;
        }
        --i;
    }
    return out;
}

} // namespace Exchange::VisualHebrew
