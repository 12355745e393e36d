#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <span>
#include <string_view>

// The tables of a phone's fixed keys, one for the NT family and one for the
// digital DT and T7600 families: per row the key's picture, its name and what
// it does.

struct KeyRow {
    std::u16string_view label;              // the English label, or the whole name
    std::u16string_view name;               // the Hebrew name below the label; empty: one line
    std::array<std::u16string_view, 3> use; // one to three lines; unused ones empty
};

struct ButtonTable {
    std::array<int, 3> widths; // twips, columns 0..2
    int firstPicture;          // the picture number of row 1
    std::span<const KeyRow> rows;
};

inline constexpr int KeyRowHeight = 1035; // twips

const ButtonTable &buttonTableNT();
const ButtonTable &buttonTableDigital();

// The three column headings.
QStringList buttonTableHeadings();
// The name cell: label, a line break, name; and the purpose cell, its lines
// joined by line breaks. A line break is CR LF.
QString keyNameCell(const KeyRow &row);
QString keyPurposeCell(const KeyRow &row);
// Picture number of a data row (1-based) and the resource that holds it.
int keyPictureNumber(const ButtonTable &table, int row);
QString keyPicturePath(int number);
// Every cell text, heading row first; the picture column has no text.
QList<QStringList> buttonTableCells(const ButtonTable &table);
