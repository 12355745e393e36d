#include "domain/DialText.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>

namespace {

// A run that holds a digit, '*' or '#', with the Latin letters it is joined
// to (the group "code"), with the Latin words written before and after it and
// spaces between ("Room 12", "12 Main St", "Room 12 Ext 5"): isolated alone,
// the number of a Latin phrase would stand on the far side of its words in
// right-to-left text. Codes with only spaces between them stay apart, each
// in its own place in the sentence. Or a key name in brackets that holds a
// Latin letter and no Hebrew.
const QRegularExpression &runPattern()
{
    static const QRegularExpression run(QStringLiteral(
        "\\[[^\\]\\[\\x{0590}-\\x{05FF}]*[A-Za-z][^\\]\\[\\x{0590}-\\x{05FF}]*\\]"
        "|(?:[A-Za-z]+ +)*"
        "(?<code>(?:[A-Za-z]+[-/.])*[A-Za-z0-9*#]*[0-9*#][A-Za-z0-9*#]*(?:[-/.:,][A-Za-z0-9*#]+)*)"
        "(?: +[A-Za-z]+(?![0-9*#])(?: +(?:[A-Za-z]+[-/.])*[A-Za-z0-9*#]*[0-9*#][A-Za-z0-9*#]*)?)*"));
    return run;
}

bool writtenStarLast(QStringView run)
{
    return run.size() >= 2 && run.endsWith(u'*')
           && std::all_of(run.begin(), run.end() - 1, [](QChar c) { return c.isDigit(); });
}

} // namespace

QString isolateCodes(const QString &text)
{
    // Every run the pattern finds holds a digit, '*', '#' or '[': most of a
    // page's lines and names have none, and need no search.
    if (std::none_of(text.begin(), text.end(),
                     [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'*' || c == u'#' || c == u'['; }))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    qsizetype last = 0;
    for (auto it = runPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QStringView run = match.capturedView();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        const bool starLast = run.size() == match.capturedLength(u"code") && writtenStarLast(run);
        out += QChar(starLast ? RightToLeftIsolate : LeftToRightIsolate);
        out += run;
        out += QChar(PopDirectionalIsolate);
        last = match.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}
