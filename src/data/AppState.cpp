#include "data/AppState.h"

std::unique_ptr<Database> AppDatabase;
FeatureCodeList FeatureCodes;
int MsgAnswer = 0;

void resetAppState()
{
    AppDatabase.reset();
    FeatureCodes = {};
    MsgAnswer = 0;
}
