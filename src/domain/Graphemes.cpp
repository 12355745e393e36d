#include "domain/Graphemes.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace Graphemes {

namespace {

// The last cluster boundary of text at or before position.
qsizetype boundaryAtOrBefore(const QString &text, qsizetype position)
{
    if (position <= 0)
        return 0;
    if (position >= text.size())
        return text.size();
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    clusters.setPosition(position);
    if (clusters.isAtBoundary())
        return position;
    return std::max<qsizetype>(clusters.toPreviousBoundary(), 0);
}

} // namespace

QString cut(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    return text.left(boundaryAtOrBefore(text, limit));
}

QString fitInsertion(const QString &before, const QString &after, qsizetype limit, qsizetype *cursor)
{
    // What stays in front of and behind the part put in.
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype front = 0;
    while (front < shorter && before[front] == after[front])
        ++front;
    qsizetype back = 0;
    while (back < shorter - front && before[before.size() - 1 - back] == after[after.size() - 1 - back])
        ++back;
    // The common part must not end inside a cluster the edit changed.
    front = boundaryAtOrBefore(after, front);
    const QString put = after.mid(front, after.size() - front - back);
    QString fitted = put;
    if (after.size() > limit) {
        const qsizetype room = limit - (after.size() - put.size());
        fitted = room > 0 ? cut(put, room) : QString();
    }
    if (cursor)
        *cursor = front + fitted.size();
    return after.left(front) + fitted + after.right(back);
}

} // namespace Graphemes
