/*
 * Opens the program's data through openDataStore and reads its feature codes, falling back to the
 * factory codes when they cannot be read.
 */
#include "windows/main/DataOpening.h"

#include "storage/OpenStore.h"

namespace DataOpening {

std::unique_ptr<DataStore> open(const QString &programFolder, QString *error, QString *message)
{
    return openDataStore(programFolder, error, message);
}

bool readCodes(DataStore &store, FeatureCodeList *codes)
{
    QString error;
    if (store.codes().readCodes(codes, &error))
        return true;
    // A failed read with nothing reported unreachable is a real failure; an unreachable server
    // instead yields the factory codes and success.
    if (store.unreachable().isEmpty())
        return false;
    *codes = defaultFeatureCodes();
    return true;
}

FeatureCodeList fallbackCodes(DataStore *store)
{
    FeatureCodeList codes;
    if (store && store->codes().readCodes(&codes))
        return codes;
    return defaultFeatureCodes();
}

} // namespace DataOpening
