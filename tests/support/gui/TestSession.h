#pragma once

#include "windows/Session.h"

#include <QString>

// A session whose program folder is folder, for a window built on its own.
inline Session &inFolder(Session &session, const QString &folder)
{
    session.programFolder = folder;
    return session;
}
