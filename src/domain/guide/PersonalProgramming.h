#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// The personal programming reference: the steps, and the table of codes and
// their choices. Option and code cells repeat on every row of their group; the
// grid merges them.

// The steps label, every line ended by CR LF.
QString personalProgrammingSteps();

// Columns 1 and 2 are not given: they take the width that is left.
inline constexpr int FeatureOptionWidth = 2500;  // twips, column 0
inline constexpr int FeatureMeaningWidth = 3100; // twips, column 3

// Every cell text of the table, heading row first.
QList<QStringList> personalProgrammingCells();
