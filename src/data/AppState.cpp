#include "data/AppState.h"

std::unique_ptr<Database> AppDatabase;
FeatureCodeList FeatureCodes;
int MsgAnswer = 0;
int CurrentFamily = 0;
QString FamilyTitle;

void resetAppState()
{
    AppDatabase.reset();
    FeatureCodes = {};
    MsgAnswer = 0;
    CurrentFamily = 0;
    FamilyTitle.clear();
}
