/*
 * Defines the shared values the header declares; resetAppState() returns each to its start value:
 * no data file, empty codes, zero choices and -1 positions.
 */
#include "data/AppState.h"

std::unique_ptr<Database> AppDatabase;
FeatureCodeList FeatureCodes;
int MsgAnswer = 0;
int RegisterList = 0;
int RegisterRecordIndex = -1;
int BookRecordIndex = -1;
int CurrentFamily = 0;
QString FamilyTitle;
QString PrintTarget;

void resetAppState()
{
    AppDatabase.reset();
    FeatureCodes = {};
    MsgAnswer = 0;
    RegisterList = 0;
    RegisterRecordIndex = -1;
    BookRecordIndex = -1;
    CurrentFamily = 0;
    FamilyTitle.clear();
    PrintTarget.clear();
}
