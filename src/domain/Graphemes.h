#pragma once

#include <QString>

// Cutting text to a length limit (in UTF-16 units, as the stores and boxes
// count) without splitting a character as the reader sees it: an emoji, a
// letter with its niqqud and dots, a flag stays whole or goes whole, and no
// text ever ends in half a surrogate pair.
namespace Graphemes {

// The longest start of text that holds whole grapheme clusters only and is at
// most limit long.
QString cut(const QString &text, qsizetype limit);

// What a box holds after an edit that turned before into after, when it takes
// at most limit: the part put in (typed, pasted, dropped) is cut whole
// clusters at a time to fit; the rest is kept. A box that already held more
// than limit (a longer stored value shown whole) takes nothing more. cursor
// gets the position right after what was put in.
QString fitInsertion(const QString &before, const QString &after, qsizetype limit,
                     qsizetype *cursor = nullptr);

} // namespace Graphemes
