#include "shell/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

SingleInstance::SingleInstance(const QString &programFolder)
{
    const QByteArray folder = QFileInfo(programFolder).absoluteFilePath().toUtf8();
    const QByteArray key = QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16);
    m_path = QDir(QDir::tempPath()).filePath(QStringLiteral("pbxguide-%1.lock").arg(QString::fromLatin1(key)));
}

bool SingleInstance::tryAcquire()
{
    m_lock = std::make_unique<QLockFile>(m_path);
    // Only a dead owner makes a lock stale: a copy may run for days.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return true;
    m_lock.reset();
    return false;
}
