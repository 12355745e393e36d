// The keypad letter table of the guide window, written once at start-up.

#include "domain/guide/LetterTable.h"
#include "widgets/Grid.h"
#include "windows/guide/frm02TDA.h"

void frm02TDA::fillLetterTable()
{
    Grid *grid = GridLetters;
    for (int col = 0; col < LetterTable::Cols; ++col) {
        grid->setColWidth(col, LetterTable::PressColumnWidth);
        grid->setColAlignment(col, Qt::AlignCenter);
    }
    grid->setColWidth(0, LetterTable::KeyColumnWidth);
    grid->setRows(1);
    // The heading row counts the presses; its cells are centred like the rest.
    for (int col = 0; col < LetterTable::Cols; ++col) {
        if (col > 0)
            grid->setTextMatrix(0, col, QString::number(col));
        grid->setCurrentCell(0, col);
        grid->setCellAlignment(Qt::AlignCenter);
    }
    for (const QString &row : LetterTable::keyRows())
        grid->addItem(row);
    grid->setCurrentCell(LetterTable::SpaceRow, LetterTable::SpaceCol);
    grid->setCellFontSize(LetterTable::SpacePointSize);
    for (const int col : LetterTable::StarCols) {
        grid->setCurrentCell(LetterTable::StarRow, col);
        grid->setCellFontName(QStringView(LetterTable::StarFontName).toString());
    }
}
