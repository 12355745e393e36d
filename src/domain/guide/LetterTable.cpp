/*
 * Builds the keypad letter table from one constant array of key rows. keyRows() joins each row
 * into a single tab-separated text, dropping the empty trailing cells. cells() splits those texts
 * back, pads each row to Cols and puts a heading row of press counts in front.
 */
#include "domain/guide/LetterTable.h"

#include <QString>

namespace LetterTable {

namespace {

// Characters 128 and 163 of the Windows-1255 code page.
constexpr char16_t EuroSign[] = {u'\u20AC', u'\0'};
constexpr char16_t PoundSign[] = {u'\u00A3', u'\0'};

// Column 0 names the key; column n holds what n presses of it give.
constexpr std::u16string_view KeyCells[Rows - 1][Cols] = {
    {u"לחיץ 1", u"!", u"?", u"\"", u"1"},
    {u"לחיץ 2", u"A", u"B", u"C", u"a", u"b", u"c", u"2"},
    {u"לחיץ 3", u"D", u"E", u"F", u"d", u"e", u"f", u"3"},
    {u"לחיץ 4", u"G", u"H", u"I", u"g", u"h", u"i", u"4"},
    {u"לחיץ 5", u"J", u"K", u"L", u"j", u"k", u"l", u"5"},
    {u"לחיץ 6", u"M", u"N", u"O", u"m", u"n", u"o", u"6"},
    {u"לחיץ 7", u"P", u"Q", u"R", u"S", u"p", u"q", u"r", u"s", u"7"},
    {u"לחיץ 8", u"T", u"U", u"V", u"t", u"u", u"v", u"8"},
    {u"לחיץ 9", u"W", u"X", u"Y", u"Z", u"w", u"x", u"y", u"z", u"9"},
    {u"לחיץ 0", u"רווח", u".", u",", u"'", u":", u";", u"0"},
    {u"*", u"/", u"+", u"-", u"=", u"<", u">", u"*"},
    {u"#", u"$", u"%", u"&", u"@", u"(", u")", EuroSign, PoundSign, u"#"},
};

} // namespace

// Rows written with fewer than Cols cells have their remaining cells value-initialised to empty
// views, which the loop below trims away.
QStringList keyRows()
{
    QStringList rows;
    for (const auto &key : KeyCells) {
        QStringList texts;
        for (const std::u16string_view cell : key)
            texts << QStringView(cell).toString();
        // Key 1's row holds 5 cells and then 5 empty ones, so only its first 5 cells are joined.
        while (!texts.isEmpty() && texts.last().isEmpty())
            texts.removeLast();
        rows << texts.join(u'\t');
    }
    return rows;
}

QList<QStringList> cells()
{
    QStringList heading{QString()};
    // The heading row is an empty corner cell followed by "1" to "9".
    for (int press = 1; press < Cols; ++press)
        heading << QString::number(press);
    QList<QStringList> table{heading};
    for (const QString &row : keyRows()) {
        QStringList texts = row.split(u'\t');
        // Pads each split row back to Cols with empty strings. Key 1's row goes from 5 cells to
        // 10.
        texts.resize(Cols);
        table << texts;
    }
    return table;
}

} // namespace LetterTable
