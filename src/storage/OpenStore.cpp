#include "storage/OpenStore.h"

#include "storage/DataFile.h"
#include "storage/WaitingFile.h"
#include "storage/server/ServerStore.h"

std::unique_ptr<DataStore> openDataStore(const QString &programFolder, QString *error, QString *message)
{
    const ServerSettings server = ServerSettings::inFolder(programFolder);
    if (server.configured()) {
        // A password others may read is said on screen too, once each start.
        if (message && !server.warnings.isEmpty())
            *message = QStringLiteral("קובץ ההגדרות מכיל את סיסמת השרת ומשתמשים אחרים יכולים לקרוא אותו:\n")
                       + server.warnings.join(u'\n');
        return ServerStore::open(server, ServerStore::cachePath(server));
    }
    bool busy = false;
    std::unique_ptr<DataFile> file = DataFile::openInFolder(programFolder, error, message, &busy);
    // Held by another program longer than a write waits: the desk comes up
    // and opens the file when it is let go.
    if (!file && busy)
        return std::make_unique<WaitingFile>(programFolder);
    return file;
}
