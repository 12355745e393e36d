#pragma once

#include "storage/Stores.h"

#include <memory>

// The program's data, wherever the settings of its folder keep it: on the
// site's server when settings.ini has a [server] section, otherwise in the
// local data file. Nothing, with the reason, when the data file cannot be
// opened; a server store is made even when the server cannot be reached now
// (DataStore::unreachable says why), and so is a store of a data file another
// program holds (WaitingFile). message: the user's words, where there is
// more to say than that the file cannot be opened (see DataFile::open).
std::unique_ptr<DataStore> openDataStore(const QString &programFolder, QString *error = nullptr,
                                         QString *message = nullptr);
