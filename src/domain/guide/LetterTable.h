#pragma once

#include <QList>
#include <QStringList>

#include <array>
#include <string_view>

// The keypad letter table: the character each key of the phone's keypad gives
// when it is pressed once, twice, up to nine times, as names are keyed into the
// exchange's directories. Row 0 counts the presses; column 0 names the key.
namespace LetterTable {

inline constexpr int Rows = 13;
inline constexpr int Cols = 10;

// Column widths in twips.
inline constexpr int KeyColumnWidth = 740;
inline constexpr int PressColumnWidth = 400;

// Key 0's first press, the word for a space, is shown in a smaller size.
inline constexpr int SpaceRow = 10;
inline constexpr int SpaceCol = 1;
inline constexpr qreal SpacePointSize = 10;

// The two cells of the star key that hold "*" take their own font.
inline constexpr int StarRow = 11;
inline constexpr std::array<int, 2> StarCols = {0, 7};
inline constexpr std::u16string_view StarFontName = u"WST_Czec";

// The twelve key rows, each one text with its cells separated by tabs, from
// the key column on; a row ends at its last filled cell.
QStringList keyRows();

// All cells of the filled table, the heading row first, each row Cols long.
QList<QStringList> cells();

} // namespace LetterTable
