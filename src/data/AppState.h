#pragma once

#include "data/Database.h"
#include "data/FeatureCodes.h"

#include <memory>

// The few values the windows share for the life of the process. Nothing else
// is global; tests call resetAppState() between cases.

// The open data file; unset when it could not be opened at start-up.
extern std::unique_ptr<Database> AppDatabase;
// The codes the guide pages print, loaded at start-up and written by the editor.
extern FeatureCodeList FeatureCodes;
// The answer of the last delete confirmation: 1 for OK, 2 otherwise.
extern int MsgAnswer;
// The phone family the guide shows: 0 NT, 1 DT or T7600, 2 simple telephone.
extern int CurrentFamily;
// The family's heading prefix, ending in " - "; empty until a family is chosen.
extern QString FamilyTitle;

// The register on show: 0 extensions (table stations), 1 outside lines (table lines).
extern int RegisterList;
// The position of the register entry chosen for editing; -1 before any.
extern int RegisterRecordIndex;
// The position of the phone book entry to edit; -1 when the entry dialog adds.
extern int BookRecordIndex;

// The printer the register prints on, by name; empty until the user chooses
// one, which means the system's default printer.
extern QString PrintTarget;

void resetAppState();
