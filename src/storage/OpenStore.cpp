#include "storage/OpenStore.h"

#include "storage/DataFile.h"
#include "storage/server/ServerStore.h"

std::unique_ptr<DataStore> openDataStore(const QString &programFolder, QString *error, QString *message)
{
    const ServerSettings server = ServerSettings::inFolder(programFolder);
    if (server.configured())
        return ServerStore::open(server, ServerStore::cachePath(server));
    return DataFile::openInFolder(programFolder, error, message);
}
