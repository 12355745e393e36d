#pragma once

#include "domain/FeatureCodes.h"
#include "storage/Stores.h"

#include <QString>

#include <memory>

// Opens the program's data the way the program does: the site's server when
// the folder's settings.ini names one, otherwise the folder's data file; and
// reads the codes the guide prints from it.
namespace DataOpening {

// The data of programFolder; nothing, with the reason, when it cannot be
// opened, and in message what the user is to be told, if anything.
std::unique_ptr<DataStore> open(const QString &programFolder, QString *error = nullptr,
                                QString *message = nullptr);

// The codes start-up reads; false when they cannot be read. A server out of
// reach with no codes kept from before gives the factory codes until it answers.
bool readCodes(DataStore &store, FeatureCodeList *codes);

// After a failed start-up every slot takes what the editor would show: the
// stored codes when they can be read in full, the factory codes otherwise.
FeatureCodeList fallbackCodes(DataStore *store);

} // namespace DataOpening
