#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

SingleInstance::SingleInstance(const QString &programFolder)
{
    const QByteArray folder = QFileInfo(programFolder).absoluteFilePath().toUtf8();
    const QByteArray key = QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16);
    m_path =
        QDir(QDir::tempPath()).filePath(QStringLiteral("pbxguide-%1.lock").arg(QString::fromLatin1(key)));
}

bool SingleInstance::tryAcquire()
{
    m_lock = std::make_unique<QLockFile>(m_path);
    // Only a dead owner makes a lock stale: a copy may run for days.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return true;
    if (m_lock->error() == QLockFile::LockFailedError && removeUnreadableStaleLock() && m_lock->tryLock(0))
        return true;
    m_lock.reset();
    return false;
}

bool SingleInstance::removeUnreadableStaleLock() const
{
    // QLockFile judges a lock by the owner it names; one that names none (its
    // owner died between creating and writing it) it would keep for ever.
    qint64 pid = 0;
    QString host;
    QString application;
    if (m_lock->getLockInfo(&pid, &host, &application))
        return false;
    // A copy starting this instant may not have written its lock yet.
    const QDateTime written = QFileInfo(m_path).lastModified();
    if (!written.isValid() || written.msecsTo(QDateTime::currentDateTime()) < UnwrittenLockGraceMs)
        return false;
    // A running owner holds the lock file locked; nobody does when it is stale.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // Only the file looked at: a copy starting beside us may have removed
        // it and made its own in the meantime.
        const QByteArray path = QFile::encodeName(m_path);
        struct stat opened = {};
        struct stat named = {};
        if (::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0
            && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
            removed = ::unlink(path.constData()) == 0;
    }
    ::close(fd);
    return removed;
}
