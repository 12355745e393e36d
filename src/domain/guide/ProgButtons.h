#pragma once

#include "domain/guide/Page.h"

#include <QList>
#include <QStringList>

#include <array>

// The programmable-key reference: a few printed lines that tell how to enter
// key programming, and the table of feature codes a key can hold.

// The lines printed on the panel, top down, and the colour set after them.
RenderedPage progButtonsPrint();

inline constexpr std::array<int, 2> ProgCodeWidths{3000, 5000}; // twips

// Every cell text of the code table, heading row first.
QList<QStringList> progCodeCells();
